/*
 * Reads and writes the program's settings: a main file of "key values" lines in a fixed key order,
 * two companion files that hold the disk and tape lights, and a cheat file. read_settings reads
 * the main file, parses it in KeyId order, then hands the lines it kept raw to the palette,
 * border, video and drive-sound code, and reads the companions. write_settings gathers those
 * modules' current values back into a copy of the settings, formats it, and replaces the file. A
 * main file that exists but cannot be read is never overwritten. Command-line values override a
 * setting while keeping its earlier value in `saved`.
 */
#include "frontend/settings.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <strings.h>
#include <utility>
#include <vector>

#include "cart/save_file.h"
#include "frontend/drive_sound.h"
#include "frontend/log.h"
#include "frontend/options.h"
#include "frontend/paths.h"
#include "services/cheats.h"
#include "video/palette.h"
#include "video/video_presets.h"

namespace {

// The keys in file order. The reader walks this list; the writer writes it.
enum KeyId : int {
    // The order matters: parse_settings only accepts keys at or after the last one it found, and
    // kKeyText is indexed by these values.
    KEY_VOLUME,
    KEY_VIEW,
    KEY_FRAMESKIP,
    KEY_FSKIPAMT,
    KEY_VIDEO,
    KEY_VIDEO2,
    KEY_CURVE4,
    KEY_CURVE,
    KEY_SLIDE,
    KEY_LIGHTS,
    KEY_FPS,
    KEY_OSD,
    KEY_WARP,
    KEY_PALETTE,
    KEY_BORDER,
    KEY_FASTPPU,
    KEY_RUNAHEAD,
    KEY_SPEED,
    KEY_MENU_LIVE,
    KEY_DRIVE_SOUNDS,
    KEY_FOCUS_PAUSE,
    KEY_QUIT_ASK,
    KEY_BEZEL,
    KEY_TURBO,  // "turbo6" or an older "turbo5" ... "turbo2"
    KEY_DIR,
    KEY_PICK,
    KEY_COUNT
};

const char* const kKeyText[KEY_COUNT] = {
    "volume",   "view",     "frameskip", "fskipamt",  "video",        "video2",      "curve4",   "curve",    "slide",
    "lights",   "fps",      "osd",       "warp",      "palette",      "border",      "fastppu",  "runahead", "speed",
    "menu-live", "drive-sounds", "focus-pause", "quit-ask", "bezel", "turbo6", "dir", "pick",
};

// Which kept line a key has, or -1.
int kept_index(int key) {
    switch (key) {
        case KEY_VIDEO: return KEPT_VIDEO;
        case KEY_VIDEO2: return KEPT_VIDEO2;
        case KEY_CURVE4: return KEPT_CURVE4;
        case KEY_CURVE: return KEPT_CURVE;
        case KEY_SLIDE: return KEPT_SLIDE;
        case KEY_DRIVE_SOUNDS: return KEPT_DRIVE_SOUNDS;
        case KEY_BEZEL: return KEPT_BEZEL;
        default: return -1;
    }
}

bool is_space(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

// The word must be followed by the end of the text or white space, so "curve" does not match
// "curve4 1".
bool word_at(const char* p, const char* word) {
    size_t n = std::strlen(word);
    return std::strncmp(p, word, n) == 0 && (p[n] == '\0' || is_space(p[n]));
}

// The turbo line is recognised under any of its five names.
bool key_at(const char* p, int key) {
    if (key != KEY_TURBO) return word_at(p, kKeyText[key]);
    static const char* const kTurboKeys[] = {"turbo6", "turbo5", "turbo4", "turbo3", "turbo2"};
    for (const char* k : kTurboKeys)
        if (word_at(p, k)) return true;
    return false;
}

// One whole decimal number after white space; `p` stays put when there is none.
bool read_int(const char*& p, int& value) {
    const char* q = p;
    while (*q && is_space(*q)) q++;
    if (!*q) return false;
    char* end = nullptr;
    errno = 0;
    long v = std::strtol(q, &end, 10);
    if (end == q || errno == ERANGE || v < INT_MIN || v > INT_MAX) return false;
    if (*end && !is_space(*end)) return false;
    value = static_cast<int>(v);
    p = end;
    return true;
}

// The rest of the line after the key's separating blanks, without the
// line end; `p` moves to the line end.
std::string rest_of_line(const char*& p) {
    while (*p == ' ' || *p == '\t') p++;
    const char* start = p;
    while (*p && *p != '\n') p++;
    const char* end = p;
    if (end > start && end[-1] == '\r') end--;
    return std::string(start, end);
}

// Leaves `p` after the newline, or at the end of the text.
void skip_line(const char*& p) {
    while (*p && *p != '\n') p++;
    if (*p) p++;
}

// A game-list folder from the file: relative paths start at the program
// folder; it must be a readable folder. The full path, or "" when not.
std::string resolve_folder(const std::string& path, const std::string& program_folder) {
    if (path.empty() || path.size() > kDirLimit) return "";
    std::string full_input = path[0] == '/' ? path : program_folder + path;
    char* full = realpath(full_input.c_str(), nullptr);
    if (!full) return "";
    std::string result = full;
    std::free(full);
    struct stat st;
    if (stat(result.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || access(result.c_str(), R_OK | X_OK) != 0) return "";
    return result;
}

void read_key(int key, const char*& p, Settings& s, Bindings& b, const std::string& program_folder,
              bool& dir_dropped) {
    int v = 0;
    int kept = kept_index(key);
    // A kept line's text replaces the stored one only if it is non-empty and within
    // kKeptLineLimit; otherwise the earlier value stays.
    if (kept >= 0) {
        std::string text = rest_of_line(p);
        if (!text.empty() && text.size() <= kKeptLineLimit) s.kept[kept] = text;
        return;
    }
    switch (key) {
        case KEY_VOLUME:
            // Volume is 0..200, and 0 is stored as 1.
            if (read_int(p, v) && v >= 0 && v <= 200) s.volume.value = v == 0 ? 1 : v;
            break;
        case KEY_VIEW:
            // Only the low two bits of the view number are kept.
            if (read_int(p, v)) s.view.value = v & 3;
            break;
        case KEY_FRAMESKIP:
            if (read_int(p, v)) {
                // Out of range gives 0. A non-zero frame skip also becomes the skip amount:
                // "frameskip 3" sets fskipamt to 3.
                s.frameskip.value = v >= 0 && v <= 9 ? v : 0;
                if (s.frameskip.value != 0) s.fskipamt = s.frameskip.value;
            }
            break;
        case KEY_FSKIPAMT:
            if (read_int(p, v) && v >= 1 && v <= 9) s.fskipamt = v;
            break;
        case KEY_LIGHTS:
            // Older files: both lights' mode and size. The companion files,
            // read afterwards, hold them now.
            if (read_int(p, v) && v >= 0 && v <= 2) s.disk_lights.value = s.tape_lights.value = v;
            // If the first number does not parse, `p` has not moved, so this read fails too.
            if (read_int(p, v) && v >= 5 && v <= 100) s.disk_light_size.value = s.tape_light_size.value = v;
            break;
        case KEY_FPS:
            if (read_int(p, v) && v >= 0 && v <= 2) s.fps.value = v;
            if (read_int(p, v) && v >= 5 && v <= 100) s.fps_size.value = v;
            break;
        case KEY_OSD: {
            OverridableSetting* modes[] = {&s.osd_underruns, &s.osd_size, &s.osd_overruns, &s.osd_speed};
            // Reads up to four numbers and stops at the first that does not parse. The second is a
            // size in 25..400; the others are 0..2.
            for (int i = 0; i < 4 && read_int(p, v); i++)
                if (i == 1 ? v >= 25 && v <= 400 : v >= 0 && v <= 2) modes[i]->value = v;
            break;
        }
        case KEY_WARP:
            if (read_int(p, v) && v >= 0 && v <= 2) s.warp.value = v;
            break;
        case KEY_PALETTE:
            // Only a parsed number changes the palette, and one out of range becomes 0; border and
            // run-ahead work the same way.
            if (read_int(p, v)) s.palette = v >= 0 && v <= 9 ? v : 0;
            break;
        case KEY_BORDER:
            if (read_int(p, v)) s.border = v >= 0 && v <= 2 ? v : 0;
            break;
        case KEY_FASTPPU:
            if (read_int(p, v)) s.fast_ppu.value = v != 0;
            break;
        case KEY_RUNAHEAD:
            if (read_int(p, v)) s.run_ahead.value = v >= 0 && v <= 3 ? v : 0;
            break;
        case KEY_SPEED:
            // A parsed speed outside 25..400 falls back to 100.
            if (read_int(p, v)) s.game_speed.value = v >= 25 && v <= 400 ? v : 100;
            break;
        case KEY_MENU_LIVE:
            read_int(p, v);  // read and not used
            break;
        case KEY_FOCUS_PAUSE:
            if (read_int(p, v)) s.focus_pause = v != 0;
            break;
        case KEY_QUIT_ASK:
            if (read_int(p, v)) s.quit_ask = v != 0;
            break;
        case KEY_TURBO:
            // `p` is still at the key, because read_bindings reads the key word itself; it returns
            // how many characters it used.
            p += read_bindings(p, b);
            break;
        case KEY_DIR: {
            std::string path = rest_of_line(p);
            if (path.size() > kDirLimit)
                std::printf("VeltoNES: the game-list folder in the settings is %zu characters long, at most %zu are "
                            "used; the list starts in the default folder\n",
                            path.size(), kDirLimit);
            // A path that is too long or unusable gives an empty dir, and the pick that follows it
            // is then ignored.
            s.dir = resolve_folder(path, program_folder);
            dir_dropped = s.dir.empty();
            if (dir_dropped) s.pick.clear();
            break;
        }
        case KEY_PICK: {
            std::string name = rest_of_line(p);
            if (!dir_dropped && !name.empty() && name.size() <= kPickLimit) s.pick = name;
            break;
        }
        default: break;
    }
}

// Writes one "key value" line.
void add_line(std::string& out, const char* key, int value) {
    out += key;
    out += ' ';
    out += std::to_string(value);
    out += '\n';
}

// An empty kept text writes no line at all.
void add_kept(std::string& out, const Settings& s, int key) {
    const std::string& text = s.kept[kept_index(key)];
    if (text.empty()) return;
    out += kKeyText[key];
    out += ' ';
    out += text;
    out += '\n';
}

// The settings file is at most this long; anything larger is not ours.
constexpr int64_t kSettingsFileLimit = 1 << 20;

// Set when the file exists but could not be read whole: the program runs on
// defaults and never writes over the file, which may hold the user's
// choices.
bool g_file_kept = false;

// The two companion files, each kept like the main file when it exists but
// cannot be read.
struct Companion {
    const char* suffix;
    const char* comment;
    OverridableSetting Settings::*mode;
    OverridableSetting Settings::*size;
    std::string kept;     // the path of the file found unreadable, or empty
    std::string written;  // the path and text last written: unchanged files are not written again
};
Companion g_companions[] = {
    {"-fds.cfg", "# VeltoNES - Famicom Disk System settings (only what the Disk System uses)", &Settings::disk_lights,
     &Settings::disk_light_size, "", ""},
    {"-tape.cfg", "# VeltoNES - Family BASIC Data Recorder settings (only what the tape uses)", &Settings::tape_lights,
     &Settings::tape_light_size, "", ""},
};

// A small settings file at `path` into `text`; an unreadable one is reported
// and marked kept, a missing one leaves `text` empty.
bool read_small_file(const std::string& path, std::string& text, bool& kept) {
    std::vector<uint8_t> bytes;
    std::string why;
    FileRead r = read_regular_file(path, bytes, kSettingsFileLimit, &why);
    kept = r == FileRead::unreadable || r == FileRead::too_large;
    if (r == FileRead::ok) {
        text.assign(bytes.begin(), bytes.end());
        return true;
    }
    if (kept) {
        if (r == FileRead::too_large) why = "larger than 1 MB, so not a settings file";
        std::printf("VeltoNES: cannot read the settings file %s (%s); running on defaults and leaving the file "
                    "as it is\n",
                    path.c_str(), why.c_str());
        log_error("settings", "settings file unreadable: running on defaults, the file is kept",
                  (path + ": " + why).c_str());
    }
    return false;
}

// Each read clears `written`, so the next write_companions writes both files again.
void read_companions(Settings& s) {
    for (Companion& c : g_companions) {
        std::string text;
        std::string path = companion_settings_path(settings_path(), c.suffix);
        bool kept = false;
        if (read_small_file(path, text, kept)) parse_light_settings(text.c_str(), s.*c.mode, s.*c.size);
        c.kept = kept ? path : "";
        c.written.clear();
    }
}

// A file found unreadable is never written. A file is skipped when its path and text equal the
// last successful write, and `written` changes only on success, so a failed write is tried again
// next time.
void write_companions(const Settings& s) {
    for (Companion& c : g_companions) {
        std::string path = companion_settings_path(settings_path(), c.suffix);
        if (path == c.kept) continue;
        std::string error;
        std::string text =
            format_light_settings(c.comment, setting_file_value(s.*c.mode), setting_file_value(s.*c.size));
        if (c.written == path + '\n' + text) continue;
        if (write_text_file_replacing(path, text, &error))
            c.written = path + '\n' + text;
        else
            std::printf("VeltoNES: could not write the settings file %s (%s); the previous file is kept\n",
                        path.c_str(), error.c_str());
    }
}

}  // namespace

// `saved` is taken only on the first override: value 50, override 80, override 90 leaves saved at
// 50 and value at 90.
void override_setting(OverridableSetting& s, int value) {
    if (!s.overridden) s.saved = s.value;
    s.overridden = true;
    s.value = value;
}

// A change made by the user clears any command-line override.
void change_setting(OverridableSetting& s, int value) {
    s.value = value;
    s.overridden = false;
}

// Defaults come from a default-constructed Settings, and every listed field goes through
// change_setting, so its override is cleared.
void reset_info_settings(Settings& s) {
    const Settings defaults;
    for (OverridableSetting Settings::*field :
         {&Settings::fps, &Settings::fps_size, &Settings::osd_underruns, &Settings::osd_size, &Settings::osd_overruns,
          &Settings::osd_speed, &Settings::disk_lights, &Settings::disk_light_size, &Settings::tape_lights,
          &Settings::tape_light_size})
        change_setting(s.*field, (defaults.*field).value);
}

// `which` indexes kRows, and the value must be in that row's range. On success the setting is
// changed and every settings file is written straight away.
bool set_info_setting(int which, int value) {
    struct Row {
        OverridableSetting Settings::*field;
        int lo, hi;
    };
    static const Row kRows[INFO_SETTING_COUNT] = {
        {&Settings::fps, 0, 2},         {&Settings::osd_underruns, 0, 2},  {&Settings::osd_overruns, 0, 2},
        {&Settings::osd_speed, 0, 2},   {&Settings::osd_size, 25, 400},    {&Settings::disk_lights, 0, 2},
        {&Settings::tape_lights, 0, 2}, {&Settings::disk_light_size, 5, 100}, {&Settings::tape_light_size, 5, 100},
    };
    if (which < 0 || which >= INFO_SETTING_COUNT) return false;
    const Row& row = kRows[which];
    if (value < row.lo || value > row.hi) return false;
    change_setting(program_settings().*row.field, value);
    write_settings();
    return true;
}

// Keys are looked for only at or after the last one found, so a key out of order is skipped as an
// unknown line. View and frame skip are accepted only after a volume line: a file that starts with
// "view 1" has that line skipped. Parsing stops after "pick" or at the end of the text.
void parse_settings(const char* text, Settings& s, Bindings& b, const std::string& program_folder) {
    if (!text) return;
    const char* p = text;
    int next = 0;
    bool volume_seen = false;
    bool dir_dropped = false;
    while (next < KEY_COUNT) {
        while (*p && is_space(*p)) p++;
        if (!*p) break;
        // The expected key, or a later one when earlier keys are missing.
        // View and frame skip belong to the volume line's unit.
        int found = -1;
        for (int k = next; k < KEY_COUNT && found < 0; k++) {
            if ((k == KEY_VIEW || k == KEY_FRAMESKIP) && !volume_seen) continue;
            if (key_at(p, k)) found = k;
        }
        if (found < 0) {
            // Nothing expected starts here (a foreign or damaged line, or the
            // rest of a line whose values did not parse): back in step at
            // the next line.
            skip_line(p);
            continue;
        }
        if (found == KEY_VOLUME) volume_seen = true;
        // The turbo key is not skipped here, because read_bindings reads it itself.
        if (found != KEY_TURBO) p += std::strlen(kKeyText[found]);
        read_key(found, p, s, b, program_folder, dir_dropped);
        next = found + 1;
    }
}

// Keys are written in KeyId order so that parse_settings reads them back. The fps and osd lines
// hold several numbers, "menu-live" is always 0, and dir and pick are written only when set.
std::string format_settings(const Settings& s, const Bindings& b, bool ports_swapped) {
    std::string out;
    add_line(out, "volume", setting_file_value(s.volume));
    add_line(out, "view", setting_file_value(s.view));
    add_line(out, "frameskip", setting_file_value(s.frameskip));
    add_line(out, "fskipamt", s.fskipamt);
    for (int key : {KEY_VIDEO, KEY_VIDEO2, KEY_CURVE4, KEY_CURVE, KEY_SLIDE}) add_kept(out, s, key);
    out += "fps " + std::to_string(setting_file_value(s.fps)) + " " + std::to_string(setting_file_value(s.fps_size)) +
           "\n";
    out += "osd " + std::to_string(setting_file_value(s.osd_underruns)) + " " +
           std::to_string(setting_file_value(s.osd_size)) + " " + std::to_string(setting_file_value(s.osd_overruns)) +
           " " + std::to_string(setting_file_value(s.osd_speed)) + "\n";
    add_line(out, "warp", setting_file_value(s.warp));
    add_line(out, "palette", s.palette);
    add_line(out, "border", s.border);
    add_line(out, "fastppu", setting_file_value(s.fast_ppu));
    add_line(out, "runahead", setting_file_value(s.run_ahead));
    add_line(out, "speed", setting_file_value(s.game_speed));
    add_line(out, "menu-live", 0);
    add_kept(out, s, KEY_DRIVE_SOUNDS);
    add_line(out, "focus-pause", s.focus_pause ? 1 : 0);
    add_line(out, "quit-ask", s.quit_ask ? 1 : 0);
    add_kept(out, s, KEY_BEZEL);
    out += write_bindings(b, ports_swapped);
    if (!s.dir.empty()) out += "dir " + s.dir + "\n";
    if (!s.pick.empty()) out += "pick " + s.pick + "\n";
    return out;
}

// A negative command-line value means the option was not given. The fullscreen and stretch flags
// change bits of the stored view. The general light size stands in for whichever drive's size was
// not given.
void settings_apply_command_line(const CommandLine& cl, Settings& s) {
    if (cl.volume >= 0) override_setting(s.volume, cl.volume);
    if (cl.fullscreen >= 0 || cl.stretch >= 0) {
        int view = s.view.value;
        if (cl.fullscreen >= 0) view = cl.fullscreen ? (view | kViewFullscreen) : (view & ~kViewFullscreen);
        if (cl.stretch >= 0) view = cl.stretch ? (view | kViewStretch) : (view & ~kViewStretch);
        override_setting(s.view, view);
    }
    if (cl.frameskip >= 0) override_setting(s.frameskip, cl.frameskip);
    if (cl.warp >= 0) override_setting(s.warp, cl.warp);
    if (cl.fast_ppu >= 0) override_setting(s.fast_ppu, cl.fast_ppu);
    if (cl.run_ahead >= 0) override_setting(s.run_ahead, cl.run_ahead);
    if (cl.game_speed >= 0) override_setting(s.game_speed, cl.game_speed);
    // On-screen info and lights.
    const std::pair<int, OverridableSetting*> info[] = {
        {cl.fps, &s.fps},
        {cl.fps_size, &s.fps_size},
        {cl.underruns, &s.osd_underruns},
        {cl.osd_size, &s.osd_size},
        {cl.overruns, &s.osd_overruns},
        {cl.speed, &s.osd_speed},
        {cl.disk_lights, &s.disk_lights},
        {cl.tape_lights, &s.tape_lights},
        {cl.disk_light_size >= 0 ? cl.disk_light_size : cl.light_size, &s.disk_light_size},
        {cl.tape_light_size >= 0 ? cl.tape_light_size : cl.light_size, &s.tape_light_size},
    };
    for (const auto& [value, setting] : info)
        if (value >= 0) override_setting(*setting, value);
}

// A ".cfg" ending, in any case, is replaced by the suffix: "veltones.CFG" with "-fds.cfg" gives
// "veltones-fds.cfg".
std::string companion_settings_path(const std::string& settings_file, const char* suffix) {
    std::string base = settings_file;
    size_t n = base.size();
    if (n >= 4 && strcasecmp(base.c_str() + n - 4, ".cfg") == 0) base.resize(n - 4);
    return base + suffix;
}

std::string format_light_settings(const char* comment, int mode, int size) {
    return std::string(comment) + "\nlights " + std::to_string(mode) + " " + std::to_string(size) + "\n";
}

// The first line is always skipped as the comment; 6 is the length of "lights".
void parse_light_settings(const char* text, OverridableSetting& mode, OverridableSetting& size) {
    const char* p = text;
    skip_line(p);  // the comment line
    while (*p && is_space(*p)) p++;
    if (!word_at(p, "lights")) return;
    p += 6;
    int v = 0;
    if (read_int(p, v) && v >= 0 && v <= 2) mode.value = v;
    if (read_int(p, v) && v >= 5 && v <= 100) size.value = v;
}

bool write_text_file_replacing(const std::string& path, const std::string& text, std::string* error) {
    return write_file_replacing(path, text.data(), text.size(), error, true);
}

// One instance for the program, created on first use.
Settings& program_settings() {
    static Settings settings;
    return settings;
}

namespace {

// The picture settings' five lines, in the kept places of "video" to "slide".
void read_video_keys(const Settings& s, const std::string& path) {
    // Assumes the five kept entries from KEPT_VIDEO onward are consecutive, one per line from
    // "video" to "slide".
    const char* lines[5];
    for (int i = 0; i < 5; i++) lines[i] = s.kept[KEPT_VIDEO + i].c_str();
    video_keys_read(lines, video_settings());
    VideoPresetState& presets = video_presets();
    // "bezel E C": the frame shown (default on) and the bezel chosen for
    // Custom settings (-1 none, else a ready-made preset's).
    presets.bezel_enabled = true;
    presets.custom_bezel = kBezelNone;
    int enabled = 1, custom = kBezelNone;
    // "0" turns the bezel off and keeps none chosen; a chosen bezel outside
    // kBezelNone..kReadyPresetCount-1 is ignored.
    int n = std::sscanf(s.kept[KEPT_BEZEL].c_str(), "%d %d", &enabled, &custom);
    if (n >= 1) presets.bezel_enabled = enabled != 0;
    if (n >= 2 && custom >= kBezelNone && custom < kReadyPresetCount) presets.custom_bezel = custom;
    // "My presets" live beside the settings file.
    size_t slash = path.rfind('/');
    // The presets file sits in the settings file's folder, or has a bare name when the path has no
    // slash.
    presets.presets_path = (slash == std::string::npos ? std::string() : path.substr(0, slash + 1)) +
                           "veltones-presets.cfg";
    user_presets_load();
}

// Writes into the copy being saved, not the live settings.
void write_video_keys(Settings& stored) {
    std::string lines[5];
    video_keys_write(video_settings_file_values(), lines);
    for (int i = 0; i < 5; i++) stored.kept[KEPT_VIDEO + i] = lines[i];
    // The bezel line is written once it was read or differs from the default.
    const VideoPresetState& presets = video_presets();
    // Once a bezel line exists it keeps being written, even after it returns to the default.
    if (!stored.kept[KEPT_BEZEL].empty() || !presets.bezel_enabled || presets.custom_bezel != kBezelNone)
        stored.kept[KEPT_BEZEL] =
            std::to_string(presets.bezel_enabled ? 1 : 0) + " " + std::to_string(presets.custom_bezel);
}

}  // namespace

// The modules get their values even when no file was read, and then they take them from the
// defaults. The result says whether the file was read, is missing, or exists but could not be
// read.
SettingsRead read_settings() {
    Settings& s = program_settings();
    const std::string& path = settings_path();
    std::string text;
    const bool read = read_small_file(path, text, g_file_kept);
    if (read) parse_settings(text.c_str(), s, input_settings().bindings, program_dir());
    palette_read_setting(s.palette);
    border_read_setting(s.border);
    read_video_keys(s, path);
    read_companions(s);
    drive_sound_read_setting(s.kept[KEPT_DRIVE_SOUNDS]);
    if (read) return SettingsRead::read;
    return g_file_kept ? SettingsRead::kept_unreadable : SettingsRead::missing;
}

std::string stored_folder(const std::string& folder, const std::string& program_folder) {
    // Splits a path into its non-empty parts between slashes.
    auto parts = [](const std::string& path) {
        std::vector<std::string> v;
        size_t i = 0;
        while (i < path.size()) {
            size_t j = path.find('/', i);
            if (j == std::string::npos) j = path.size();
            if (j > i) v.push_back(path.substr(i, j - i));
            i = j + 1;
        }
        return v;
    };
    // Relative paths, and any case without an absolute program folder, are stored as they are.
    // Paths under /mnt/network always stay absolute.
    if (folder.empty() || folder[0] != '/' || program_folder.empty() || program_folder[0] != '/') return folder;
    if (folder == "/mnt/network" || folder.rfind("/mnt/network/", 0) == 0) return folder;
    std::vector<std::string> a = parts(program_folder), b = parts(folder);
    size_t common = 0;
    while (common < a.size() && common < b.size() && a[common] == b[common]) common++;
    std::string out;
    // Program "/home/a/prog" and folder "/home/a/games/nes" share two parts, giving
    // "../games/nes"; the same folder gives ".".
    for (size_t k = common; k < a.size(); k++) out += "../";
    for (size_t k = common; k < b.size(); k++) out += b[k] + "/";
    if (out.empty()) return ".";
    out.pop_back();
    return out;
}

bool write_settings() {
    Settings& s = program_settings();
    // The companion and cheat files are written even when the main file is kept.
    write_companions(s);
    CheatEngine& cheats = cheat_engine();
    write_cheat_settings(cheats, cheat_settings_path(settings_path()));
    // An unreadable file stays as it was; that was said once at start-up.
    if (g_file_kept) return false;
    s.palette = palette_setting_value();
    s.border = border_setting_value();
    s.kept[KEPT_DRIVE_SOUNDS] = drive_sound_setting_text();
    const InputSettings& input = input_settings();
    std::string error;
    const std::string& path = settings_path();
    // The game-list folder is stored relative to the program's folder, so
    // that a program folder moved with its games keeps finding them.
    Settings stored = s;
    stored.dir = stored_folder(s.dir, program_dir());
    write_video_keys(stored);
    if (write_text_file_replacing(path, format_settings(stored, input.bindings, input.ports_swapped), &error))
        return true;
    std::printf("VeltoNES: could not write the settings file %s (%s); the previous file is kept\n", path.c_str(),
                error.c_str());
    return false;
}
