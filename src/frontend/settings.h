// The settings file "veltones.cfg": one line per key, in a fixed order, read
// back positionally and tolerantly (a missing key keeps its default, a value
// out of range keeps the default), written whole through a temporary file
// at shut-down and after every change.
//
// Command-line choices act for one run: the setting keeps the file's value
// in `saved` and is marked, and the writer writes the saved value for every
// marked setting. A change made in the program clears the mark.
#pragma once
#include <string>

#include "input/bindings.h"

struct CommandLine;

struct OverridableSetting {
    int value = 0;            // in force
    int saved = 0;            // the file's value while overridden
    bool overridden = false;
};
// What the file holds for the setting.
inline int setting_file_value(const OverridableSetting& s) { return s.overridden ? s.saved : s.value; }
// A command-line choice over the value read from the file.
void override_setting(OverridableSetting& s, int value);
// A change made while running (menu, hot key): saved from now on.
void change_setting(OverridableSetting& s, int value);

struct Settings;
// The on-screen info's and the lights' settings back to their defaults, saved
// from now on (the menu's "reset all settings").
void reset_info_settings(Settings& s);

// The menu's setters of the on-screen info and the lights: a value in its
// range is put in force, its command-line mark cleared and the settings
// written. False (nothing changed) for a value out of range.
enum InfoSetting : int {
    INFO_FPS,              // 0 off, 1 screen, 2 title
    INFO_UNDERRUNS,
    INFO_OVERRUNS,
    INFO_SPEED,
    INFO_PANEL_SIZE,       // 25-400 %
    INFO_DISK_LIGHT,       // 0 off, 1 title, 2 screen
    INFO_TAPE_LIGHT,
    INFO_DISK_LIGHT_SIZE,  // 5-100, not used
    INFO_TAPE_LIGHT_SIZE,
    INFO_SETTING_COUNT
};
bool set_info_setting(int which, int value);

// View mode bits.
constexpr int kViewStretch = 1;
constexpr int kViewFullscreen = 2;

// Keys whose features this build does not have: their lines are kept as
// read and written back in their places, so nothing is lost.
enum KeptKey : int {
    KEPT_VIDEO,
    KEPT_VIDEO2,
    KEPT_CURVE4,
    KEPT_CURVE,
    KEPT_SLIDE,
    KEPT_DRIVE_SOUNDS,
    KEPT_BEZEL,
    KEPT_COUNT
};
// Longest kept line (after its key).
constexpr size_t kKeptLineLimit = 1024;
constexpr size_t kDirLimit = 4095;
constexpr size_t kPickLimit = 511;

struct Settings {
    OverridableSetting volume{100, 100, false};     // percent, 1-200 (0 only for a muted run)
    OverridableSetting view{0, 0, false};           // bit 0 stretch, bit 1 full screen
    OverridableSetting frameskip{0, 0, false};      // 0-9
    int fskipamt = 1;                               // 1-9
    OverridableSetting warp{2, 2, false};           // 0 off, 1 on, 2 auto
    int palette = 0;                                // 0-9 (the palette module holds the live value)
    int border = 0;                                 // 0-2
    OverridableSetting fast_ppu{0, 0, false};       // 0 exact, 1 line renderer
    OverridableSetting run_ahead{0, 0, false};      // 0-3 frames
    OverridableSetting game_speed{100, 100, false}; // 25-400 %
    // On-screen info: display modes 0 off, 1 screen, 2 title; panel size in percent.
    OverridableSetting fps{0, 0, false};
    OverridableSetting fps_size{50, 50, false};      // older size, 5-100: stored, not used
    OverridableSetting osd_underruns{2, 2, false};
    OverridableSetting osd_size{100, 100, false};    // 25-400 %
    OverridableSetting osd_overruns{0, 0, false};
    OverridableSetting osd_speed{0, 0, false};
    // Drive and recorder lights (the companion files): modes 0 off, 1 title,
    // 2 screen; older sizes 5-100, stored, not used.
    OverridableSetting disk_lights{0, 0, false};
    OverridableSetting disk_light_size{50, 50, false};
    OverridableSetting tape_lights{0, 0, false};
    OverridableSetting tape_light_size{50, 50, false};
    bool focus_pause = false;
    bool quit_ask = true;
    std::string dir;   // game-list folder, full path, or empty
    std::string pick;  // selected game-list entry, or empty
    std::string kept[KEPT_COUNT];
};

// Reads settings text into `s` and `b`, which hold the defaults (or
// whatever should stay where the text says nothing). A relative "dir" is
// taken from `program_folder`; a folder that cannot be opened is dropped
// together with "pick".
void parse_settings(const char* text, Settings& s, Bindings& b, const std::string& program_folder);
// The whole file, in key order; marked settings give their saved values and
// swapped ports give the unswapped pad tables.
std::string format_settings(const Settings& s, const Bindings& b, bool ports_swapped);

// The companion files beside the settings file: its name without a final
// ".cfg" (any case) and "-fds.cfg" / "-tape.cfg".
std::string companion_settings_path(const std::string& settings_file, const char* suffix);
// A companion file's text: its comment line and "lights MODE SIZE".
std::string format_light_settings(const char* comment, int mode, int size);
// Reads "lights MODE SIZE" after the first line; a value out of range is ignored.
void parse_light_settings(const char* text, OverridableSetting& mode, OverridableSetting& size);

// Puts the command line's one-run choices in force over `s`.
void settings_apply_command_line(const CommandLine& cl, Settings& s);

// Writes `text` to a temporary file beside the target, reads it back to
// check it, and renames it over the target (write_file_replacing). On failure the target is
// untouched, the temporary file removed, and `error` (when given) says why.
bool write_text_file_replacing(const std::string& path, const std::string& text, std::string* error);

// The game-list folder as the file stores it: relative to the program's
// folder ("../" for each of its components that the folder does not share,
// "." for the program's folder itself), except folders under /mnt/network
// and when either path is not absolute.
std::string stored_folder(const std::string& folder, const std::string& program_folder);

// The program's settings (main thread).
Settings& program_settings();
enum class SettingsRead { read, missing, kept_unreadable };
// Reads `settings_path` into the program's settings and bindings and gives
// the palette module its values, then the two companion files. Start-up, before the command-line
// overrides. A missing file leaves every default. A file that is there but
// cannot be read whole (an I/O error, no permission, a folder or FIFO, over
// 1 MB) also leaves the defaults, is reported once, and is never written
// over for the rest of the run.
SettingsRead read_settings();
// Writes the program's settings to `settings_path` (through a symbolic link
// to the file it names), then the companion files and the cheat engine's
// settings. On failure the previous file stays and a line says so; a file
// that could not be read at start-up is never written over. Returns whether
// the main file was written.
bool write_settings();
