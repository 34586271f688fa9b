/*
 * Turns the program's arguments into a CommandLine and runs the modes that finish without a
 * window. parse_arguments walks argv, finds each option in kOptions by its long name and then by
 * its short name, and calls the option's handler with the arguments that follow it. A handler
 * returns -1 to continue, or an exit status (0 done, 1 failed, 2 bad value) that stops parsing.
 * parse_command_line then applies the GPU, file, disk and cheat options in that order, and runs
 * test, nestest, cheat scan or info when one was asked for. apply_command_line_overrides is called
 * separately, once the settings are in place.
 */
#include "frontend/cmdline.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <memory>
#include <strings.h>

#include "cart/board_table.h"
#include "cart/loader.h"
#include "core/console.h"
#include "core/headless.h"
#include "fds/bios.h"
#include "fds/blank_disk.h"
#include "services/cheat_deep_search.h"
#include "services/cheats.h"
#include "frontend/log.h"
#include "frontend/paths.h"
#include "frontend/settings.h"
#include "input/accessories.h"
#include "video/gpu_choice.h"
#include "video/palette.h"
#include "video/video_presets.h"

// Printed as it stands by --version.
const char kVersionLine[] = "VeltoNES 1.1 - NES / Famicom / Famicom Disk System emulator\n";

namespace {

// ---- values ----

struct Word {
    // A word matched without regard to case, and the value it gives. Several words may share one
    // value as aliases.
    const char* word;
    int value;
};

template <size_t N>
bool find_word(const Word (&words)[N], const char* text, int& value) {
    // The first matching entry wins; strcasecmp lets "ON" match "on".
    for (const Word& w : words)
        if (strcasecmp(w.word, text) == 0) {
            value = w.value;
            return true;
        }
    return false;
}

// Prints to stdout and returns 2, a status of 0 or more, which makes parse_arguments stop and hand
// it back as the exit status.
int bad_value(const OptionSpec& row, const char* value) {
    std::printf("veltones: bad value '%s' for %s (try --help)\n", value, row.name);
    return 2;
}

// A strict whole number in [lo, hi] into `out`, or the bad-value exit.
int number_in(const OptionSpec& row, const char* text, long lo, long hi, int& out) {
    long v;
    if (!parse_strict_number(text, v) || v < lo || v > hi) return bad_value(row, text);
    out = static_cast<int>(v);
    // -1 is the "go on" result every handler uses; any value of 0 or more ends parsing.
    return -1;
}

int lenient_in(const OptionSpec& row, const char* text, long lo, long hi, int& out) {
    // atol gives no error: "50%" reads as 50 and "abc" as 0. Text that fails is caught only by the
    // range, so "abc" for a light size (0 < 5) is refused.
    long v = parse_lenient_number(text);
    if (v < lo || v > hi) return bad_value(row, text);
    out = static_cast<int>(v);
    return -1;
}

// A file or folder name: shorter than 4096 bytes, the longest path the
// system takes. A longer one is refused rather than cut to another name.
constexpr size_t kPathLimit = 4096;
int path_in(const OptionSpec& row, const char* text, std::string& out) {
    // The limit counts bytes without the terminator: 4095 bytes pass, 4096 are refused.
    if (std::strlen(text) >= kPathLimit) return bad_value(row, text);
    out = text;
    return -1;
}

template <size_t N>
int word_in(const OptionSpec& row, const Word (&words)[N], const char* text, int& out) {
    int v;
    if (!find_word(words, text, v)) return bad_value(row, text);
    out = v;
    return -1;
}

// A decimal number with an optional fraction, nothing after it.
bool parse_decimal(const char* text, double& value) {
    // The first character must be a digit or '.', so a sign or leading space, which strtod would
    // accept, is refused. Negative values therefore never reach the callers.
    if (!*text || !(std::isdigit(static_cast<unsigned char>(*text)) || *text == '.')) return false;
    char* end = nullptr;
    errno = 0;
    value = std::strtod(text, &end);
    // The whole text must be used, and overflow (ERANGE) or a non-finite result fails.
    return errno == 0 && end && *end == 0 && std::isfinite(value);
}

constexpr Word kOnOff[] = {{"off", 0}, {"on", 1}};
constexpr Word kWarp[] = {{"off", 0}, {"on", 1}, {"auto", 2}};
// "window" and "screen" are the same choice (2).
constexpr Word kLights[] = {{"off", 0}, {"title", 1}, {"window", 2}, {"screen", 2}};
constexpr Word kShowMode[] = {{"off", 0}, {"screen", 1}, {"title", 2}};
constexpr Word kFilters[] = {
    {"sharp", 0},      {"nearest", 0},     {"smooth", 1},      {"sharp-smooth", 2}, {"scale2x", 3},
    {"epx", 3},        {"advmame2x", 3},   {"scale3x", 4},     {"advmame3x", 4},    {"scale4x", 5},
    {"advmame4x", 5},  {"eagle", 6},       {"ntsc", 7},        {"svideo", 8},       {"rf", 9},
    {"saa5050", 10},   {"2xsai", 11},      {"super2xsai", 12}, {"supereagle", 13},  {"hq2x", 14},
    {"hq3x", 15},      {"hq4x", 16},       {"2xbr", 17},       {"xbr", 17},         {"3xbr", 18},
    {"4xbr", 19},      {"superxbr", 20},
};
constexpr Word kPresets[] = {
    {"off", 0},         {"scanlines", 1},   {"crt", 2},     {"commodore", 3}, {"pal", 4},    {"arcade", 5},
    {"cabinet", 6},     {"pvm", 7},         {"svideo", 8},  {"rf", 9},        {"portable", 10}, {"shadowmask", 11},
    {"bw", 12},         {"green", 13},      {"amber", 14},  {"lcd", 15},      {"teletext", 16}, {"projector", 17},
    {"hd", 18},         {"painted", 19},    {"soft", 20},   {"flickerfree", 21}, {"vivid", 22}, {"night", 23},
};
constexpr Word kScanlineWords[] = {{"off", 0},    {"light", 5}, {"medium", 10}, {"strong", 15},
                                   {"dark", 15},  {"25", 5},    {"50", 10},     {"75", 15}};
constexpr Word kCurveWords[] = {{"off", 0},     {"low", 4},     {"medium", 8}, {"high", 14},
                                {"slight", 8},  {"strong", 14}, {"on", 8}};
constexpr Word kGlowWords[] = {{"off", 0}, {"light", 6}, {"strong", 12}};
constexpr Word kSmoothingWords[] = {{"off", 0}, {"soft", 5}, {"strong", 10}};
constexpr Word kMasks[] = {{"off", 0}, {"grille", 1}, {"slot", 2}, {"shadow", 3}, {"lcd", 4}};
constexpr Word kColours[] = {{"normal", 0}, {"greyscale", 1}, {"grayscale", 1}, {"grey", 1},
                             {"gray", 1},   {"green", 2},     {"amber", 3},     {"sepia", 4},
                             {"white", 5},  {"paperwhite", 5}, {"warm", 6},     {"cool", 7}};
constexpr Word kMenuPages[] = {{"tree", 0},     {"load", 1},   {"disk", 2},    {"accessories", 3},
                               {"controls", 4}, {"filters", 5}, {"states", 6}, {"rewind", 7},
                               {"display", 8},  {"sound", 9},  {"system", 10}, {"cheats", 11}};
// Both h_machine and h_region write cl.region, so whichever of --machine or --region comes last
// wins. nes, famicom and ntsc all give 0.
constexpr Word kMachines[] = {{"auto", -1}, {"nes", 0}, {"famicom", 0}, {"ntsc", 0}, {"pal", 1}, {"dendy", 2}};
constexpr Word kRegions[] = {{"auto", -1}, {"ntsc", 0}, {"pal", 1}, {"dendy", 2}};

// Accessory words: 0 is the automatic choice, k + 1 the device with id k.
constexpr Word kAccessories[] = {
    {"auto", 0},       {"pad", 1},         {"zapper", 2},    {"fourscore", 3},   {"hori", 4},
    {"arkanoid", 5},   {"arkanoid-fc", 6}, {"powerpad", 7},  {"trainer", 8},     {"keyboard", 9},
    {"hypershot", 10}, {"oekakids", 11},   {"boxing", 12},   {"pachinko", 13},   {"partytap", 14},
    {"mahjong", 15},   {"bandai-gun", 16}, {"turbofile", 17}, {"horitrack", 18}, {"3d", 19},
    {"advantage", 20}, {"powerglove", 21}, {"rob", 22},      {"laserscope", 23},
};

// Percent in steps of 5: value x 0.2 + 0.5, truncated.
int percent_steps(const OptionSpec& row, const char* text, const Word* words, size_t n, int& out) {
    // Words are tried before numbers, so "off" works where parse_decimal would refuse it.
    for (size_t i = 0; i < n; i++)
        if (strcasecmp(words[i].word, text) == 0) {
            out = words[i].value;
            return -1;
        }
    double v;
    // 100.005 lets 100 pass with rounding slack; 100 gives 100 x 0.2 + 0.5 = 20.5, stored as 20.
    if (!parse_decimal(text, v) || v > 100.005) return bad_value(row, text);
    // Example: "37" gives 7.4 + 0.5 = 7.9, truncated to 7.
    out = static_cast<int>(v * 0.2 + 0.5);
    return -1;
}

// ---- handlers ----

using Args = char**;

int h_help(CommandLine&, const OptionSpec&, Args) {
    std::fputs(kUsageText, stdout);
    return 0;
}
int h_version(CommandLine&, const OptionSpec&, Args) {
    std::fputs(kVersionLine, stdout);
    return 0;
}
int h_list_mappers(CommandLine&, const OptionSpec&, Args) {
    size_t count = 0;
    const BoardEntry* table = board_table(&count);
    // Marks each mapper number that has an init function; numbers of 4096 and above are skipped,
    // and a mapper listed twice is counted once.
    bool built[4096] = {};
    int n = 0;
    for (size_t i = 0; i < count; i++)
        if (table[i].init && table[i].mapper < 4096 && !built[table[i].mapper]) {
            built[table[i].mapper] = true;
            n++;
        }
    std::printf("Supported mappers (%d):\n", n);
    int column = 0;
    for (int m = 0; m < 4096; m++) {
        if (!built[m]) continue;
        // Four-digit numbers fill their column: a space keeps them apart.
        std::printf(column ? " %4d" : "%4d", m);
        // Sixteen numbers to a row. The newline after the loop ends the last row, and it gives an
        // empty line when the count is a multiple of 16.
        if (++column == 16) {
            std::putchar('\n');
            column = 0;
        }
    }
    std::putchar('\n');
    return 0;
}
int h_info(CommandLine& cl, const OptionSpec& s, Args a) {
    int r = path_in(s, a[0], cl.info_path);
    if (r < 0) cl.info = true;
    return r;
}
// The comma expression stores the field, then yields -1 so parsing goes on.
int h_fullscreen(CommandLine& cl, const OptionSpec&, Args) { return cl.fullscreen = 1, -1; }
int h_window(CommandLine& cl, const OptionSpec&, Args) { return cl.fullscreen = 0, -1; }
int h_stretch(CommandLine& cl, const OptionSpec&, Args) { return cl.stretch = 1, -1; }
int h_aspect(CommandLine& cl, const OptionSpec&, Args) { return cl.stretch = 0, -1; }
int h_frameskip(CommandLine& cl, const OptionSpec& s, Args a) { return number_in(s, a[0], 0, 9, cl.frameskip); }
int h_volume(CommandLine& cl, const OptionSpec& s, Args a) { return number_in(s, a[0], 1, 200, cl.volume); }
int h_warp(CommandLine& cl, const OptionSpec& s, Args a) { return word_in(s, kWarp, a[0], cl.warp); }
int h_lights(CommandLine& cl, const OptionSpec& s, Args a) {
    int v;
    int r = word_in(s, kLights, a[0], v);
    // --lights sets both disk and tape; a later --disk-lights or --tape-lights changes just one of
    // them.
    if (r < 0) cl.disk_lights = cl.tape_lights = v;
    return r;
}
int h_light_size(CommandLine& cl, const OptionSpec& s, Args a) { return lenient_in(s, a[0], 5, 100, cl.light_size); }
int h_disk_lights(CommandLine& cl, const OptionSpec& s, Args a) { return word_in(s, kLights, a[0], cl.disk_lights); }
int h_tape_lights(CommandLine& cl, const OptionSpec& s, Args a) { return word_in(s, kLights, a[0], cl.tape_lights); }
int h_disk_light_size(CommandLine& cl, const OptionSpec& s, Args a) {
    return lenient_in(s, a[0], 5, 100, cl.disk_light_size);
}
int h_tape_light_size(CommandLine& cl, const OptionSpec& s, Args a) {
    return lenient_in(s, a[0], 5, 100, cl.tape_light_size);
}
// Writes the file at once and ends parsing with 0 on success or 1 on failure, so options after it
// are not read.
int h_make_blank_disk(CommandLine&, const OptionSpec&, Args a) {
    std::string why;
    if (write_blank_disk(a[0], &why)) {
        std::printf("VeltoNES: wrote a blank two-sided disk to %s\n", a[0]);
        return 0;
    }
    std::printf("VeltoNES: could not write %s (%s)\n", a[0], why.c_str());
    return 1;
}
int h_no_menu_grow(CommandLine& cl, const OptionSpec&, Args) { return cl.no_menu_grow = true, -1; }
int h_fps(CommandLine& cl, const OptionSpec& s, Args a) { return word_in(s, kShowMode, a[0], cl.fps); }
int h_fps_size(CommandLine& cl, const OptionSpec& s, Args a) { return lenient_in(s, a[0], 5, 100, cl.fps_size); }
int h_underruns(CommandLine& cl, const OptionSpec& s, Args a) { return word_in(s, kShowMode, a[0], cl.underruns); }
int h_overruns(CommandLine& cl, const OptionSpec& s, Args a) { return word_in(s, kShowMode, a[0], cl.overruns); }
int h_speed(CommandLine& cl, const OptionSpec& s, Args a) { return word_in(s, kShowMode, a[0], cl.speed); }
int h_osd_size(CommandLine& cl, const OptionSpec& s, Args a) { return lenient_in(s, a[0], 25, 400, cl.osd_size); }
// 0 is below --volume's minimum of 1, so this is the only way to get silence. Between --mute and
// --volume, the one given last wins.
int h_mute(CommandLine& cl, const OptionSpec&, Args) { return cl.volume = 0, -1; }
int h_gpu(CommandLine& cl, const OptionSpec& s, Args a) { return word_in(s, kOnOff, a[0], cl.gpu); }
int h_filter(CommandLine& cl, const OptionSpec& s, Args a) { return word_in(s, kFilters, a[0], cl.filter); }
int h_scanlines(CommandLine& cl, const OptionSpec& s, Args a) {
    return percent_steps(s, a[0], kScanlineWords, std::size(kScanlineWords), cl.scanlines);
}
int h_mask(CommandLine& cl, const OptionSpec& s, Args a) { return word_in(s, kMasks, a[0], cl.mask); }
int h_curve(CommandLine& cl, const OptionSpec& s, Args a) {
    return percent_steps(s, a[0], kCurveWords, std::size(kCurveWords), cl.curve);
}
int h_blend(CommandLine& cl, const OptionSpec& s, Args a) { return word_in(s, kOnOff, a[0], cl.blend); }
int h_preset(CommandLine& cl, const OptionSpec& s, Args a) { return word_in(s, kPresets, a[0], cl.preset); }
int h_smoothing(CommandLine& cl, const OptionSpec& s, Args a) {
    // Words first; otherwise a number from 0 to 2 scaled by 10, e.g. "1.25" gives 12.5 + 0.5 = 13.
    if (find_word(kSmoothingWords, a[0], cl.smoothing)) return -1;
    double v;
    if (!parse_decimal(a[0], v) || v > 2.0005) return bad_value(s, a[0]);
    cl.smoothing = static_cast<int>(v * 10 + 0.5);
    return -1;
}
int h_glow(CommandLine& cl, const OptionSpec& s, Args a) {
    return percent_steps(s, a[0], kGlowWords, std::size(kGlowWords), cl.glow);
}
int h_vignette(CommandLine& cl, const OptionSpec& s, Args a) { return word_in(s, kOnOff, a[0], cl.vignette); }
int h_colour(CommandLine& cl, const OptionSpec& s, Args a) { return word_in(s, kColours, a[0], cl.colour); }
int h_brightness(CommandLine& cl, const OptionSpec& s, Args a) { return number_in(s, a[0], 5, 200, cl.brightness); }
int h_contrast(CommandLine& cl, const OptionSpec& s, Args a) { return number_in(s, a[0], 5, 200, cl.contrast); }
int h_palette(CommandLine& cl, const OptionSpec& s, Args a) {
    // A palette name is tried first, then an index from 0 to kPaletteCount - 1.
    int i = palette_from_word(a[0]);
    if (i >= 0) return cl.palette = i, -1;
    return number_in(s, a[0], 0, kPaletteCount - 1, cl.palette);
}
int h_border(CommandLine& cl, const OptionSpec& s, Args a) {
    int m = border_from_word(a[0]);
    if (m < 0) return bad_value(s, a[0]);
    return cl.border = m, -1;
}
int h_fast_ppu(CommandLine& cl, const OptionSpec&, Args) { return cl.fast_ppu = 1, -1; }
int h_exact_ppu(CommandLine& cl, const OptionSpec&, Args) { return cl.fast_ppu = 0, -1; }
int h_run_ahead(CommandLine& cl, const OptionSpec& s, Args a) { return number_in(s, a[0], 0, 3, cl.run_ahead); }
int h_game_speed(CommandLine& cl, const OptionSpec& s, Args a) { return number_in(s, a[0], 25, 400, cl.game_speed); }
int h_dir(CommandLine& cl, const OptionSpec& s, Args a) { return path_in(s, a[0], cl.dir); }
int h_random(CommandLine& cl, const OptionSpec&, Args) { return cl.random = true, -1; }
int h_menu(CommandLine& cl, const OptionSpec&, Args) { return cl.menu = true, -1; }
int h_menu_page(CommandLine& cl, const OptionSpec& s, Args a) {
    int r = word_in(s, kMenuPages, a[0], cl.menu_page);
    if (r < 0) cl.menu = true;
    return r;
}
int h_cheat_scan(CommandLine& cl, const OptionSpec& s, Args a) {
    int r = path_in(s, a[0], cl.cheat_scan_folder);
    if (r < 0) cl.cheat_scan = true;
    return r;
}
int h_cheat(CommandLine& cl, const OptionSpec&, Args a) { return cl.cheats.emplace_back(a[0]), -1; }
int h_cheats(CommandLine& cl, const OptionSpec& s, Args a) { return word_in(s, kOnOff, a[0], cl.cheats_enabled); }
int h_cheat_minutes(CommandLine& cl, const OptionSpec& s, Args a) {
    return number_in(s, a[0], 1, 10, cl.cheat_minutes);
}
int h_state(CommandLine& cl, const OptionSpec& s, Args a) { return number_in(s, a[0], 0, 10, cl.load_state); }
int h_state_slot(CommandLine& cl, const OptionSpec& s, Args a) { return number_in(s, a[0], 0, 10, cl.state_slot); }
int h_machine(CommandLine& cl, const OptionSpec& s, Args a) { return word_in(s, kMachines, a[0], cl.region); }
int h_vsync(CommandLine& cl, const OptionSpec& s, Args a) { return word_in(s, kOnOff, a[0], cl.vsync); }
int h_dump_frame(CommandLine& cl, const OptionSpec& s, Args a) { return path_in(s, a[0], cl.dump_frame); }
int h_log(CommandLine& cl, const OptionSpec& s, Args a) { return path_in(s, a[0], cl.log); }
int h_region(CommandLine& cl, const OptionSpec& s, Args a) { return word_in(s, kRegions, a[0], cl.region); }
int h_ram_fill(CommandLine& cl, const OptionSpec& s, Args a) { return number_in(s, a[0], 0, 255, cl.ram_fill); }
int h_no_rewind(CommandLine& cl, const OptionSpec&, Args) { return cl.no_rewind = true, -1; }
int h_swap_pads(CommandLine& cl, const OptionSpec&, Args) { return cl.swap_pads = true, -1; }
int h_accessory(CommandLine& cl, const OptionSpec& s, Args a) { return word_in(s, kAccessories, a[0], cl.accessory); }
int h_side(CommandLine& cl, const OptionSpec& s, Args a) {
    int n;
    int r = number_in(s, a[0], 1, 16, n);
    // Given from 1 and stored from 0: "--side 2" stores 1.
    if (r < 0) cl.side = n - 1;
    return r;
}
int h_bios(CommandLine& cl, const OptionSpec& s, Args a) { return path_in(s, a[0], cl.bios); }
int h_config(CommandLine& cl, const OptionSpec& s, Args a) { return path_in(s, a[0], cl.config); }
int h_save_dir(CommandLine& cl, const OptionSpec& s, Args a) { return path_in(s, a[0], cl.save_dir); }
int h_test(CommandLine& cl, const OptionSpec& s, Args a) {
    int frames;
    // a[1] is the frame count and a[0] the path. The count is checked first, so a bad count is
    // reported with its own text, and nothing in cl changes unless both pass.
    int r = number_in(s, a[1], 0, INT_MAX, frames);
    if (r < 0) r = path_in(s, a[0], cl.test_path);
    if (r >= 0) return r;
    cl.test = true;
    cl.test_frames = frames;
    return -1;
}
int h_nestest(CommandLine& cl, const OptionSpec& s, Args a) {
    int r = path_in(s, a[0], cl.nestest_path);
    if (r < 0) cl.nestest = true;
    return r;
}
// These set environment variables that other code reads; --autostart-a sets "2" where --autostart
// sets "1".
int h_autostart(CommandLine&, const OptionSpec&, Args) { return setenv("VELTO_AUTOSTART", "1", 1), -1; }
int h_autostart_a(CommandLine&, const OptionSpec&, Args) { return setenv("VELTO_AUTOSTART", "2", 1), -1; }
int h_audio_dump(CommandLine&, const OptionSpec& s, Args a) {
    // The same limit as path_in, since the value is a file name.
    if (std::strlen(a[0]) >= kPathLimit) return bad_value(s, a[0]);
    return setenv("VELTO_AUDIO_DUMP", a[0], 1), -1;
}
int h_trace_frame(CommandLine&, const OptionSpec&, Args a) { return setenv("VELTO_TRACE_FRAME", a[0], 1), -1; }
int h_jam_trace(CommandLine&, const OptionSpec&, Args) { return setenv("VELTO_JAMTRACE", "1", 1), -1; }

// Each row holds the long name, the short name (or null), how many following arguments it takes,
// and its handler. --colour/--color and --state/--load-state share handlers.
const OptionSpec kOptions[] = {
    {"--help", "-h", 0, h_help},
    {"--version", "-V", 0, h_version},
    {"--list-mappers", nullptr, 0, h_list_mappers},
    {"--info", "-i", 1, h_info},
    {"--fullscreen", "-f", 0, h_fullscreen},
    {"--window", "-w", 0, h_window},
    {"--stretch", nullptr, 0, h_stretch},
    {"--aspect", nullptr, 0, h_aspect},
    {"--frameskip", nullptr, 1, h_frameskip},
    {"--volume", nullptr, 1, h_volume},
    {"--warp", nullptr, 1, h_warp},
    {"--lights", nullptr, 1, h_lights},
    {"--light-size", nullptr, 1, h_light_size},
    {"--disk-lights", nullptr, 1, h_disk_lights},
    {"--tape-lights", nullptr, 1, h_tape_lights},
    {"--disk-light-size", nullptr, 1, h_disk_light_size},
    {"--tape-light-size", nullptr, 1, h_tape_light_size},
    {"--make-blank-disk", nullptr, 1, h_make_blank_disk},
    {"--no-menu-grow", nullptr, 0, h_no_menu_grow},
    {"--fps", nullptr, 1, h_fps},
    {"--fps-size", nullptr, 1, h_fps_size},
    {"--underruns", nullptr, 1, h_underruns},
    {"--overruns", nullptr, 1, h_overruns},
    {"--speed", nullptr, 1, h_speed},
    {"--osd-size", nullptr, 1, h_osd_size},
    {"--mute", "-m", 0, h_mute},
    {"--gpu", nullptr, 1, h_gpu},
    {"--filter", nullptr, 1, h_filter},
    {"--scanlines", nullptr, 1, h_scanlines},
    {"--mask", nullptr, 1, h_mask},
    {"--curve", nullptr, 1, h_curve},
    {"--blend", nullptr, 1, h_blend},
    {"--preset", nullptr, 1, h_preset},
    {"--smoothing", nullptr, 1, h_smoothing},
    {"--glow", nullptr, 1, h_glow},
    {"--vignette", nullptr, 1, h_vignette},
    {"--colour", nullptr, 1, h_colour},
    {"--color", nullptr, 1, h_colour},
    {"--brightness", nullptr, 1, h_brightness},
    {"--contrast", nullptr, 1, h_contrast},
    {"--palette", nullptr, 1, h_palette},
    {"--border", nullptr, 1, h_border},
    {"--fast-ppu", nullptr, 0, h_fast_ppu},
    {"--exact-ppu", nullptr, 0, h_exact_ppu},
    {"--run-ahead", nullptr, 1, h_run_ahead},
    {"--game-speed", nullptr, 1, h_game_speed},
    {"--dir", "-d", 1, h_dir},
    {"--random", "-r", 0, h_random},
    {"--menu", nullptr, 0, h_menu},
    {"--menu-page", nullptr, 1, h_menu_page},
    {"--cheat-scan", nullptr, 1, h_cheat_scan},
    {"--cheat", nullptr, 1, h_cheat},
    {"--cheats", nullptr, 1, h_cheats},
    {"--cheat-minutes", nullptr, 1, h_cheat_minutes},
    {"--state", "-s", 1, h_state},
    {"--load-state", nullptr, 1, h_state},
    {"--state-slot", nullptr, 1, h_state_slot},
    {"--machine", nullptr, 1, h_machine},
    {"--vsync", nullptr, 1, h_vsync},
    {"--dump-frame", nullptr, 1, h_dump_frame},
    {"--log", nullptr, 1, h_log},
    {"--region", nullptr, 1, h_region},
    {"--ram-fill", nullptr, 1, h_ram_fill},
    {"--no-rewind", nullptr, 0, h_no_rewind},
    {"--swap-pads", nullptr, 0, h_swap_pads},
    {"--accessory", nullptr, 1, h_accessory},
    {"--side", nullptr, 1, h_side},
    {"--bios", nullptr, 1, h_bios},
    {"--config", "-c", 1, h_config},
    {"--save-dir", nullptr, 1, h_save_dir},
    {"--test", nullptr, 2, h_test},
    {"--nestest", nullptr, 1, h_nestest},
    {"--autostart", nullptr, 0, h_autostart},
    {"--autostart-a", nullptr, 0, h_autostart_a},
    {"--audio-dump", nullptr, 1, h_audio_dump},
    {"--trace-frame", nullptr, 1, h_trace_frame},
    {"--jam-trace", nullptr, 0, h_jam_trace},
};

const OptionSpec* find_option(const char* arg) {
    // Long names are searched over the whole table before any short name.
    for (const OptionSpec& o : kOptions)
        if (std::strcmp(arg, o.name) == 0) return &o;
    for (const OptionSpec& o : kOptions)
        if (o.short_name && std::strcmp(arg, o.short_name) == 0) return &o;
    return nullptr;
}

bool ends_with(const char* text, const char* tail) {
    size_t n = std::strlen(text), m = std::strlen(tail);
    return n >= m && std::strcmp(text + n - m, tail) == 0;
}

HeadlessOptions headless_options(const CommandLine& cl) {
    HeadlessOptions o;
    // A region below -1 means none was given, and the headless default stays; -1 (auto) is passed
    // on.
    if (cl.region >= -1) o.region = cl.region;
    o.ram_fill = cl.ram_fill;
    o.palette = cl.palette;
    o.fast_ppu = cl.fast_ppu;
    // Negative run-ahead or game speed means not given and keeps the default.
    if (cl.run_ahead >= 0) o.run_ahead = cl.run_ahead;
    if (cl.game_speed >= 0) o.game_speed = cl.game_speed;
    o.accessory = cl.accessory;
    return o;
}

// The file places asked for on the command line, in force before a mode runs.
// A save folder that cannot be made or written to ends the program here
// (status 2), before anything is played that could not be saved.
int apply_file_options(const CommandLine& cl) {
    if (!cl.log.empty()) log_set_path(cl.log);
    // The log describes the game played in the window: a mode that only
    // looks at a game or tests one leaves it alone, unless --log names a
    // file for the mode's own lines.
    else if (cl.test || cl.nestest || cl.cheat_scan || cl.info)
        log_set_off();
    if (!cl.config.empty()) set_settings_path(cl.config);
    std::string why;
    if (!cl.save_dir.empty() && !set_save_dir(cl.save_dir, &why)) {
        std::printf("veltones: cannot use '%s' as the save folder: %s (try --help)\n", cl.save_dir.c_str(),
                    why.c_str());
        return 2;
    }
    return -1;
}

int run_info(const CommandLine& cl) {
    auto console = std::make_unique<Console>();
    console_init(*console);
    std::unique_ptr<Cartridge> game;
    LoadSettings settings;
    if (cl.region >= -1) settings.region = cl.region;
    settings.ram_fill = cl.ram_fill;
    // A failed load and a load with no cartridge are both reported, with status 1.
    if (!load_game(*console, game, cl.info_path, settings) || !game) {
        std::printf("veltones: '%s' could not be loaded\n", cl.info_path.c_str());
        return 1;
    }
    std::printf("CRC32 %08X (PRG+CHR, or the disk data)\n", game->game_crc);
    // The accessory is looked up from the game's own path when it has one, else from the path
    // given.
    std::printf("accessory: %s\n", accessory_name(accessory_for_name(game->game_path.empty() ? cl.info_path : game->game_path)));
    return 0;
}

}  // namespace

const OptionSpec* option_table(size_t* count) {
    // The count is optional; pass null to get just the table.
    if (count) *count = std::size(kOptions);
    return kOptions;
}

bool parse_strict_number(const char* text, long& value) {
    // Leading whitespace is refused because strtol would skip it. Base 0 accepts "0x" hex and
    // leading-0 octal, so "010" reads as 8.
    if (!text || !*text || std::isspace(static_cast<unsigned char>(*text))) return false;
    char* end = nullptr;
    errno = 0;
    long v = std::strtol(text, &end, 0);
    // Refuses overflow (ERANGE), text with no digits, and anything after the number.
    if (errno != 0 || end == text || *end != 0) return false;
    value = v;
    return true;
}

// No error checks: text with no number reads as 0.
long parse_lenient_number(const char* text) { return std::atol(text); }

int parse_arguments(int argc, char** argv, CommandLine& cl) {
    // After "--", every argument is a game file, even one that starts with '-'.
    bool files_only = false;
    for (int i = 1; i < argc; i++) {
        char* arg = argv[i];
        if (!files_only && std::strcmp(arg, "--") == 0) {
            files_only = true;
            continue;
        }
        // A lone "-" or any text not starting with '-' is the game path; a later path replaces an
        // earlier one.
        if (files_only || arg[0] != '-' || arg[1] == 0) {
            if (std::strlen(arg) >= kPathLimit) {
                std::printf("veltones: bad value '%s' for the game file (try --help)\n", arg);
                return 2;
            }
            cl.game_path = arg;
            continue;
        }
        const OptionSpec* row = find_option(arg);
        if (!row) {
            std::printf("veltones: unknown option '%s' (try --help)\n", arg);
            return 2;
        }
        // Checked before the handler runs, so handlers can read a[0] (and a[1] for --test) without
        // bounds checks.
        if (argc - 1 - i < row->arguments) {
            std::printf("veltones: option '%s' needs %d argument(s) (try --help)\n", arg, row->arguments);
            return 2;
        }
        int status = row->handler(cl, *row, argv + i + 1);
        // For example, --help returns 0 at once and the options after it are never read.
        if (status >= 0) return status;
        i += row->arguments;
        // --test takes an optional third argument when it ends in ".ppm", as in "--test game.nes
        // 600 out.ppm".
        if (row->handler == h_test && i + 1 < argc && ends_with(argv[i + 1], ".ppm")) {
            status = path_in(*row, argv[i + 1], cl.test_picture);
            if (status >= 0) return status;
            i++;
        }
    }
    return -1;
}

int run_command_line_modes(CommandLine& cl) {
    // -1 when no such mode was asked for, so the caller goes on to open the window.
    if (!(cl.test || cl.nestest || cl.cheat_scan || cl.info)) return -1;
    if (cl.test) {
        apply_picture_options(cl);
        // --dump-frame takes priority over the .ppm given after --test.
        const std::string& picture = !cl.dump_frame.empty() ? cl.dump_frame : cl.test_picture;
        return run_headless_test(cl.test_path, cl.test_frames, picture, headless_options(cl));
    }
    if (cl.nestest) return run_nestest(cl.nestest_path, headless_options(cl));
    if (cl.cheat_scan) return cheat_scan(cl.cheat_scan_folder, cl.region);
    // When several modes are asked for, only one runs, in the order test, nestest, cheat scan,
    // info.
    return run_info(cl);
}

int parse_command_line(int argc, char** argv, CommandLine& cl) {
    int status = parse_arguments(argc, argv, cl);
    if (status >= 0) return status;
    // Applied only when --gpu was given (a negative value means not given).
    if (cl.gpu >= 0) gpu_set_allowed(cl.gpu != 0);
    // The program's file places hold from here on: before the settings file
    // is read and before a test mode writes saves or log entries.
    status = apply_file_options(cl);
    if (status >= 0) return status;
    // The BIOS path and start side are always written, even when their options were not given.
    disk_options().bios_path = cl.bios;
    disk_options().start_side = cl.side;
    CheatEngine& cheats = cheat_engine();
    cheats_take_command_line(cheats, cl.cheats, cl.cheats_enabled, cl.cheat_minutes);
    // The command-line cheats are handed over before the cheat settings file is read.
    read_cheat_settings(cheats, cheat_settings_path(settings_path()));
    return run_command_line_modes(cl);
}

void apply_picture_options(const CommandLine& cl) {
    const int given[kVideoSettingCount] = {cl.filter, cl.scanlines, cl.mask,   cl.curve,      cl.blend,     cl.smoothing,
                                           cl.glow,   cl.vignette,  cl.colour, cl.brightness, cl.contrast};
    video_apply_command_line(given, cl.preset);
}

void apply_command_line_overrides(CommandLine& cl) {
    settings_apply_command_line(cl, program_settings());
    apply_picture_options(cl);
    // A negative palette or border means not given, and the current one is kept.
    if (cl.palette >= 0) palette_apply_override(cl.palette);
    if (cl.border >= 0) border_apply_override(cl.border);
    if (!cl.dir.empty()) {
        // With a null buffer, realpath allocates the result with malloc, hence std::free. A folder
        // that cannot be resolved is reported and dropped; the program does not stop.
        char* full = realpath(cl.dir.c_str(), nullptr);
        if (!full) {
            std::printf("veltones: cannot open folder '%s'\n", cl.dir.c_str());
            cl.dir.clear();
        } else {
            cl.dir = full;
            std::free(full);
        }
    }
}
