// The page "Game > Cheats": the master switch, the way to the RAM search
// and the deep search, typing in a code, the download, and one row per
// cheat with its own page (switch, name, code, value, delete).
#include "menu/cheats_page.h"

#include <atomic>
#include <cstdio>
#include <mutex>
#include <thread>

#include "core/emu_thread.h"
#include "frontend/paths.h"
#include "menu/canvas.h"
#include "menu/game_list.h"
#include "menu/menu_keys.h"
#include "menu/menu_pages.h"
#include "services/cheats.h"

namespace {

// Status texts shared by several actions.
const char kInvalid[] = "That code is not valid (see the help line for the formats)";
const char kFull[] = "The cheat list is full (128)";
const char kNoGame[] = "Start a game first";

// List rows before the cheats.
enum ListRow : int { ROW_SWITCH, ROW_SEARCH, ROW_DEEP, ROW_TYPE, ROW_DOWNLOAD, ROW_ALL_OFF, ROW_FIRST_CHEAT };
// Rows of the type-in and single-cheat sub-pages; each *_ROWS value is that page's row count.
enum TypeRow : int { TYPE_CODE, TYPE_NAME, TYPE_ADD, TYPE_BACK, TYPE_ROWS };
enum OneRow : int { ONE_SWITCH, ONE_NAME, ONE_CODE, ONE_VALUE, ONE_DELETE, ONE_BACK, ONE_ROWS };

// Typing stops at these lengths; commit_name also cuts a name to the size of Cheat::name.
constexpr size_t kCodeLimit = 40;
constexpr size_t kNameLimit = 63;

// The download runs beside the main loop: the script may take its time.
struct Download {
    // Worker running download_cheats; joined by finish_download or menu_cheats_shutdown.
    std::thread thread;
    // Set before the thread starts and cleared only after it is joined, so it also blocks a second
    // download.
    std::atomic<bool> running{false};
    // Set by the worker once result is stored; finish_download joins only after seeing it.
    std::atomic<bool> done{false};
    // Passed to download_cheats; menu_cheats_shutdown sets it before joining.
    std::atomic<bool> cancel{false};
    // Guards result between the worker and the menu thread.
    std::mutex lock;
    std::string result;
};
// Created on first use and never destroyed, so no destructor runs at exit; destroying a
// std::thread that is still joinable would call std::terminate.
Download& download() {
    static Download* d = new Download();
    return *d;
}

void finish_download(Menu& m) {
    Download& d = download();
    // Acts only on a finished download, so the join does not wait for the download itself. It is
    // polled from keys, drawing and page opening.
    if (!d.running.load() || !d.done.load()) return;
    d.thread.join();
    d.running = false;
    std::lock_guard<std::mutex> guard(d.lock);
    m.cheats.status = d.result;
    m.redraw = true;
}

void start_download(Menu& m) {
    Download& d = download();
    // One download at a time; the flags are reset before the worker exists to see them.
    if (d.running.load()) return;
    d.done = false;
    d.cancel = false;
    d.running = true;
    m.cheats.status = "Downloading codes for this game ...";
    d.thread = std::thread([] {
        Download& dl = download();
        std::string line = download_cheats(cheat_engine(), fetch_script_path(), 30000, &dl.cancel);
        {
            std::lock_guard<std::mutex> guard(dl.lock);
            dl.result = line;
        }
        // Set last, after the result is in place, because finish_download reads the result as soon
        // as it sees done.
        dl.done = true;
    });
}

// Read under the engine lock.
int cheat_count() {
    CheatEngine& e = cheat_engine();
    std::lock_guard<std::mutex> guard(e.lock);
    return e.list.count;
}

bool cheats_on() {
    CheatEngine& e = cheat_engine();
    std::lock_guard<std::mutex> guard(e.lock);
    return e.cheats_on;
}

// Six fixed rows, one per cheat, then Back: with 3 cheats there are 10 rows and Back is row 9.
int list_rows() { return ROW_FIRST_CHEAT + cheat_count() + 1; }

int sub_rows(Menu& m) {
    switch (m.cheats.sub) {
        case CHEATS_LIST: return list_rows();
        case CHEATS_TYPE: return TYPE_ROWS;
        case CHEATS_ONE: return ONE_ROWS;
        // The search and deep sub-pages take their count from the search page.
        default: return cheat_search_rows(m);
    }
}

// Scroll returns to the top on every change of sub-page.
void go_to(Menu& m, int sub, int row = 0) {
    m.cheats.sub = sub;
    m.cheats.row = row;
    m.cheats.scroll = 0;
}

void open_cheat(Menu& m, int index) {
    // Works on a copy of the list; an index out of range leaves the page as it is.
    CheatList list = copy_cheat_list(cheat_engine());
    if (index < 0 || index >= list.count) return;
    CheatsPage& p = m.cheats;
    go_to(m, CHEATS_ONE);
    p.cheat = index;
    p.name = list.items[index].name;
    p.code = list.items[index].code;
    p.value = list.items[index].value;
    // So the first hex digit typed replaces the value.
    p.value_typed = false;
}

// Checks run in order: a loaded game, room in the list, then a code add_cheat accepts. Any
// negative result from add_cheat is reported as an invalid code.
void add_typed_code(Menu& m) {
    CheatsPage& p = m.cheats;
    if (!menu_game_loaded(m)) {
        p.status = kNoGame;
        return;
    }
    if (cheat_count() >= kMaxCheats) {
        p.status = kFull;
        return;
    }
    if (add_cheat(cheat_engine(), p.code.c_str(), p.name.c_str(), true) < 0) {
        p.status = kInvalid;
        return;
    }
    save_cheats(cheat_engine());
    p.status = "Cheat added - it is switched on";
    p.code.clear();
    p.name.clear();
    // Selects the last cheat row; the buffers were cleared for the next code.
    go_to(m, CHEATS_LIST, ROW_FIRST_CHEAT + cheat_count() - 1);
}

// The cheat of the open cheat page, or false when it is gone.
bool current_cheat(Menu& m, Cheat& out) {
    // A fresh copy on each call, so a cheat deleted meanwhile shows up as an index out of range.
    CheatList list = copy_cheat_list(cheat_engine());
    if (m.cheats.cheat < 0 || m.cheats.cheat >= list.count) return false;
    out = list.items[m.cheats.cheat];
    return true;
}

void commit_name(Menu& m) {
    Cheat ch;
    // Unchanged names are not written back.
    if (!current_cheat(m, ch) || m.cheats.name == ch.name) return;
    // snprintf cuts the typed name to the size of Cheat::name.
    std::snprintf(ch.name, sizeof ch.name, "%s", m.cheats.name.c_str());
    update_cheat(cheat_engine(), m.cheats.cheat, ch);
}

void commit_code(Menu& m) {
    CheatsPage& p = m.cheats;
    Cheat ch;
    if (!current_cheat(m, ch)) return;
    bool disk_game;
    {
        CheatEngine& e = cheat_engine();
        std::lock_guard<std::mutex> guard(e.lock);
        // disk_game is read under the engine lock because it changes how the code parses.
        disk_game = e.disk_game;
    }
    Cheat parsed{};
    if (!parse_cheat(p.code.c_str(), parsed, disk_game)) {
        // On failure the stored cheat is left as it was.
        p.status = kInvalid;
        return;
    }
    // Only the parsed fields come from the text; the switch and name stay as they were.
    // format_cheat rebuilds the code text, so the page then shows the code in its stored form.
    parsed.enabled = ch.enabled;
    std::snprintf(parsed.name, sizeof parsed.name, "%s", ch.name);
    format_cheat(parsed);
    update_cheat(cheat_engine(), p.cheat, parsed);
    p.code = parsed.code;
    p.value = parsed.value;
    p.status = "Code changed";
}

void set_value(Menu& m, int value) {
    CheatsPage& p = m.cheats;
    Cheat ch;
    if (!current_cheat(m, ch)) return;
    // The value wraps within the cheat's size: in 8 bits 0xFF + 1 gives 0x00 and 0 - 16 gives
    // 0xF0. format_cheat then rewrites the code text to match.
    int mask = ch.size == 2 ? 0xFFFF : 0xFF;
    ch.value = static_cast<uint16_t>(value & mask);
    format_cheat(ch);
    update_cheat(cheat_engine(), p.cheat, ch);
    p.value = ch.value;
    p.code = ch.code;
}

void toggle_cheat(int index) {
    CheatList list = copy_cheat_list(cheat_engine());
    if (index < 0 || index >= list.count) return;
    // Flips the switch from the state in the copy.
    set_cheat_enabled(cheat_engine(), index, !list.items[index].enabled);
}

// Removes a cheat (the later ones move up); the list is saved.
void delete_cheat(Menu& m, int index) {
    int before = cheat_count();
    remove_cheat(cheat_engine(), index);
    // The status is set only when the count dropped.
    if (cheat_count() < before) m.cheats.status = "Cheat deleted";
}

// Enter (or a click) on the list.
void list_activate(Menu& m) {
    CheatsPage& p = m.cheats;
    // The master switch and Back work without a game; every other row needs one.
    int row = p.row, count = cheat_count();
    if (row == ROW_SWITCH) {
        set_cheats_on(cheat_engine(), !cheats_on());
        return;
    }
    if (row == ROW_FIRST_CHEAT + count) {  // Back to the menu
        menu_back_to_bar(m);
        return;
    }
    if (!menu_game_loaded(m)) {
        p.status = kNoGame;
        return;
    }
    p.status.clear();
    switch (row) {
        case ROW_SEARCH: cheat_search_open(m); return;
        case ROW_DEEP: go_to(m, CHEATS_DEEP); return;
        case ROW_TYPE:
            if (count >= kMaxCheats) {
                p.status = kFull;
                return;
            }
            go_to(m, CHEATS_TYPE);
            return;
        case ROW_DOWNLOAD: start_download(m); return;
        case ROW_ALL_OFF: switch_every_cheat_off(cheat_engine()); return;
        // Cheat rows open their page; open_cheat ignores an index past the list.
        default: open_cheat(m, row - ROW_FIRST_CHEAT); return;
    }
}

// Left/Right flip a cheat or the master switch, and Delete removes a cheat. These keys count as
// handled on any list row.
bool list_key(Menu& m, int sc) {
    CheatsPage& p = m.cheats;
    int index = p.row - ROW_FIRST_CHEAT;
    bool on_cheat = index >= 0 && index < cheat_count();
    switch (sc) {
        case SC_LEFT:
        case SC_RIGHT:
            if (on_cheat) toggle_cheat(index);
            if (p.row == ROW_SWITCH) set_cheats_on(cheat_engine(), !cheats_on());
            return true;
        case SC_DELETE:
            if (on_cheat) delete_cheat(m, index);
            return true;
        default: return false;
    }
}

void type_into(std::string& text, size_t limit, int sc, int mods) {
    if (sc == SC_BACKSPACE) {
        if (!text.empty()) text.pop_back();
        return;
    }
    // Backspace is handled before this, so it still deletes with a modifier held; other keys with
    // Ctrl, Alt or GUI type nothing.
    if (mods & (MOD_CTRL | MOD_ALT | MOD_GUI)) return;
    char ch = typed_character(sc, (mods & MOD_SHIFT) != 0);
    // A key with no character, or typing past the limit, changes nothing.
    if (ch && text.size() < limit) text += ch;
}

// A key counts as typing when it maps to a character unshifted.
bool is_typing_key(int sc) { return sc == SC_BACKSPACE || typed_character(sc, false) != 0; }

bool type_key(Menu& m, int sc, int mods) {
    CheatsPage& p = m.cheats;
    // Typing keys edit the selected buffer, up to kCodeLimit or kNameLimit.
    if ((p.row == TYPE_CODE || p.row == TYPE_NAME) && is_typing_key(sc)) {
        type_into(p.row == TYPE_CODE ? p.code : p.name, p.row == TYPE_CODE ? kCodeLimit : kNameLimit, sc, mods);
        return true;
    }
    if (sc != SC_RETURN && sc != SC_KP_ENTER) return false;
    // Enter on Code, Name or Add tries to add the code; Back returns to the list on the type-in
    // row.
    if (p.row == TYPE_BACK)
        go_to(m, CHEATS_LIST, ROW_TYPE);
    else
        add_typed_code(m);
    return true;
}

// Keys 1 to 9 and 0, then A to F, relying on each group being consecutive scancodes: SC_C gives
// 12. Any other key gives -1.
int hex_digit(int sc) {
    if (sc >= SC_1 && sc <= SC_0) return sc == SC_0 ? 0 : sc - SC_1 + 1;
    if (sc >= SC_A && sc <= SC_F) return 10 + sc - SC_A;
    return -1;
}

bool one_key(Menu& m, int sc, int mods) {
    CheatsPage& p = m.cheats;
    Cheat ch;
    // The cheat may have been deleted meanwhile; the page then falls back to the list.
    if (!current_cheat(m, ch)) {
        go_to(m, CHEATS_LIST);
        return true;
    }
    bool enter = sc == SC_RETURN || sc == SC_KP_ENTER;
    switch (p.row) {
        case ONE_SWITCH:
            if (enter || sc == SC_LEFT || sc == SC_RIGHT) {
                set_cheat_enabled(cheat_engine(), p.cheat, !ch.enabled);
                return true;
            }
            return false;
        case ONE_NAME:
        case ONE_CODE:
            if (is_typing_key(sc)) {
                type_into(p.row == ONE_NAME ? p.name : p.code, p.row == ONE_NAME ? kNameLimit : kCodeLimit, sc, mods);
                // A name is kept as it is typed; a code only once it parses (Enter).
                if (p.row == ONE_NAME) commit_name(m);
                return true;
            }
            if (enter) {
                if (p.row == ONE_NAME)
                    commit_name(m);
                else
                    commit_code(m);
                return true;
            }
            return false;
        case ONE_VALUE: {
            int step = sc == SC_LEFT ? -1 : sc == SC_RIGHT ? 1 : sc == SC_PAGEUP ? 16 : sc == SC_PAGEDOWN ? -16 : 0;
            if (step) {
                set_value(m, p.value + step);
                p.value_typed = false;
                return true;
            }
            int d = hex_digit(sc);
            if (d >= 0) {
                // Typed hex digits: the first replaces the value, the next shift in.
                set_value(m, p.value_typed ? (p.value << 4 | d) : d);
                p.value_typed = true;
                return true;
            }
            if (sc == SC_BACKSPACE) {
                // Drops the last hex digit: 0xA3 becomes 0x0A.
                set_value(m, p.value >> 4);
                return true;
            }
            // Enter is taken here without an action; other keys are passed on.
            return enter;
        }
        case ONE_DELETE:
            if (!enter) return false;
            delete_cheat(m, p.cheat);
            // The cheats after it moved up, so the selection goes to the first cheat row.
            go_to(m, CHEATS_LIST, ROW_FIRST_CHEAT);
            return true;
        case ONE_BACK:
            if (!enter) return false;
            // Returns to this cheat's own row on the list.
            go_to(m, CHEATS_LIST, ROW_FIRST_CHEAT + p.cheat);
            return true;
        default: return false;
    }
}

// Leaves the sub-page's row: a name or code being typed on the cheat page
// is kept as typed when it is a name, shown back as stored when a code.
void leave_row(Menu& m) {
    CheatsPage& p = m.cheats;
    if (p.sub != CHEATS_ONE) return;
    if (p.row == ONE_NAME) commit_name(m);
    Cheat ch;
    // The code buffer is reset to the stored code, so an unparsed typed code is dropped.
    if (current_cheat(m, ch)) p.code = ch.code;
}

void move_row(Menu& m, int d) {
    CheatsPage& p = m.cheats;
    int n = sub_rows(m);
    leave_row(m);
    // Wraps around: Up on row 0 goes to row n - 1. Scroll then follows so the row stays among the
    // kCheatRowsShown visible ones.
    p.row = (p.row + d + n) % n;
    if (p.row < p.scroll) p.scroll = p.row;
    if (p.row >= p.scroll + kCheatRowsShown) p.scroll = p.row - kCheatRowsShown + 1;
}

bool cheats_key(Menu& m, int sc, int mods, bool) {
    CheatsPage& p = m.cheats;
    finish_download(m);
    // The row count can shrink while the page is shown (cheats deleted, search results changing),
    // so the selection is pulled back first.
    if (p.row >= sub_rows(m)) p.row = sub_rows(m) - 1;
    switch (sc) {
        case SC_UP: move_row(m, -1); return true;
        case SC_DOWN: move_row(m, 1); return true;
        case SC_ESCAPE:
            if (p.sub == CHEATS_LIST) return false;  // back to the menu bar
            leave_row(m);
            // Returns to the list row of the sub-page being left: the cheat's own row, or the row
            // that opens that sub-page.
            go_to(m, CHEATS_LIST, p.sub == CHEATS_ONE ? ROW_FIRST_CHEAT + p.cheat
                                  : p.sub == CHEATS_TYPE ? ROW_TYPE
                                  : p.sub == CHEATS_SEARCH ? ROW_SEARCH
                                                           : ROW_DEEP);
            return true;
        default: break;
    }
    switch (p.sub) {
        case CHEATS_TYPE: return type_key(m, sc, mods);
        case CHEATS_ONE: return one_key(m, sc, mods);
        case CHEATS_SEARCH:
        case CHEATS_DEEP: return cheat_search_key(m, sc, mods);
        default: break;
    }
    // Only the list sub-page reaches this point.
    if (sc == SC_RETURN || sc == SC_KP_ENTER) {
        list_activate(m);
        return true;
    }
    return list_key(m, sc);
}

void cheats_mouse(Menu& m, int kind, int x, int y, int button) {
    CheatsPage& p = m.cheats;
    if (kind == MOUSE_WHEEL) {
        int n = sub_rows(m);
        // Three rows per wheel step. With fewer rows than are shown, n - kCheatRowsShown is
        // negative and the clamp to 0 wins.
        p.scroll -= button * 3;
        if (p.scroll > n - kCheatRowsShown) p.scroll = n - kCheatRowsShown;
        if (p.scroll < 0) p.scroll = 0;
        return;
    }
    if (kind != MOUSE_DOWN || button != MOUSE_LEFT) return;
    int lx = layout_x(x), ly = layout_y(y);
    // Clicks outside the rows' column, or above the rows, are ignored.
    if (lx < kCheatRowX || lx >= kCheatRowX + kCheatRowW || ly < kCheatRowsY) return;
    // shown is the visible slot; the row is that slot plus scroll.
    int shown = (ly - kCheatRowsY) / kCheatRowH;
    int row = p.scroll + shown;
    if (shown >= kCheatRowsShown || row >= sub_rows(m)) return;
    // Leaving a row commits or resets what was typed on it, as moving with the keys does.
    if (row != p.row) leave_row(m);
    p.row = row;
    // On a cheat's row the "[ON ]" box switches it; the rest opens its page.
    int index = row - ROW_FIRST_CHEAT;
    // Only the list's cheat rows toggle, and only from a click left of 20 + 7 * 6.
    if (p.sub == CHEATS_LIST && index >= 0 && index < cheat_count() && lx < 20 + 7 * 6) {
        toggle_cheat(index);
        return;
    }
    // A click on a row that types text only selects it.
    bool typing = (p.sub == CHEATS_TYPE && row <= TYPE_NAME) ||
                  (p.sub == CHEATS_ONE && (row == ONE_NAME || row == ONE_CODE || row == ONE_VALUE));
    // Other rows act as if Enter were pressed on them.
    if (!typing) cheats_key(m, SC_RETURN, 0, false);
}

std::string on_off(bool on) { return on ? "[ON ]" : "[   ]"; }

void draw_list(Menu& m, Canvas& c) {
    CheatsPage& p = m.cheats;
    CheatList list = copy_cheat_list(cheat_engine());
    std::string game = m.running_game;
    size_t slash = game.rfind('/');
    // Only the part after the last '/' of the running game is shown.
    if (slash != std::string::npos) game = game.substr(slash + 1);
    page_text(c, 20, row_y(2), "Cheats for:  " + (game.empty() ? std::string("(no game)") : game), kColourText);
    int n = ROW_FIRST_CHEAT + list.count + 1;
    for (int row = p.scroll; row < n && row < p.scroll + kCheatRowsShown; row++) {
        std::string label, value;
        switch (row) {
            case ROW_SWITCH:
                label = "Master switch";
                value = cheats_on() ? "On  (codes are applied)" : "Off (no code is applied)";
                break;
            case ROW_SEARCH: label = "Cheat search (find a value in RAM and change it)  >"; break;
            case ROW_DEEP: label = "Deep search (finds cheats by playing the game)  >"; break;
            case ROW_TYPE: label = "Type in a code  >"; break;
            case ROW_DOWNLOAD: label = "Download codes for this game (internet)"; break;
            case ROW_ALL_OFF: label = "Switch every cheat off"; break;
            default:
                if (row - ROW_FIRST_CHEAT < list.count) {
                    const Cheat& ch = list.items[row - ROW_FIRST_CHEAT];
                    // The name is cut to 52 characters.
                    label = on_off(ch.enabled) + " " + std::string(ch.name).substr(0, 52);
                    value = ch.code;
                } else {
                    label = "Back to the menu";
                }
        }
        draw_cheat_row(c, row - p.scroll, label, value, row == p.row);
    }
}

void draw_type(Menu& m, Canvas& c) {
    CheatsPage& p = m.cheats;
    page_text(c, 20, row_y(2), "Type in a code", kColourText);
    draw_cheat_row(c, TYPE_CODE, "Code", p.code + (p.row == TYPE_CODE ? "_" : ""), p.row == TYPE_CODE);
    draw_cheat_row(c, TYPE_NAME, "Name (optional)", p.name + (p.row == TYPE_NAME ? "_" : ""), p.row == TYPE_NAME);
    draw_cheat_row(c, TYPE_ADD, "Add this cheat", "", p.row == TYPE_ADD);
    draw_cheat_row(c, TYPE_BACK, "Back to the cheat list", "", p.row == TYPE_BACK);
}

void draw_one(Menu& m, Canvas& c) {
    CheatsPage& p = m.cheats;
    Cheat ch;
    if (!current_cheat(m, ch)) return;
    page_text(c, 20, row_y(2), std::string("Cheat:  ") + ch.name, kColourText);
    char value[32];
    // Hex, with four digits for a 16-bit cheat and two otherwise.
    std::snprintf(value, sizeof value, ch.size == 2 ? "%04X" : "%02X", ch.value);
    draw_cheat_row(c, ONE_SWITCH, "Switched", ch.enabled ? "On" : "Off", p.row == ONE_SWITCH);
    draw_cheat_row(c, ONE_NAME, "Name", p.name + (p.row == ONE_NAME ? "_" : ""), p.row == ONE_NAME);
    draw_cheat_row(c, ONE_CODE, "Code", p.code + (p.row == ONE_CODE ? "_" : ""), p.row == ONE_CODE);
    draw_cheat_row(c, ONE_VALUE, "Value", value, p.row == ONE_VALUE);
    draw_cheat_row(c, ONE_DELETE, "Delete this cheat", "", p.row == ONE_DELETE);
    draw_cheat_row(c, ONE_BACK, "Back to the cheat list", "", p.row == ONE_BACK);
}

void cheats_draw(Menu& m, Canvas& c) {
    CheatsPage& p = m.cheats;
    // Each frame collects a finished download and a finished deep search before drawing.
    finish_download(m);
    cheat_search_poll(m);
    // Clamped as in cheats_key, since the rows may have changed since the last key.
    if (p.row >= sub_rows(m)) p.row = sub_rows(m) - 1;
    const char* help = "Up/Down: choose  Enter: open / on-off  Left/Right: on-off  Del: delete  Esc/B: back";
    switch (p.sub) {
        case CHEATS_TYPE:
            draw_type(m, c);
            help = "Type on the keyboard (Backspace deletes). Codes: ours (R:AAAA=VV, P:AAAA=VV ...) or this "
                   "machine's own";
            break;
        case CHEATS_ONE:
            draw_one(m, c);
            help = "Value: type it, or Left/Right -/+1, PgUp/PgDn -/+16. Type to change name / code";
            break;
        case CHEATS_SEARCH:
        case CHEATS_DEEP: help = cheat_search_draw(m, c); break;
        default: draw_list(m, c); break;
    }
    // Status goes on row 23 and help on row 24.
    if (!p.status.empty()) page_text(c, 20, row_y(23), p.status, kColourText);
    page_text(c, 20, row_y(24), help, kColourDim);
}

void cheats_open_page(Menu& m) {
    finish_download(m);
    // Opens on the list with an empty status and empty type-in buffers.
    go_to(m, CHEATS_LIST);
    m.cheats.status.clear();
    m.cheats.code.clear();
    m.cheats.name.clear();
}

}  // namespace

void draw_cheat_row(Canvas& c, int shown, const std::string& label, const std::string& value, bool selected) {
    // shown counts visible slots from the top of the row area. The box is one pixel shorter than
    // the pitch, leaving a gap between rows.
    int y = kCheatRowsY + shown * kCheatRowH;
    page_box(c, kCheatRowX, y, kCheatRowW, kCheatRowH - 1, selected ? kColourSelected : kColourRow);
    page_text(c, 20 + 2 * 6, y + 3, label, kColourText);
    if (!value.empty()) page_text(c, 20 + 60 * 6, y + 3, value, kColourText);
}

// Entry points used by the search page.
void cheats_go_to(Menu& m, int sub, int row) { go_to(m, sub, row); }
void cheats_open_cheat(Menu& m, int index) { open_cheat(m, index); }

void cheats_open(Menu& m) {
    // Does nothing without a loaded game.
    if (!menu_game_loaded(m)) return;
    menu_open_page(m, PAGE_CHEATS);
}

void menu_cheats_shutdown() {
    Download& d = download();
    // A download still running is cancelled and joined before the settings are written.
    if (d.running.load()) {
        d.cancel = true;
        d.thread.join();
        d.running = false;
    }
    CheatEngine& e = cheat_engine();
    write_cheat_settings(e, cheat_settings_path(settings_path()));
}

// The page's title and its handlers.
const PageRoutines kCheatsPage = {"Game > Cheats", cheats_open_page, cheats_key, cheats_mouse,
                                  cheats_draw, nullptr, nullptr};
