// The data recorder's section of the "Game > Disk & tape" page: its rows
// (title, the six transport buttons, the status line, help) built from what
// the tape shows, and what pressing a button does. The page lays the rows
// out and draws them; this file holds no drawing.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct Menu;

enum TapeRowKind : uint8_t { TAPE_ROW_TITLE, TAPE_ROW_BUTTON, TAPE_ROW_STATUS, TAPE_ROW_HELP };

// Buttons in their order on the page.
enum TapeButton : int {
    TAPE_BUTTON_PLAY = 0,   // "Play", or "Pause" while the tape runs
    TAPE_BUTTON_RECORD,
    TAPE_BUTTON_STOP,
    TAPE_BUTTON_REWIND,
    TAPE_BUTTON_TO_END,
    TAPE_BUTTON_NEW,        // needs a second press
    TAPE_BUTTON_COUNT
};

struct TapeRow {
    TapeRowKind kind;
    std::string text;
    int button;   // TapeButton for buttons, -1 otherwise
};

// What the section shows: a copy of the tape's shown fields.
struct TapeView {
    bool game_loaded = false;
    bool keyboard_plugged = false;
    uint8_t mode = 0;          // TapeMode
    uint32_t position = 0;     // shown position, CPU cycles
    uint32_t length = 0;
    std::string game_name;     // the game file's name without its extension, or ""
};

// The section's own state: "New blank tape" armed by a first press.
struct TapeSectionState {
    bool new_armed = false;
};

// The status line: "Stopped at 0:12 of 1:30", "Playing ...", "Recording ...",
// with " (empty tape)" when the tape is empty and not recording.
std::string tape_status_line(const TapeView& v);
// The rows; none without the keyboard (no recorder is attached then).
std::vector<TapeRow> tape_section_rows(const TapeView& v, const TapeSectionState& s);

struct TapePress {
    uint8_t command = 0;        // TapeCommand to send, 0 none
    bool back_to_game = false;  // Play and Record return to the game at once
};
// What a press of `button` does; "New blank tape" arms first and acts on
// the second press, any other button disarms it.
TapePress tape_section_press(TapeSectionState& s, int button, const TapeView& v);

// The running program's view of its tape, and a press carried out: the
// command goes to the emulation thread, the menu closes for Play / Record.
TapeView tape_view_of(const Menu& m);
void tape_section_act(Menu& m, TapeSectionState& s, int button);
