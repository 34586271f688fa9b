/*
 * Holds the program's one preset state and turns menu, command-line and file input into changes of
 * the eleven picture settings. field() maps a setting index to its member, so most code works by
 * index through video_setting_get/put/valid/next. Menu actions and preset_apply change the
 * settings, clear command-line overrides and raise the palette's re-filter and change flags
 * through changed(). Command-line values record the file's value in saved_values under
 * override_mask, and video_settings_file_values puts those back when writing. User presets are
 * parsed from and formatted to a text file of "preset" lines; every edit rewrites the whole file.
 */
#include "video/video_presets.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "cart/save_file.h"
#include "core/log_entries.h"
#include "video/palette.h"
#include "video/pipeline.h"

namespace {

// One row of texts for a ready-made preset; line2 is empty when the description fits on one line.
struct PresetText {
    const char* name;
    const char* word;
    const char* line1;
    const char* line2;
};

// Indexed by ready-preset id, in the same order as the settings table behind ready_preset.
constexpr PresetText kPresetText[kReadyPresetCount] = {
    {"Off", "off", "Everything off: sharp pixels exactly as the console makes them.", ""},
    {"Scanlines", "scanlines", "Sharp pixels with 50 % scanlines and a little extra brightness.", ""},
    {"CRT TV", "crt", "A home TV over composite video: NTSC signal colours, slot mask, scanlines,",
     "light glow, slightly curved glass and darker corners."},
    {"Commodore monitor", "commodore", "A Commodore 1084-style RGB monitor: crisp pixels, shadow mask, light",
     "scanlines and a soft horizontal blur."},
    {"Soft PAL TV", "pal", "A European TV: soft picture with strong PAL smear and glow, slot mask.", ""},
    {"Arcade monitor", "arcade", "An arcade RGB monitor: sharp pixels, dark scanlines, aperture grille, glow.", ""},
    {"Arcade cabinet", "cabinet", "Arcade monitor in a cabinet: strongly curved tube, strong glow, dark corners.",
     ""},
    {"Trinitron PVM", "pvm", "A professional Sony PVM: razor-sharp RGB, aperture grille, flat screen,",
     "clean scanlines - the collectors' favourite."},
    {"S-Video TV", "svideo", "A good TV over S-Video: NTSC colours without the fringes, slot mask.", ""},
    {"RF TV (antenna)", "rf", "A cheap TV on the antenna input: blurry RF signal, bleeding colours, curved",
     "glass and a strong glow."},
    {"Old portable TV", "portable", "A small 80s portable: RF picture, shadow mask, strong curve and smear,",
     "slow phosphors (frame blending)."},
    {"Shadow-mask CRT", "shadowmask", "Composite TV with a shadow mask (dot triads) instead of slots.", ""},
    {"Black & white TV", "bw", "A black and white set on the antenna: greyscale, curved, slow phosphor.", ""},
    {"Green monitor", "green", "A green-screen monochrome monitor (P1 phosphor) with glow and scanlines.", ""},
    {"Amber monitor", "amber", "An amber monochrome monitor (P3 phosphor) with glow and scanlines.", ""},
    {"Handheld LCD", "lcd", "A handheld LCD screen: pixel grid, and slow pixels that blend frames", "(no flicker)."},
    {"Teletext", "teletext", "The SAA5050 teletext chip's diagonal smoothing with light scanlines.", ""},
    {"Projector", "projector", "A big-screen projector: smooth, soft and glowing, lower contrast.", ""},
    {"Smooth HD", "hd", "Clean high-definition look: hq4x, nothing else.", ""},
    {"Painted", "painted", "Super xBR with a light glow: smooth shapes like a painting.", ""},
    {"Soft pixels", "soft", "2xSaI: pixel art with softly blended edges.", ""},
    {"Flicker-free", "flickerfree", "Sharp pixels with frame blending: no flickering sprites.", ""},
    {"Vivid", "vivid", "Sharp pixels with stronger contrast and brightness.", ""},
    {"Night mode", "night", "Dimmer and softer on the eyes for playing in the dark.", ""},
};

// Indexed like field(): 0 filter through 10 contrast.
constexpr const char* kSettingNames[kVideoSettingCount] = {
    "Filter", "Scanlines", "Screen mask", "Curvature", "Frame blending", "Smoothing",
    "Glow",   "Vignette",  "Colour look", "Brightness", "Contrast"};
// Indexed by the mask value 0-4; video_value_name checks the range before indexing.
constexpr const char* kMaskNames[5] = {"Off", "Aperture grille", "Slot mask", "Shadow mask", "LCD grid"};
constexpr const char* kOnOffNames[2] = {"Off", "On"};
constexpr const char* kLookNames[8] = {"Normal", "Greyscale", "Green monitor",
                                       "Amber monitor", "Sepia", "Paper-white monitor", "Warm colours",
                                       "Cool colours"};

// Number of values of each setting (brightness and contrast: 5-200).
constexpr int kCounts[kVideoSettingCount] = {21, 21, 5, 21, 2, 21, 21, 2, 8, 0, 0};
// The filters in the menu's order: the signal filters last.
constexpr int kFilterOrder[21] = {0, 1, 2, 3, 4, 5, 6, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 7, 8, 9};

// The only preset state; video_presets() hands out this object.
VideoPresetState g_presets;

// Builds the pointer table on each call; an index outside 0-10 falls back to the filter, so index
// 11 reads or writes s.filter.
int* field(VideoSettings& s, int index) {
    int* f[kVideoSettingCount] = {&s.filter,    &s.scanlines, &s.mask,        &s.curvature,
                                  &s.frame_blend, &s.smoothing, &s.glow,      &s.vignette,
                                  &s.colour_look, &s.brightness, &s.contrast};
    return f[index >= 0 && index < kVideoSettingCount ? index : 0];
}

// Compares only the eleven settings; bezel and name play no part in whether two presets match.
bool equal(const VideoSettings& a, const VideoSettings& b) {
    for (int i = 0; i < kVideoSettingCount; i++)
        if (video_setting_get(a, i) != video_setting_get(b, i)) return false;
    return true;
}

// After every change: re-filter, redraw, write the settings file.
void changed() {
    // Both flags are stored with release ordering, so a thread that loads them with acquire also
    // sees the settings written before.
    PaletteState& p = palette_state();
    p.refilter_pending.store(true, std::memory_order_release);
    p.settings_changed.store(true, std::memory_order_release);
}

// Callers pass 0-10; clearing the bit makes the settings file keep the current value instead of
// the saved command-line one.
void end_override(int index) { g_presets.override_mask &= ~(1u << index); }

// One whole decimal number of a presets line, followed by a blank.
bool read_number(const char*& p, int& out) {
    char* end = nullptr;
    // Reset so that ERANGE can only come from this strtol call.
    errno = 0;
    long v = std::strtol(p, &end, 10);
    // The number must be followed by a blank, so the bezel number needs a space or tab before the
    // name, and a line that ends after its numbers fails.
    if (end == p || errno == ERANGE || v < -1 || v > 1000 || (*end != ' ' && *end != '\t')) return false;
    out = static_cast<int>(v);
    // The pointer moves only on success, to just after the digits.
    p = end;
    return true;
}

// Parses one presets line; false when any field is invalid.
bool parse_preset_line(const char* line, UserPreset& out) {
    // Case-sensitive prefix; the "#" header line written by user_presets_format fails here and is
    // skipped.
    if (std::strncmp(line, "preset", 6) != 0) return false;
    const char* p = line + 6;
    // Eleven settings followed by the bezel number.
    int v[kVideoSettingCount + 1];
    for (int& n : v)
        if (!read_number(p, n)) return false;
    UserPreset u;
    for (int i = 0; i < kVideoSettingCount; i++) {
        // One invalid value, for example brightness 3, rejects the whole line.
        if (!video_setting_valid(i, v[i])) return false;
        video_setting_put(u.settings, i, v[i]);
    }
    // Bezel is -1 (none) or a ready-made id 0-23.
    if (v[kVideoSettingCount] < -1 || v[kVideoSettingCount] >= kReadyPresetCount) return false;
    u.bezel = v[kVideoSettingCount];
    while (*p == ' ' || *p == '\t') p++;
    int n = 0;
    // At most 24 characters are taken; the rest is dropped, and tabs and other non-printables
    // become '?'.
    for (; p[n] && n < kUserPresetNameLimit; n++) {
        char c = p[n];
        u.name[n] = c >= ' ' && c <= '~' ? c : '?';
    }
    while (n > 0 && u.name[n - 1] == ' ') n--;
    u.name[n] = 0;
    if (n == 0) return false;
    // out is written only when every field passed.
    out = u;
    return true;
}

// Trims only spaces, not tabs, then keeps up to 24 printable characters: "  Night  " gives
// "Night", and a tab inside becomes '?'.
std::string trimmed_name(const std::string& text) {
    size_t a = 0, b = text.size();
    while (a < b && text[a] == ' ') a++;
    while (b > a && text[b - 1] == ' ') b--;
    std::string name;
    for (size_t i = a; i < b && name.size() < static_cast<size_t>(kUserPresetNameLimit); i++)
        name += text[i] >= ' ' && text[i] <= '~' ? text[i] : '?';
    return name;
}

void set_name(UserPreset& u, const std::string& name) {
    // Zero-filling the 32-byte buffer and copying at most 24 bytes keeps the name terminated.
    std::memset(u.name, 0, sizeof u.name);
    std::memcpy(u.name, name.data(), name.size() < 24 ? name.size() : 24);
}

}  // namespace

VideoPresetState& video_presets() { return g_presets; }

// An unknown id gives an empty string, never null.
const char* preset_name(int id) { return id >= 0 && id < kReadyPresetCount ? kPresetText[id].name : ""; }
const char* preset_word(int id) { return id >= 0 && id < kReadyPresetCount ? kPresetText[id].word : ""; }
const char* preset_description(int id, int line) {
    if (id < 0 || id >= kReadyPresetCount) return "";
    // Any line other than 0 gives the second line.
    return line == 0 ? kPresetText[id].line1 : kPresetText[id].line2;
}

const char* video_setting_name(int setting) {
    return setting >= 0 && setting < kVideoSettingCount ? kSettingNames[setting] : "";
}

const char* video_value_name(int setting, int value) {
    switch (setting) {
        // Only mask (2), frame blending (4), vignette (7) and colour look (8) have value names;
        // any other setting or value gives null.
        case 2: return value >= 0 && value < 5 ? kMaskNames[value] : nullptr;
        case 4:
        case 7: return value >= 0 && value < 2 ? kOnOffNames[value] : nullptr;
        case 8: return value >= 0 && value < 8 ? kLookNames[value] : nullptr;
        default: return nullptr;
    }
}

// The const_cast only lets the shared lookup be used; the value is read, never written.
int video_setting_get(const VideoSettings& s, int index) { return *field(const_cast<VideoSettings&>(s), index); }
void video_setting_put(VideoSettings& s, int index, int value) { *field(s, index) = value; }

bool video_setting_valid(int index, int value) {
    // Brightness and contrast come first because their kCounts entries are 0; they allow 5-200.
    if (index == 9 || index == 10) return value >= 5 && value <= 200;
    if (index < 0 || index >= kVideoSettingCount) return false;
    // Other settings allow 0 to count-1: mask 4 is valid, mask 5 is not.
    return value >= 0 && value < kCounts[index];
}

int video_setting_next(int index, int value, int delta) {
    // Any positive delta is one step up, zero included, and any negative one step down.
    delta = delta < 0 ? -1 : 1;
    if (index == 9 || index == 10) {
        int v = value + 5 * delta;
        // Steps of 5 that wrap around: 200 + 5 gives 5, and 5 - 5 gives 200.
        return v < 5 ? 200 : v > 200 ? 5 : v;
    }
    // The filter moves through kFilterOrder and wraps: 6 sits at position 6 and goes up to 10,
    // while 9 sits last and goes up to 0; a value not in the table starts from position 0.
    if (index == 0) {
        int pos = 0;
        for (int i = 0; i < 21; i++)
            if (kFilterOrder[i] == value) pos = i;
        return kFilterOrder[(pos + delta + 21) % 21];
    }
    // These 0-20 levels stop at the ends instead of wrapping.
    if (index == 1 || index == 3 || index == 5 || index == 6) {
        int v = value + delta;
        return v < 0 ? 0 : v > 20 ? 20 : v;
    }
    int n = kCounts[index];
    // The remaining settings wrap; the double modulo keeps the result positive, so mask 0 stepped
    // down gives ((-1 % 5) + 5) % 5 = 4.
    return ((value + delta) % n + n) % n;
}

void video_setting_step(int index, int delta) {
    // Only this check keeps the guard loop and end_override's shift in range.
    if (index < 0 || index >= kVideoSettingCount) return;
    VideoSettings& s = video_settings();
    int old = video_setting_get(s, index);
    int v = video_setting_next(index, old, delta);
    // A value the setting does not allow is stepped over.
    for (int guard = 0; guard < 200 && !video_setting_valid(index, v); guard++) v = video_setting_next(index, v, delta);
    video_setting_put(s, index, v);
    // A menu change ends the command-line value, so the settings file keeps the new value.
    end_override(index);
    // forget_previous is called only when frame blending really changed.
    if (index == 4 && v != old) video_pipeline().forget_previous();
    video_settings_validate(s);
    changed();
}

void video_setting_set(int index, int value) {
    // Invalid input is ignored whole: nothing changes and no flag is raised.
    if (index < 0 || index >= kVideoSettingCount || !video_setting_valid(index, value)) return;
    VideoSettings& s = video_settings();
    video_setting_put(s, index, value);
    end_override(index);
    // Unlike stepping, this calls forget_previous for frame blending even when the value is
    // unchanged.
    if (index == 4) video_pipeline().forget_previous();
    changed();
}

// Numbers 0-23 are ready-made looks and 24 + i is user preset i; any other number returns with
// nothing changed.
void preset_apply(int combined) {
    VideoSettings& s = video_settings();
    if (combined >= 0 && combined < kReadyPresetCount) {
        // A ready-made look keeps the current custom_bezel and clears the user selection.
        s = ready_preset(combined);
        g_presets.selected_user_preset = -1;
    } else if (combined >= kReadyPresetCount && combined < kReadyPresetCount + g_presets.user_count) {
        const UserPreset& u = g_presets.user[combined - kReadyPresetCount];
        s = u.settings;
        g_presets.custom_bezel = u.bezel;
        g_presets.selected_user_preset = combined - kReadyPresetCount;
    } else {
        return;
    }
    // Every command-line value ends, so the file will keep the preset's values.
    g_presets.override_mask = 0;
    video_pipeline().forget_previous();
    changed();
}

void all_filters_off() {
    g_presets.override_mask = 0;
    // Ready preset 0 is the all-off look.
    preset_apply(0);
}

int preset_matching(const VideoSettings& s, const VideoPresetState& p) {
    int sel = p.selected_user_preset;
    // The selected user preset wins over an equal ready-made one: if user preset 2 is selected and
    // equals preset 1, the result is 26.
    if (sel >= 0 && sel < p.user_count && equal(p.user[sel].settings, s)) return kReadyPresetCount + sel;
    for (int i = 0; i < kReadyPresetCount; i++)
        if (equal(ready_preset(i), s)) return i;
    for (int i = 0; i < p.user_count; i++)
        if (equal(p.user[i].settings, s)) return kReadyPresetCount + i;
    // -1 means the settings match no preset.
    return -1;
}

int current_preset() { return preset_matching(video_settings(), g_presets); }

// Works on a copy so that a bad line changes nothing. The curvature is taken from "video", then
// "curve4", "curve" and "slide" in turn, each given line replacing the one before.
void video_keys_read(const char* const lines[5], VideoSettings& s) {
    VideoSettings v = s;
    auto given = [&](int i) { return lines[i] && lines[i][0]; };
    // Maps an old coarse level to the fine scale by position, e.g. scanlines level 2 gives 10; a
    // value past the table stays as it is and must pass the validity check below.
    auto coarse = [](int& value, std::initializer_list<int> table) {
        if (value >= 0 && value < static_cast<int>(table.size())) value = table.begin()[value];
    };
    int a[6];
    // All five numbers must be read or the whole line is ignored.
    if (given(0) && std::sscanf(lines[0], "%d %d %d %d %d", &a[0], &a[1], &a[2], &a[3], &a[4]) == 5) {
        coarse(a[1], {0, 5, 10, 15});
        coarse(a[3], {0, 2, 3});
        v.filter = a[0], v.scanlines = a[1], v.mask = a[2], v.curvature = a[3], v.frame_blend = a[4];
    }
    if (given(1) && std::sscanf(lines[1], "%d %d %d %d %d %d", &a[0], &a[1], &a[2], &a[3], &a[4], &a[5]) == 6) {
        coarse(a[0], {0, 5, 10});
        coarse(a[1], {0, 6, 12});
        v.smoothing = a[0], v.glow = a[1], v.vignette = a[2], v.colour_look = a[3], v.brightness = a[4],
        v.contrast = a[5];
    }
    if (given(2) && std::sscanf(lines[2], "%d", &a[0]) == 1) {
        // Curve4 levels 0-3 become curvature 0, 2, 4 and 7.
        coarse(a[0], {0, 2, 4, 7});
        v.curvature = a[0];
    }
    // The "curve" key held half steps: 4 becomes 8; values outside 0-10 go unchanged to the
    // validity check.
    if (given(3) && std::sscanf(lines[3], "%d", &a[0]) == 1) v.curvature = a[0] >= 0 && a[0] <= 10 ? 2 * a[0] : a[0];
    // The "slide" line holds fine values and is read last, so it has the final word on these four
    // settings.
    if (given(4) && std::sscanf(lines[4], "%d %d %d %d", &a[0], &a[1], &a[2], &a[3]) == 4)
        v.smoothing = a[0], v.glow = a[1], v.scanlines = a[2], v.curvature = a[3];
    // Each value is taken only when valid; an invalid one leaves the setting.
    for (int i = 0; i < kVideoSettingCount; i++) {
        int value = video_setting_get(v, i);
        if (video_setting_valid(i, value)) video_setting_put(s, i, value);
    }
}

// Writes fine values on the "slide" line and coarse levels on the older lines, so older readers
// still get a near look.
void video_keys_write(const VideoSettings& s, std::string lines[5]) {
    static constexpr int kCurve4[11] = {0, 1, 1, 2, 2, 2, 3, 3, 3, 3, 3};
    int c = s.curvature < 0 ? 0 : s.curvature;
    // Halves the curvature, rounding up: 8 gives i4 4, curve4 2, "curve" 4 and old curve 1; 14
    // gives i4 7, curve4 3 and old curve 2.
    int i4 = (c + 1) / 2;
    // Only curvature above 20 needs the clamp to 10.
    int curve4 = kCurve4[i4 > 10 ? 10 : i4];
    // 1-7 gives level 1, 8-12 level 2, above that level 3; 10 gives 2, which video_keys_read turns
    // back into 10.
    int scan = s.scanlines == 0 ? 0 : s.scanlines <= 7 ? 1 : s.scanlines <= 12 ? 2 : 3;
    static constexpr int kOldCurve[4] = {0, 1, 1, 2};
    int smooth = s.smoothing == 0 ? 0 : s.smoothing <= 7 ? 1 : 2;
    // Glow 1-9 gives 1 and higher gives 2; 6 and 12 read back exactly as 6 and 12.
    int glow = s.glow == 0 ? 0 : s.glow <= 9 ? 1 : 2;
    char buf[128];
    std::snprintf(buf, sizeof buf, "%d %d %d %d %d", s.filter, scan, s.mask, kOldCurve[curve4], s.frame_blend);
    lines[0] = buf;
    std::snprintf(buf, sizeof buf, "%d %d %d %d %d %d", smooth, glow, s.vignette, s.colour_look, s.brightness,
                  s.contrast);
    lines[1] = buf;
    lines[2] = std::to_string(curve4);
    lines[3] = std::to_string((c + 1) / 2);
    std::snprintf(buf, sizeof buf, "%d %d %d %d", s.smoothing, s.glow, s.scanlines, s.curvature);
    lines[4] = buf;
}

// Starts from the settings in force and puts back the value saved for each overridden setting, so
// values given on the command line for this run are not written out.
VideoSettings video_settings_file_values() {
    VideoSettings s = video_settings();
    for (int i = 0; i < kVideoSettingCount; i++)
        if (g_presets.override_mask & (1u << i)) video_setting_put(s, i, g_presets.saved_values[i]);
    return s;
}

void video_apply_command_line(const int given[kVideoSettingCount], int preset) {
    VideoSettings& s = video_settings();
    VideoSettings wanted = s;
    bool any[kVideoSettingCount] = {};
    // A ready-made preset counts as having given every setting.
    if (preset >= 0 && preset < kReadyPresetCount) {
        wanted = ready_preset(preset);
        for (bool& a : any) a = true;
    }
    for (int i = 0; i < kVideoSettingCount; i++)
        if (given[i] >= 0) {
            // Single values are put over the preset's values and are checked only by the
            // validation below.
            video_setting_put(wanted, i, given[i]);
            any[i] = true;
        }
    for (int i = 0; i < kVideoSettingCount; i++) {
        if (!any[i]) continue;
        // The file's value is saved only on the first override, so a later override cannot replace
        // it with a command-line value.
        if (!(g_presets.override_mask & (1u << i))) g_presets.saved_values[i] = video_setting_get(s, i);
        g_presets.override_mask |= 1u << i;
        video_setting_put(s, i, video_setting_get(wanted, i));
    }
    // An out-of-range given value takes the setting's default here.
    video_settings_validate(s);
}

// Replaces all user presets; invalid lines are skipped silently, lines after the sixteenth preset
// are not read, and the result is always true.
bool user_presets_parse(const char* text, VideoPresetState& p) {
    p.user_count = 0;
    const char* at = text;
    while (*at && p.user_count < kUserPresetLimit) {
        const char* end = std::strchr(at, '\n');
        size_t length = end ? static_cast<size_t>(end - at) : std::strlen(at);
        // Lines are read up to 512 characters; the rest of a longer line is dropped.
        char line[513];
        size_t n = length < 512 ? length : 512;
        std::memcpy(line, at, n);
        line[n] = 0;
        // Drops the carriage return of a CRLF line ending.
        if (n > 0 && line[n - 1] == '\r') line[n - 1] = 0;
        UserPreset u;
        if (parse_preset_line(line, u)) p.user[p.user_count++] = u;
        // With no newline, the loop stops at the terminating zero.
        at = end ? end + 1 : at + length;
    }
    return true;
}

// The "#" header line is rejected by the parser on reading; each preset line gives eleven values,
// bezel and name in the order parse_preset_line reads them.
std::string user_presets_format(const VideoPresetState& p) {
    std::string out = "# VeltoNES saved video presets: preset F S M C B SM GL VG CO BR CN BEZEL NAME\n";
    for (int i = 0; i < p.user_count; i++) {
        const UserPreset& u = p.user[i];
        out += "preset";
        for (int k = 0; k < kVideoSettingCount; k++) {
            out += ' ';
            out += std::to_string(video_setting_get(u.settings, k));
        }
        out += ' ';
        out += std::to_string(u.bezel);
        out += ' ';
        out += u.name;
        out += '\n';
    }
    return out;
}

void user_presets_load() {
    VideoPresetState& p = g_presets;
    // Cleared first, so no path, no file or a read error all leave zero user presets.
    p.user_count = 0;
    if (p.presets_path.empty()) return;
    std::vector<uint8_t> bytes;
    std::string why;
    // The read is limited to 1 MiB (1 << 20 bytes).
    FileRead r = read_regular_file(p.presets_path, bytes, 1 << 20, &why);
    // A missing file is normal and is not logged.
    if (r == FileRead::missing) return;
    if (r != FileRead::ok) {
        log_error("video", "the saved presets could not be read", (p.presets_path + ": " + why).c_str());
        return;
    }
    std::string text(bytes.begin(), bytes.end());
    user_presets_parse(text.c_str(), p);
    // The settings may be one of the user's looks (when no ready-made one).
    int match = preset_matching(video_settings(), p);
    // A ready-made match (below 24) or -1 leaves no user preset selected.
    p.selected_user_preset = match >= kReadyPresetCount ? match - kReadyPresetCount : -1;
}

bool user_presets_write() {
    const VideoPresetState& p = g_presets;
    if (p.presets_path.empty()) return false;
    std::string text = user_presets_format(p);
    std::string error;
    // The whole file is rewritten on every change; a failure is printed and also logged.
    if (write_file_replacing(p.presets_path, text.data(), text.size(), &error, true)) return true;
    std::printf("VeltoNES: the saved presets could not be written to %s (%s)\n", p.presets_path.c_str(),
                error.c_str());
    log_error("video", "the saved presets could not be written", (p.presets_path + ": " + error).c_str());
    return false;
}

bool user_preset_save_new() {
    VideoPresetState& p = g_presets;
    // At most 16 presets; the result tells only whether a slot was free, and a failed write is
    // logged by user_presets_write.
    if (p.user_count >= kUserPresetLimit) return false;
    UserPreset& u = p.user[p.user_count];
    u.settings = video_settings();
    u.bezel = p.custom_bezel;
    char name[32];
    // The default name numbers from 1: with 3 presets it is "My preset 4".
    std::snprintf(name, sizeof name, "My preset %d", p.user_count + 1);
    set_name(u, name);
    // The new preset becomes the selected one.
    p.selected_user_preset = p.user_count++;
    user_presets_write();
    return true;
}

void user_preset_save_over() {
    VideoPresetState& p = g_presets;
    int i = p.selected_user_preset;
    // Does nothing when no user preset is selected.
    if (i < 0 || i >= p.user_count) return;
    p.user[i].settings = video_settings();
    p.user[i].bezel = p.custom_bezel;
    user_presets_write();
}

bool user_preset_rename(const std::string& text) {
    VideoPresetState& p = g_presets;
    int i = p.selected_user_preset;
    std::string name = trimmed_name(text);
    // The name is trimmed first, so a name of only spaces is refused.
    if (i < 0 || i >= p.user_count || name.empty()) return false;
    set_name(p.user[i], name);
    user_presets_write();
    return true;
}

void user_preset_delete() {
    VideoPresetState& p = g_presets;
    int i = p.selected_user_preset;
    if (i < 0 || i >= p.user_count) return;
    // Later presets move down one place, keeping their order, and the freed last slot is reset.
    for (int k = i; k + 1 < p.user_count; k++) p.user[k] = p.user[k + 1];
    p.user[--p.user_count] = UserPreset{};
    p.selected_user_preset = -1;
    user_presets_write();
}
