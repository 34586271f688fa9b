// The data recorder's light: what it shows, and the steps of its settings
// (mode and size: `tape_lights` and `tape_light_size` of the settings,
// kept in the "-tape.cfg" companion file). The
// on-screen info and the window title draw it from these.
#pragma once
#include <cstdint>
#include <string>

#include "frontend/settings.h"

// The page's "Tape lights" choice and "Tape light size" slider: the mode
// wraps over Off / Title bar / On screen, the size moves by `delta` within
// 5-100. Both are changes made while running: they end a command-line
// choice of the value and are saved with the settings.
const char* tape_light_mode_name(int mode);
void tape_light_step_mode(OverridableSetting& mode, int direction);
void tape_light_step_size(OverridableSetting& size, int delta);

// Whether the tape light is shown: a game is loaded and the Family BASIC
// keyboard (which carries the recorder) is plugged in.
bool tape_light_shown(bool game_loaded, int plugged_accessory);
// "Tape  Playing 0:12 / 1:30" on screen, "Tape: playing 0:12 / 1:30" in the title.
std::string tape_light_text(uint8_t tape_mode, uint32_t position, uint32_t length, bool title);
// The dot's colour (0xRRGGBB): dark green stopped, green playing, red recording.
uint32_t tape_light_colour(uint8_t tape_mode);
