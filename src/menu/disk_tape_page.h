// The page "Game > Disk & tape": the side in the drive, the disks of the
// game, a blank disk, the data recorder (its own section) and the lights.
#pragma once
#include <string>
#include <vector>

struct Menu;

// One control or line of the page, in the page's layout units.
struct DiskTapeRow {
    int x = 20, y = 0, w = 0, h = 17;
    std::string label;
    bool button = true;     // false: a line of text (not selectable)
    bool title = false;     // a section title (drawn dimmer)
    int argument = 0;
    // Enter or a click (direction 0), Left / Right (-1 / +1), a click on a
    // slider (direction 2, `slider` 0-100 holds where). Returns true when the
    // page should be built again.
    bool (*act)(Menu&, int argument, int direction, int slider) = nullptr;
    bool slider = false;    // the label ends in a slider of `slider_value` (5-100)
    int slider_value = 0;
    const char* help_name = nullptr;
    const char* help = nullptr;
};

// The data recorder's part of the page, built by its own module and plugged
// in here: its first line (when the keyboard is plugged in), its section
// rows from layout line `line` on (returns the next free line) and its
// light rows. Empty entries leave the tape out.
struct TapeSection {
    bool (*keyboard_plugged)(Menu&) = nullptr;
    int (*add_rows)(Menu&, std::vector<DiskTapeRow>& rows, int line) = nullptr;
    int (*add_light_rows)(Menu&, std::vector<DiskTapeRow>& rows, int line) = nullptr;
};
TapeSection& disk_tape_page_tape_section();
// The data recorder's hooks (disk_tape_page_tape.cpp).
TapeSection tape_section_hooks();

// The light rows of the drive (kind 0) or the recorder (kind 1) from layout
// line `line` on: the mode choice and the size slider. Returns the next line.
int disk_tape_light_rows(std::vector<DiskTapeRow>& rows, int line, int kind);

// The rows as the page shows them now (for tests).
const std::vector<DiskTapeRow>& disk_tape_page_rows();
// The first line of the page for the current game.
std::string disk_tape_first_line(Menu& m);
