// The tape light's settings file and texts.
#include "frontend/tape_lights.h"

#include <cctype>
#include <cstdio>
#include <vector>

#include "cart/save_file.h"
#include "fds/tape.h"
#include "frontend/log.h"
#include "frontend/paths.h"
#include "input/accessories.h"

namespace {
// The companion file is two short lines; anything larger is not ours.
constexpr int64_t kTapeSettingsLimit = 4096;
}  // namespace

TapeLightSettings& tape_light_settings() {
    static TapeLightSettings s;
    return s;
}

std::string companion_settings_path(const std::string& settings_file, const char* suffix) {
    std::string base = settings_file;
    size_t n = base.size();
    if (n >= 4) {
        std::string tail = base.substr(n - 4);
        for (char& ch : tail) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        if (tail == ".cfg") base.resize(n - 4);
    }
    return base + suffix;
}

std::string format_tape_settings(const TapeLightSettings& s) {
    char line[64];
    std::snprintf(line, sizeof line, "lights %d %d\n", setting_file_value(s.mode), setting_file_value(s.size));
    return std::string("# VeltoNES - Family BASIC Data Recorder settings (only what the tape uses)\n") + line;
}

void parse_tape_settings(const char* text, TapeLightSettings& s) {
    if (!text) return;
    const char* p = text;
    while (*p && *p != '\n') p++;
    if (*p) p++;
    int mode = -1, size = -1;
    if (std::sscanf(p, " lights %d %d", &mode, &size) != 2) return;
    if (mode < 0 || mode > 2 || size < 5 || size > 100) return;
    s.mode.value = mode;
    s.size.value = size;
}

void read_tape_settings() {
    std::string path = companion_settings_path(settings_path(), "-tape.cfg");
    std::vector<uint8_t> bytes;
    std::string why;
    FileRead r = read_regular_file(path, bytes, kTapeSettingsLimit, &why);
    if (r == FileRead::missing) return;
    if (r != FileRead::ok) {
        std::printf("VeltoNES: cannot read %s (%s); the tape light keeps its defaults\n", path.c_str(), why.c_str());
        return;
    }
    std::string text(bytes.begin(), bytes.end());
    parse_tape_settings(text.c_str(), tape_light_settings());
}

bool write_tape_settings() {
    std::string path = companion_settings_path(settings_path(), "-tape.cfg");
    std::string text = format_tape_settings(tape_light_settings());
    // The settings file is written after every change; this one only when
    // its own text changed (or the file went missing).
    static std::string last_path, last_text;
    if (path == last_path && text == last_text && file_size_of(path) == int64_t(text.size())) return true;
    std::string error;
    if (write_file_replacing(path, text.data(), text.size(), &error)) {
        last_path = path;
        last_text = text;
        return true;
    }
    std::printf("VeltoNES: could not write %s (%s); the previous file is kept\n", path.c_str(), error.c_str());
    return false;
}

void tape_lights_take_command_line(int mode, int size, int both_size) {
    TapeLightSettings& s = tape_light_settings();
    if (mode >= 0 && mode <= 2) override_setting(s.mode, mode);
    int chosen = size >= 5 ? size : both_size;
    if (chosen >= 5 && chosen <= 100) override_setting(s.size, chosen);
}

const char* tape_light_mode_name(int mode) {
    static const char* const kNames[3] = {"Off", "Title bar", "On screen"};
    return mode >= 0 && mode <= 2 ? kNames[mode] : kNames[0];
}

void tape_light_step_mode(TapeLightSettings& s, int direction) {
    int mode = s.mode.value >= 0 && s.mode.value <= 2 ? s.mode.value : 0;
    change_setting(s.mode, (mode + (direction < 0 ? 2 : 1)) % 3);
}

void tape_light_step_size(TapeLightSettings& s, int delta) {
    int size = s.size.value + delta;
    change_setting(s.size, size < 5 ? 5 : size > 100 ? 100 : size);
}

bool tape_light_shown(bool game_loaded, int plugged_accessory) {
    return game_loaded && plugged_accessory == ACC_KEYBOARD;
}

std::string tape_light_text(uint8_t tape_mode, uint32_t position, uint32_t length, bool title) {
    static const char* const kScreen[3] = {"Stopped ", "Playing ", "Recording "};
    static const char* const kTitle[3] = {"stopped ", "playing ", "recording "};
    unsigned m = tape_mode < 3 ? tape_mode : 0;
    std::string out = title ? "Tape: " : "Tape  ";
    out += title ? kTitle[m] : kScreen[m];
    out += tape_time_text(position);
    out += " / ";
    out += tape_time_text(length > position ? length : position);
    return out;
}

uint32_t tape_light_colour(uint8_t tape_mode) {
    switch (tape_mode) {
        case TAPE_PLAYING: return 0x30FF40;
        case TAPE_RECORDING: return 0xFF3020;
        default: return 0x143A18;
    }
}
