// The page "Game > Disk & tape". Rows are built when the page opens and
// after every change; Up / Down move to the nearest row above or below.
#include "menu/disk_tape_page.h"

#include <cstdio>

#include "fds/blank_disk.h"
#include "fds/disk_drive.h"
#include "fds/disk_lights.h"
#include "frontend/settings.h"
#include "frontend/tape_lights.h"
#include "menu/canvas.h"
#include "menu/menu_keys.h"
#include "menu/menu_pages.h"

namespace {

// build() fills rows in layout order. selected indexes rows and always points at a row with button
// set after build.
struct PageState {
    std::vector<DiskTapeRow> rows;
    int selected = 0;
    std::string made;  // the blank-disk result line
};
// A single static state, shared by every routine here and by disk_tape_page_rows().
PageState& P() {
    static PageState state;
    return state;
}

bool disk_game(Menu& m) { return menu_game_loaded(m) && disk_status().side_count.load() > 0; }

std::string side_name(int side) {
    char text[32];
    // Two sides per disk. For example, side 3 gives "Disk 2 side B".
    std::snprintf(text, sizeof text, "Disk %d side %c", side / 2 + 1, side % 2 ? 'B' : 'A');
    return text;
}

bool put_side(Menu& m, int side, int direction, int) {
    // Only Enter or a click (direction 0) inserts the side. It returns false because menu_resume
    // leaves the page, so no rebuild is needed.
    if (direction != 0) return false;
    disk_side_request().store(static_cast<uint8_t>(0x80 | side));
    menu_resume(m);
    return false;
}

bool make_blank(Menu&, int, int direction, int) {
    if (direction != 0) return false;
    std::string name = write_blank_disk_in_saves();
    // The result is kept in made, and returning true makes act() rebuild, so build() shows it as a
    // text row.
    P().made = name.empty() ? "could not write it to the saves folder" : "made: " + name;
    return true;
}

// The two light rows of the drive (kind 0) and the recorder (kind 1): the
// mode choice and the size slider, each saved at once.
struct LightKind {
    const char* mode_label;
    const char* size_label;
    const char* mode_help;
    const char* size_help;
    // Member pointers let the same light routines work on either the disk or the tape settings.
    OverridableSetting Settings::*mode;
    OverridableSetting Settings::*size;
};
const LightKind kLightKinds[2] = {
    {"Disk drive lights", "Disk light size",
     "Off, in the window's title bar, or on the screen: the drive light, the side in the drive and where the head "
     "is. Left / Right change it.",
     "How large the drive light is drawn, 5 to 100 (Left / Right: 5; click on the bar).", &Settings::disk_lights,
     &Settings::disk_light_size},
    {"Tape lights", "Tape light size",
     "Off, in the window's title bar, or on the screen: the tape's state and position. Left / Right change it.",
     "How large the tape light is drawn, 5 to 100 (Left / Right: 5; click on the bar).", &Settings::tape_lights,
     &Settings::tape_light_size},
};

bool light_mode(Menu& m, int kind, int direction, int) {
    // Enter (direction 0) steps forward like Right. The setting is written at once.
    tape_light_step_mode(program_settings().*kLightKinds[kind].mode, direction < 0 ? -1 : 1);
    if (m.write_settings) m.write_settings();
    return true;
}

bool light_size(Menu& m, int kind, int direction, int slider) {
    OverridableSetting& size = program_settings().*kLightKinds[kind].size;
    // Direction 2 is a slider click, clamped to 5 to 100. Left and Right step by 5, and Enter
    // changes nothing.
    if (direction == 2)
        change_setting(size, slider < 5 ? 5 : slider > 100 ? 100 : slider);
    else if (direction != 0)
        tape_light_step_size(size, 5 * direction);
    if (m.write_settings) m.write_settings();
    return true;
}

bool back(Menu& m, int, int direction, int) {
    if (direction == 0) menu_back_to_bar(m);
    return false;
}

// A non-selectable line of text. The other fields keep their defaults.
DiskTapeRow text_row(int line, const std::string& text, bool title = false) {
    DiskTapeRow r;
    r.y = row_y(line);
    r.label = text;
    r.button = false;
    r.title = title;
    return r;
}

void build(Menu& m) {
    PageState& p = P();
    std::vector<DiskTapeRow>& rows = p.rows;
    rows.clear();
    TapeSection& tape = disk_tape_page_tape_section();
    rows.push_back(text_row(2, disk_tape_first_line(m)));
    int line = 4;
    const bool disk = disk_game(m);
    if (disk) {
        rows.push_back(text_row(line++, "DISKS OF THIS GAME  -  Enter / click puts that side into the drive", true));
        const int count = disk_status().side_count.load();
        const int in = disk_status().side_in_drive.load();
        const bool inserted = disk_status().inserted.load();
        // At most 16 sides, four to a line, 150 pixels apart.
        for (int s = 0; s < count && s < 16; s++) {
            DiskTapeRow r;
            r.x = 20 + (s % 4) * 150;
            r.y = row_y(line + s / 4);
            r.w = 144;
            r.label = side_name(s) + (inserted && s == in ? " (in)" : "");
            r.argument = s;
            r.act = put_side;
            r.help_name = "Disk side";
            r.help = "Puts this side into the disk drive. The emulation takes the old disk out first and waits a "
                     "moment, as you would on the real Disk System.";
            rows.push_back(r);
        }
        // Rounds up to whole lines. For example, 5 sides take (5 + 3) / 4 = 2 lines.
        line += (count + 3) / 4;
        DiskTapeRow blank;
        blank.y = row_y(line++);
        blank.w = 200;
        blank.label = "Create a blank disk";
        blank.act = make_blank;
        blank.help_name = "Create a blank disk";
        blank.help = "Writes an empty, formatted two-sided disk (Blank disk N.fds) into the saves folder.";
        rows.push_back(blank);
        if (!p.made.empty()) rows.push_back(text_row(line++, p.made));
        line++;
    }
    // Tape rows appear only when the hook exists and reports the keyboard plugged in. The + 1
    // leaves an empty line after them.
    if (tape.add_rows && tape.keyboard_plugged && tape.keyboard_plugged(m)) line = tape.add_rows(m, rows, line) + 1;
    rows.push_back(text_row(line++, "LIGHTS  -  disk drive / tape position", true));
    if (disk) line = disk_tape_light_rows(rows, line, 0);
    if (tape.add_light_rows && tape.keyboard_plugged && tape.keyboard_plugged(m))
        line = tape.add_light_rows(m, rows, line);
    line++;
    DiskTapeRow b;
    b.y = row_y(line);
    b.w = 160;
    b.label = "Back to the menu";
    b.act = back;
    rows.push_back(b);
    // The selection survives a rebuild only while it is still on a button. Otherwise it moves to
    // the first button row.
    if (p.selected >= static_cast<int>(rows.size()) || !rows[static_cast<size_t>(p.selected)].button) {
        p.selected = 0;
        while (p.selected < static_cast<int>(rows.size()) && !rows[static_cast<size_t>(p.selected)].button)
            p.selected++;
    }
}

void page_open(Menu& m) {
    P().selected = 0;
    P().made.clear();
    build(m);
}

// The selectable row nearest above (dir -1) or below (+1): distance is
// 10,000 per row of height plus the horizontal distance; wraps around.
int nearest(int from, int dir) {
    const std::vector<DiskTapeRow>& rows = P().rows;
    const DiskTapeRow& a = rows[static_cast<size_t>(from)];
    int best = -1;
    long best_d = 0;
    for (size_t i = 0; i < rows.size(); i++) {
        const DiskTapeRow& r = rows[i];
        if (!r.button || static_cast<int>(i) == from) continue;
        if (dir < 0 ? r.y >= a.y : r.y <= a.y) continue;
        // Vertical distance is counted in 19-pixel rows. For example, a row one line down at dx
        // 150 scores 10150 and beats a row two lines down at dx 0, which scores 20000. Rows on the
        // same line are skipped, so Up and Down never move sideways.
        long dy = (r.y > a.y ? r.y - a.y : a.y - r.y) / 19;
        long dx = r.x > a.x ? r.x - a.x : a.x - r.x;
        long d = 10000 * dy + dx;
        if (best < 0 || d < best_d) {
            best = static_cast<int>(i);
            best_d = d;
        }
    }
    if (best >= 0) return best;
    // Wrap: the last selectable row upwards, the first downwards.
    if (dir < 0) {
        for (int i = static_cast<int>(rows.size()) - 1; i >= 0; i--)
            if (rows[static_cast<size_t>(i)].button) return i;
    } else {
        for (size_t i = 0; i < rows.size(); i++)
            if (rows[i].button) return static_cast<int>(i);
    }
    // With no other selectable row, the selection stays where it is.
    return from;
}

void act(Menu& m, int row, int direction, int slider) {
    PageState& p = P();
    if (row < 0 || row >= static_cast<int>(p.rows.size())) return;
    // A copy, so the call does not depend on rows staying unchanged. The page is rebuilt only if
    // the action returns true and the menu is still on this page.
    DiskTapeRow r = p.rows[static_cast<size_t>(row)];
    if (!r.act) return;
    if (r.act(m, r.argument, direction, slider) && m.page == PAGE_DISK_TAPE) build(m);
    m.redraw = true;
}

bool page_key(Menu& m, int sc, int, bool) {
    PageState& p = P();
    // Builds first when no rows exist yet. Unlisted keys return false so the menu can handle them.
    if (p.rows.empty()) build(m);
    switch (sc) {
        case SC_UP: p.selected = nearest(p.selected, -1); break;
        case SC_DOWN: p.selected = nearest(p.selected, 1); break;
        case SC_LEFT: act(m, p.selected, -1, 0); break;
        case SC_RIGHT: act(m, p.selected, 1, 0); break;
        case SC_RETURN:
        case SC_KP_ENTER: act(m, p.selected, 0, 0); break;
        default: return false;
    }
    m.redraw = true;
    return true;
}

int row_at(int lx, int ly) {
    const std::vector<DiskTapeRow>& rows = P().rows;
    for (size_t i = 0; i < rows.size(); i++) {
        const DiskTapeRow& r = rows[i];
        // The hit box reaches 3 pixels above r.y and is 2 pixels taller than the row, matching the
        // button as drawn.
        if (r.button && in_layout_box(lx, ly, r.x, r.y - 3, r.w, r.h + 2)) return static_cast<int>(i);
    }
    return -1;
}

constexpr int kSliderX = 330, kSliderW = 200;

void page_mouse(Menu& m, int kind, int x, int y, int button) {
    PageState& p = P();
    int lx = layout_x(x), ly = layout_y(y);
    if (kind == MOUSE_WHEEL) {
        // The wheel steps the selected row like Left or Right.
        act(m, p.selected, button > 0 ? 1 : -1, 0);
        return;
    }
    if (kind != MOUSE_DOWN || button != MOUSE_LEFT) return;
    for (size_t i = 0; i < p.rows.size(); i++) {
        const DiskTapeRow& r = p.rows[i];
        // Slider bars are tested before buttons, so a click on a bar sets the value instead of
        // activating the row.
        if (r.slider && in_layout_box(lx, ly, kSliderX, r.y - 3, kSliderW, r.h + 2)) {
            p.selected = static_cast<int>(i);
            // Maps the bar onto 5 to 100. lx 330 gives 5, lx 529 gives 5 + 199 * 95 / 199 = 100,
            // and lx 430 gives 5 + 9500 / 199 = 52.
            act(m, p.selected, 2, 5 + (lx - kSliderX) * 95 / (kSliderW - 1));
            return;
        }
    }
    int row = row_at(lx, ly);
    if (row < 0) return;
    p.selected = row;
    act(m, row, 0, 0);
}

bool page_details(Menu&, int x, int y, std::string& name, std::string& text) {
    int row = row_at(layout_x(x), layout_y(y));
    if (row < 0) return false;
    const DiskTapeRow& r = P().rows[static_cast<size_t>(row)];
    if (!r.help) return false;
    // Without a help name, the row's label is used as the title.
    name = r.help_name ? r.help_name : r.label;
    text = r.help;
    return true;
}

void page_draw(Menu& m, Canvas& c) {
    PageState& p = P();
    // The first line follows the drive while the page is open.
    if (!p.rows.empty()) p.rows[0].label = disk_tape_first_line(m);
    for (size_t i = 0; i < p.rows.size(); i++) {
        const DiskTapeRow& r = p.rows[i];
        if (!r.button) {
            page_text(c, r.x, r.y, r.label, r.title ? kColourDim : kColourText);
            continue;
        }
        page_button(c, r.x, r.y - 3, r.w, r.h + 2, r.label.c_str(), static_cast<int>(i) == p.selected);
        if (r.slider) {
            page_box(c, kSliderX, r.y + 3, kSliderW, 4, kColourRow);
            // The filled part is proportional. A value of 50 fills 100 of the 200 pixels.
            page_box(c, kSliderX, r.y + 3, kSliderW * r.slider_value / 100, 4, kColourSelected);
        }
    }
    page_text(c, 20, row_y(30),
              "Arrows: choose   Enter/A, click: do it / open the list   Left/Right, wheel: change   Esc/B: back",
              kColourHelpText);
}

}  // namespace

TapeSection& disk_tape_page_tape_section() {
    // Built from the hooks once, on first use.
    static TapeSection section = tape_section_hooks();
    return section;
}

const std::vector<DiskTapeRow>& disk_tape_page_rows() { return P().rows; }

std::string disk_tape_first_line(Menu& m) {
    // In order: no game; a disk game while changing, with no disk, or with the side in, plus the
    // head position when it is non-negative and the reading light; then the tape keyboard;
    // otherwise nothing.
    if (!menu_game_loaded(m)) return "No game loaded.";
    if (disk_status().side_count.load() > 0) {
        std::string line = "In the drive: ";
        if (disk_status().changing.load()) return line + "(changing disks...)";
        if (!disk_status().inserted.load()) return line + "no disk";
        line += side_name(disk_status().side_in_drive.load());
        int head = disk_status().head_percent.load();
        if (head >= 0) line += "  head at " + std::to_string(head) + "%";
        if (disk_light_on()) line += "  (reading)";
        return line;
    }
    TapeSection& tape = disk_tape_page_tape_section();
    if (tape.keyboard_plugged && tape.keyboard_plugged(m))
        return "Family BASIC keyboard with the Data Recorder (cassette)";
    return "This game has no disks and no tape.";
}

const PageRoutines kDiskTapePage = {"Game > Disk & tape", page_open, page_key, page_mouse, page_draw, page_details,
                                    nullptr};

int disk_tape_light_rows(std::vector<DiskTapeRow>& rows, int line, int kind) {
    // Any kind other than 1 means the disk drive. Adds the mode row and the slider row and returns
    // the next free line.
    const LightKind& k = kLightKinds[kind == 1 ? 1 : 0];
    const Settings& s = program_settings();
    const int mode_value = (s.*k.mode).value;
    DiskTapeRow mode;
    mode.y = row_y(line++);
    mode.w = 300;
    mode.label = std::string(k.mode_label) + ": " + tape_light_mode_name(mode_value);
    mode.argument = kind;
    mode.act = light_mode;
    mode.help_name = k.mode_label;
    mode.help = k.mode_help;
    rows.push_back(mode);
    DiskTapeRow size;
    size.y = row_y(line++);
    size.w = 300;
    size.label = std::string(k.size_label) + ": " + std::to_string((s.*k.size).value);
    size.argument = kind;
    size.act = light_size;
    size.slider = true;
    size.slider_value = (s.*k.size).value;
    size.help_name = k.size_label;
    size.help = k.size_help;
    rows.push_back(size);
    return line;
}
