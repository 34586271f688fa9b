// The data recorder's light: its settings (mode and size, kept in the
// "-tape.cfg" companion of the settings file) and what it shows. The
// on-screen info and the window title draw it from these.
#pragma once
#include <cstdint>
#include <string>

#include "frontend/settings.h"

enum LightMode : int { LIGHT_OFF = 0, LIGHT_TITLE = 1, LIGHT_SCREEN = 2 };

struct TapeLightSettings {
    OverridableSetting mode{LIGHT_OFF, LIGHT_OFF, false};
    OverridableSetting size{50, 50, false};   // 5-100
};

TapeLightSettings& tape_light_settings();

// The settings file's name with a final ".cfg" (any case) removed and
// `suffix` appended: the companion files "-fds.cfg", "-tape.cfg".
std::string companion_settings_path(const std::string& settings_file, const char* suffix);

// The file's text: the comment line, then "lights %d %d" with the values
// the file keeps (a command-line choice is for one run only).
std::string format_tape_settings(const TapeLightSettings& s);
// Skips the first line, then reads " lights %d %d"; a mode above 2 or a
// size outside 5-100 is ignored.
void parse_tape_settings(const char* text, TapeLightSettings& s);
// Reads and writes the program's companion file; writing goes through a
// temporary file. A failed write says so and returns false.
void read_tape_settings();
bool write_tape_settings();
// --tape-lights / --lights and the size options, over the file's values.
void tape_lights_take_command_line(int mode, int size, int both_size);

// The page's "Tape lights" choice and "Tape light size" slider: the mode
// wraps over Off / Title bar / On screen, the size moves by `delta` within
// 5-100. Both are changes made while running: they end a command-line
// choice of the value and are saved with the settings.
const char* tape_light_mode_name(int mode);
void tape_light_step_mode(TapeLightSettings& s, int direction);
void tape_light_step_size(TapeLightSettings& s, int delta);

// Whether the tape light is shown: a game is loaded and the Family BASIC
// keyboard (which carries the recorder) is plugged in.
bool tape_light_shown(bool game_loaded, int plugged_accessory);
// "Tape  Playing 0:12 / 1:30" on screen, "Tape: playing 0:12 / 1:30" in the title.
std::string tape_light_text(uint8_t tape_mode, uint32_t position, uint32_t length, bool title);
// The dot's colour (0xRRGGBB): dark green stopped, green playing, red recording.
uint32_t tape_light_colour(uint8_t tape_mode);
