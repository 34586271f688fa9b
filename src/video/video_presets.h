// Presets and the changing of picture settings: the 24 ready-made looks
// with their names, up to 16 "My presets" with their file, stepping and
// setting a value from the menu, the settings-file keys (with the older
// coarse formats), and the command line's one-run values. Main thread only.
#pragma once
#include <string>

#include "video/video_settings.h"

constexpr int kUserPresetLimit = 16;
constexpr int kUserPresetNameLimit = 24;
constexpr int kBezelNone = -1;

struct UserPreset {
    VideoSettings settings;
    int bezel = kBezelNone;  // -1 none, or a ready-made preset id whose bezel is used
    char name[32] = {};
};

struct VideoPresetState {
    UserPreset user[kUserPresetLimit];
    int user_count = 0;
    int selected_user_preset = -1;
    // Command-line values in force: bit i for setting i, and the file's value.
    unsigned override_mask = 0;
    int saved_values[kVideoSettingCount] = {};
    int custom_bezel = kBezelNone;
    bool bezel_enabled = true;  // Display > Bezel
    std::string presets_path;  // empty: the file is neither read nor written
};

VideoPresetState& video_presets();

// Ready-made preset texts (id 0-23): menu name, --preset word, and the
// description's two lines (the second may be empty).
const char* preset_name(int id);
const char* preset_word(int id);
const char* preset_description(int id, int line);
// Menu names of a setting's values (mask, on/off, colour look), or null.
const char* video_value_name(int setting, int value);
const char* video_setting_name(int setting);

// Setting i of the record (0 filter ... 10 contrast).
int video_setting_get(const VideoSettings& s, int index);
void video_setting_put(VideoSettings& s, int index, int value);
bool video_setting_valid(int index, int value);
// The value after one step (+1 / -1) from `value`, by the setting's rule.
int video_setting_next(int index, int value, int delta);

// Menu actions on the program's settings: each ends that setting's
// command-line value, asks for a re-filter and a redraw, and has the
// settings file written.
void video_setting_step(int index, int delta);
void video_setting_set(int index, int value);
// 0-23 a ready-made preset, 24 + i user preset i.
void preset_apply(int combined);
void all_filters_off();
// The combined number of the preset equal to the current settings, or -1 (Custom).
int current_preset();
int preset_matching(const VideoSettings& s, const VideoPresetState& p);

// Settings-file keys. `lines` are the texts after "video", "video2",
// "curve4", "curve" and "slide" (null or empty: the line is missing).
void video_keys_read(const char* const lines[5], VideoSettings& s);
// The five texts to write (without the keys) for the values the file keeps.
void video_keys_write(const VideoSettings& s, std::string lines[5]);
// The values the file keeps: the saved value of every overridden setting.
VideoSettings video_settings_file_values();

// The command line's values (-1: not given) and its preset (-1: none), put
// in force for this run over the settings read from the file.
void video_apply_command_line(const int given[kVideoSettingCount], int preset);

// "My presets".
bool user_presets_parse(const char* text, VideoPresetState& p);
std::string user_presets_format(const VideoPresetState& p);
// Reads the presets file (start-up, after the settings file) and picks the
// user preset the settings equal, when no ready-made one does.
void user_presets_load();
// Writes the presets file whole; failures go to the log.
bool user_presets_write();
// Save as new: false when 16 exist. The new preset is selected.
bool user_preset_save_new();
void user_preset_save_over();
// Stores a typed name (spaces trimmed); false when nothing is left.
bool user_preset_rename(const std::string& name);
void user_preset_delete();
