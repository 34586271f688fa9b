// The data recorder's rows of the Disk & tape page and its button actions.
#include "menu/tape_section.h"

#include "core/emu_thread.h"
#include "fds/tape.h"
#include "input/accessories.h"
#include "menu/menu.h"

namespace {

// Indexed by TapeButton, so the order must match that enum's order.
const TapeCommand kCommands[TAPE_BUTTON_COUNT] = {TAPE_CMD_PLAY_PAUSE, TAPE_CMD_RECORD, TAPE_CMD_STOP,
                                                  TAPE_CMD_REWIND,     TAPE_CMD_TO_END, TAPE_CMD_NEW};

// Strips the directory and the last extension: "roms/Game.v1.nes" gives "Game.v1". A name such as
// ".nes", whose only dot is its first character, is kept whole.
std::string base_name(const std::string& path) {
    size_t slash = path.rfind('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    size_t dot = name.rfind('.');
    return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}

}  // namespace

std::string tape_status_line(const TapeView& v) {
    // Every mode other than playing or recording reads "Stopped at".
    std::string out = v.mode == TAPE_PLAYING ? "Playing " : v.mode == TAPE_RECORDING ? "Recording " : "Stopped at ";
    out += tape_time_text(v.position);
    out += " of ";
    // The total never reads below the position, e.g. while recording past the old end of the tape.
    out += tape_time_text(v.length > v.position ? v.length : v.position);
    if (v.length == 0 && v.mode != TAPE_RECORDING) out += " (empty tape)";
    return out;
}

std::vector<TapeRow> tape_section_rows(const TapeView& v, const TapeSectionState& s) {
    std::vector<TapeRow> rows;
    // No keyboard means no rows at all, so the page shows nothing of the recorder.
    if (!v.keyboard_plugged) return rows;
    rows.push_back({TAPE_ROW_TITLE, "DATA RECORDER  -  the cassette for the Family BASIC keyboard", -1});
    static const char* const kLabels[TAPE_BUTTON_COUNT] = {"Play", "Record", "Stop", "Rewind", "To the end",
                                                           "New blank tape"};
    for (int b = 0; b < TAPE_BUTTON_COUNT; b++) {
        std::string label = kLabels[b];
        // Play reads "Pause" in every mode except stopped, recording included.
        if (b == TAPE_BUTTON_PLAY && v.mode != TAPE_STOPPED) label = "Pause";
        if (b == TAPE_BUTTON_NEW && s.new_armed) label = "Sure? again";
        rows.push_back({TAPE_ROW_BUTTON, label, b});
    }
    rows.push_back({TAPE_ROW_STATUS, tape_status_line(v), -1});
    rows.push_back({TAPE_ROW_HELP, "Family BASIC: type SAVE then pick Record; type LOAD then pick Play.", -1});
    rows.push_back({TAPE_ROW_HELP, "Play and Record go back to the game at once; Pause stops the tape where it is", -1});
    std::string game = v.game_name.empty() ? "<game>" : v.game_name;
    rows.push_back(
        {TAPE_ROW_HELP, "(also the Tape play/pause action in Controller setup). Tape: saves/" + game + ".tape", -1});
    return rows;
}

TapePress tape_section_press(TapeSectionState& s, int button, const TapeView& v) {
    TapePress p;
    // An out-of-range button, or a press with no keyboard, gives an empty press: command 0, and
    // the menu stays open.
    if (button < 0 || button >= TAPE_BUTTON_COUNT || !v.keyboard_plugged) return p;
    if (button == TAPE_BUTTON_NEW && !s.new_armed) {
        s.new_armed = true;
        return p;
    }
    // The second press of New, and any other button, disarms New.
    s.new_armed = false;
    p.command = kCommands[button];
    // Play (not Pause) and Record go straight back to the game.
    bool starts = button == TAPE_BUTTON_RECORD || (button == TAPE_BUTTON_PLAY && v.mode == TAPE_STOPPED);
    // The menu closes only when a game is loaded. Otherwise the command is still sent and the menu
    // stays.
    p.back_to_game = starts && v.game_loaded;
    return p;
}

// With no emulator the defaults come back, and with keyboard_plugged false the section has no
// rows. Relaxed loads suffice because the values are only displayed, but the fields may come from
// slightly different moments.
TapeView tape_view_of(const Menu& m) {
    TapeView v;
    if (!m.emu) return v;
    const Emulator& e = *m.emu;
    v.game_loaded = menu_game_loaded(m);
    v.keyboard_plugged = e.input.acc.plugged.load(std::memory_order_relaxed) == ACC_KEYBOARD;
    v.mode = e.tape.mode.load(std::memory_order_relaxed);
    v.position = e.tape.shown_position.load(std::memory_order_relaxed);
    v.length = e.tape.shown_length.load(std::memory_order_relaxed);
    v.game_name = base_name(m.running_game);
    return v;
}

void tape_section_act(Menu& m, TapeSectionState& s, int button) {
    TapeView v = tape_view_of(m);
    TapePress p = tape_section_press(s, button, v);
    // The release store hands the command to the emulation thread. Command 0 means nothing is
    // sent.
    if (p.command) m.emu->tape.command.store(p.command, std::memory_order_release);
    m.redraw = true;
    if (p.back_to_game) menu_resume(m);
}
