// The data recorder's rows on the "Game > Disk & tape" page: the tape
// section's rows laid out in the page's units, its buttons sending their
// presses, and the tape light's choice and size.
#include <string>
#include <vector>

#include "frontend/settings.h"
#include "frontend/tape_lights.h"
#include "menu/disk_tape_page.h"
#include "menu/menu.h"
#include "menu/menu_pages.h"
#include "menu/tape_section.h"

namespace {

TapeSectionState& section_state() {
    static TapeSectionState state;
    return state;
}

bool keyboard_plugged(Menu& m) { return tape_view_of(m).keyboard_plugged; }

bool press(Menu& m, int button, int direction, int) {
    if (direction != 0) return false;
    tape_section_act(m, section_state(), button);
    return true;
}

int add_rows(Menu& m, std::vector<DiskTapeRow>& rows, int line) {
    int column = 0;
    for (const TapeRow& t : tape_section_rows(tape_view_of(m), section_state())) {
        DiskTapeRow r;
        if (t.kind == TAPE_ROW_BUTTON) {
            // The six transport buttons share one line.
            r.x = 20 + column * 100;
            r.y = row_y(line);
            r.w = 96;
            r.argument = t.button;
            r.act = press;
            r.help_name = "Data recorder";
            r.help = "Family BASIC: type SAVE then pick Record; type LOAD then pick Play. Play and Record go back "
                     "to the game at once; Pause stops the tape where it is.";
            column++;
        } else {
            if (column > 0) line++, column = 0;
            r.y = row_y(line++);
            r.button = false;
            r.title = t.kind == TAPE_ROW_TITLE;
        }
        r.label = t.text;
        rows.push_back(r);
    }
    return column > 0 ? line + 1 : line;
}

bool light_mode(Menu& m, int, int direction, int) {
    tape_light_step_mode(program_settings().tape_lights, direction < 0 ? -1 : 1);
    if (m.write_settings) m.write_settings();
    return true;
}

bool light_size(Menu& m, int, int direction, int slider) {
    OverridableSetting& size = program_settings().tape_light_size;
    if (direction == 2)
        change_setting(size, slider < 5 ? 5 : slider > 100 ? 100 : slider);
    else if (direction != 0)
        tape_light_step_size(size, 5 * direction);
    if (m.write_settings) m.write_settings();
    return true;
}

int add_light_rows(Menu&, std::vector<DiskTapeRow>& rows, int line) {
    const Settings& s = program_settings();
    DiskTapeRow mode;
    mode.y = row_y(line++);
    mode.w = 300;
    mode.label = std::string("Tape lights: ") + tape_light_mode_name(s.tape_lights.value);
    mode.act = light_mode;
    mode.help_name = "Tape lights";
    mode.help = "Off, in the window's title bar, or on the screen: the tape's state and position. Left / Right "
                "change it.";
    rows.push_back(mode);
    DiskTapeRow size;
    size.y = row_y(line++);
    size.w = 300;
    size.label = "Tape light size: " + std::to_string(s.tape_light_size.value);
    size.act = light_size;
    size.slider = true;
    size.slider_value = s.tape_light_size.value;
    size.help_name = "Tape light size";
    size.help = "How large the tape light is drawn, 5 to 100 (Left / Right: 5; click on the bar).";
    rows.push_back(size);
    return line;
}

}  // namespace

TapeSection tape_section_hooks() {
    TapeSection t;
    t.keyboard_plugged = keyboard_plugged;
    t.add_rows = add_rows;
    t.add_light_rows = add_light_rows;
    return t;
}
