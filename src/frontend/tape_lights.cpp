// The tape light's texts and the steps of its settings.
#include "frontend/tape_lights.h"

#include <cctype>
#include <cstdio>
#include <vector>

#include "cart/save_file.h"
#include "fds/tape.h"
#include "frontend/log.h"
#include "frontend/paths.h"
#include "input/accessories.h"

const char* tape_light_mode_name(int mode) {
    static const char* const kNames[3] = {"Off", "Title bar", "On screen"};
    // Any mode outside 0-2 is named Off.
    return mode >= 0 && mode <= 2 ? kNames[mode] : kNames[0];
}

void tape_light_step_mode(OverridableSetting& mode_setting, int direction) {
    // An out-of-range value counts as Off, and adding 2 modulo 3 steps backwards: from On screen
    // (2), forward gives (2+1)%3 = 0, Off, and back gives (2+2)%3 = 1, Title bar.
    int mode = mode_setting.value >= 0 && mode_setting.value <= 2 ? mode_setting.value : 0;
    change_setting(mode_setting, (mode + (direction < 0 ? 2 : 1)) % 3);
}

void tape_light_step_size(OverridableSetting& size_setting, int delta) {
    int size = size_setting.value + delta;
    // The size is clamped, not wrapped: 98 with a delta of 5 gives 103, which is stored as 100.
    change_setting(size_setting, size < 5 ? 5 : size > 100 ? 100 : size);
}

bool tape_light_shown(bool game_loaded, int plugged_accessory) {
    return game_loaded && plugged_accessory == ACC_KEYBOARD;
}

std::string tape_light_text(uint8_t tape_mode, uint32_t position, uint32_t length, bool title) {
    static const char* const kScreen[3] = {"Stopped ", "Playing ", "Recording "};
    static const char* const kTitle[3] = {"stopped ", "playing ", "recording "};
    // An unknown recorder mode reads as stopped.
    unsigned m = tape_mode < 3 ? tape_mode : 0;
    std::string out = title ? "Tape: " : "Tape  ";
    out += title ? kTitle[m] : kScreen[m];
    out += tape_time_text(position);
    out += " / ";
    // The total is never shown below the position, so a recording that has run past the length
    // shows its position on both sides.
    out += tape_time_text(length > position ? length : position);
    return out;
}

uint32_t tape_light_colour(uint8_t tape_mode) {
    switch (tape_mode) {
        case TAPE_PLAYING: return 0x30FF40;
        case TAPE_RECORDING: return 0xFF3020;
        // Stopped and any other mode give the dark green.
        default: return 0x143A18;
    }
}
