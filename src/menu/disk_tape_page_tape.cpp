// The data recorder's rows on the "Game > Disk & tape" page: the tape
// section's rows laid out in the page's units, its buttons sending their
// presses, and the tape light's choice and size.
#include <string>
#include <vector>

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

int add_light_rows(Menu&, std::vector<DiskTapeRow>& rows, int line) { return disk_tape_light_rows(rows, line, 1); }

}  // namespace

TapeSection tape_section_hooks() {
    TapeSection t;
    t.keyboard_plugged = keyboard_plugged;
    t.add_rows = add_rows;
    t.add_light_rows = add_light_rows;
    return t;
}
