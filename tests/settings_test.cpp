// The settings file: defaults and key order, tolerant positional reading,
// range checks, kept lines of keys this build does not use, the bindings
// block, the command line's one-run choices and the checked replacing write.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>
#include <string>

#include "frontend/options.h"
#include "frontend/paths.h"
#include "frontend/settings.h"
#include "input/bindings.h"
#include "services/cheats.h"
#include "video/palette.h"
#include "video/video_presets.h"

namespace {

// The exact text format_settings writes for default Settings and Bindings: one line per key in
// this order, then the binding block after turbo6 as four rows of sixteen values, each value
// followed by a space.
const char kDefaultFile[] =
    "volume 100\n"
    "view 0\n"
    "frameskip 0\n"
    "fskipamt 1\n"
    "fps 0 50\n"
    "osd 2 100 0 0\n"
    "warp 2\n"
    "palette 0\n"
    "border 0\n"
    "fastppu 0\n"
    "runahead 0\n"
    "speed 100\n"
    "menu-live 0\n"
    "focus-pause 0\n"
    "quit-ask 1\n"
    "turbo6 2\n"
    "82 81 80 79 27 29 229 40 22 4 -1 -1 -1 16 -1 -1 \n"
    "11 12 13 14 1 0 4 6 3 2 9 8 10 -1 -1 -1 \n"
    "-1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 \n"
    "11 12 13 14 1 0 4 6 3 2 9 8 10 -1 -1 -1 \n";

// Each parse starts from default Settings and default bindings, so keys absent from the text keep
// their defaults.
struct Parsed {
    Settings s;
    Bindings b = default_bindings();
};

// The default program folder does not exist, so a relative dir line can only resolve when a test
// passes a real folder.
Parsed parse(const std::string& text, const std::string& program_folder = "/nonexistent/") {
    Parsed p;
    parse_settings(text.c_str(), p.s, p.b, program_folder);
    return p;
}

std::string format(const Parsed& p) { return format_settings(p.s, p.b, false); }

// The default file with one line replaced.
std::string default_with(const std::string& key, const std::string& line) {
    // Replaces the first line that starts with the key and a space, newline included. For example,
    // default_with("palette", "palette 4\n") swaps out "palette 0\n". The key must be present in
    // the default file.
    std::string text = kDefaultFile;
    size_t at = text.find(key + " ");
    size_t end = text.find('\n', at);
    return text.replace(at, end + 1 - at, line);
}

std::string read_file(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

void write_file(const std::string& path, const std::string& text) {
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f << text;
}

struct TempDir {
    std::string path;
    TempDir() {
        // mkdtemp fills in XXXXXX and creates a new folder for each test. A trailing slash is
        // added so file names can be appended directly.
        char name[] = "/tmp/velto_settings_XXXXXX";
        path = mkdtemp(name);
        path += '/';
    }
    ~TempDir() {
        std::string cmd = "rm -rf '" + path + "'";
        // A failed removal is reported as a test failure.
        EXPECT_EQ(std::system(cmd.c_str()), 0);
    }
};

// The program's settings, bindings and settings path, restored after a test.
// A file as the program writes it: the picture settings' lines (here the
// defaults) come from the video module, after "fskipamt".
std::string as_written(std::string text) {
    // 11 is the length of "fskipamt 1\n", so the picture lines go right after that line.
    size_t at = text.find("fskipamt 1\n") + 11;
    return text.insert(at, "video 0 0 0 0 0\nvideo2 0 0 0 0 100 100\ncurve4 0\ncurve 0\nslide 0 0 0 0\n");
}

// Saves the program-wide settings, input settings and settings path when created, and puts them
// back when the test ends. Tests that change these globals therefore leave later tests their
// values. The palette module is reset rather than restored.
struct ProgramSettingsGuard {
    Settings settings = program_settings();
    InputSettings input = input_settings();
    std::string path = settings_path();
    ~ProgramSettingsGuard() {
        program_settings() = settings;
        input_settings() = input;
        set_settings_path(path);
        palette_reset_all();
    }
};

}  // namespace

TEST(SettingsFile, DefaultsAreWrittenInKeyOrder) {
    // Parsed{} holds the built-in defaults, so this pins the exact written text, line order
    // included.
    EXPECT_EQ(format(Parsed{}), kDefaultFile);
    // Read back, the defaults give the same file.
    EXPECT_EQ(format(parse(kDefaultFile)), kDefaultFile);
    // An empty file reads as all defaults.
    EXPECT_EQ(format(parse("")), kDefaultFile);
}

TEST(SettingsFile, OnlyQuitAskReadsAsDefaultsButThat) {
    Parsed p = parse("quit-ask 0\n");
    EXPECT_FALSE(p.s.quit_ask);
    // Writing back changes only that one line from the default file.
    EXPECT_EQ(format(p), default_with("quit-ask", "quit-ask 0\n"));
    // White space before a key is skipped.
    EXPECT_FALSE(parse("\n\n   \tquit-ask 0").s.quit_ask);
}

TEST(SettingsFile, EveryValueAcrossItsRange) {
    // The table shows the rule for each key. Some out-of-range values fall back to the default,
    // such as volume 201 and speed 20. Others map to another allowed value: volume 0 to 1, view 6
    // to 2, view -1 to 3, fastppu 5 to 1. A bad or missing second value of fps or osd takes its
    // own default alone, and menu-live is written as 0 even when read as 1.
    const struct {
        const char* line;
        const char* key;
        const char* written;  // the line as written back
    } cases[] = {
        {"volume 0", "volume", "volume 1"},           {"volume 1", "volume", "volume 1"},
        {"volume 200", "volume", "volume 200"},       {"volume 201", "volume", "volume 100"},
        {"volume -5", "volume", "volume 100"},        {"volume 7x", "volume", "volume 100"},
        {"view 3", "view", "view 3"},                 {"view 6", "view", "view 2"},
        {"view -1", "view", "view 3"},                {"frameskip 9", "frameskip", "frameskip 9"},
        {"frameskip 10", "frameskip", "frameskip 0"}, {"fskipamt 9", "fskipamt", "fskipamt 9"},
        {"fskipamt 0", "fskipamt", "fskipamt 1"},     {"fskipamt 10", "fskipamt", "fskipamt 1"},
        {"warp 0", "warp", "warp 0"},                 {"warp 3", "warp", "warp 2"},
        {"palette 9", "palette", "palette 9"},        {"palette 10", "palette", "palette 0"},
        {"border 2", "border", "border 2"},           {"border 3", "border", "border 0"},
        {"fastppu 5", "fastppu", "fastppu 1"},        {"fastppu 0", "fastppu", "fastppu 0"},
        {"runahead 3", "runahead", "runahead 3"},     {"runahead 4", "runahead", "runahead 0"},
        {"speed 25", "speed", "speed 25"},            {"speed 400", "speed", "speed 400"},
        {"speed 20", "speed", "speed 100"},           {"speed 401", "speed", "speed 100"},
        {"menu-live 1", "menu-live", "menu-live 0"},  {"focus-pause 2", "focus-pause", "focus-pause 1"},
        {"quit-ask 0", "quit-ask", "quit-ask 0"},     {"quit-ask 99999999999", "quit-ask", "quit-ask 1"},
        {"fps 2 100", "fps", "fps 2 100"},            {"fps 3 4", "fps", "fps 0 50"},
        {"fps 1 5", "fps", "fps 1 5"},                {"fps 1", "fps", "fps 1 50"},
        {"osd 0 25 2 1", "osd", "osd 0 25 2 1"},      {"osd 3 401 3 3", "osd", "osd 2 100 0 0"},
        {"osd 1 400", "osd", "osd 1 400 0 0"},        {"osd 2 24 1 2", "osd", "osd 2 100 1 2"},
    };
    // Each case replaces one line of the default file, parses it, writes it back, and expects only
    // that line to change, to its written form.
    for (const auto& c : cases) {
        std::string line = std::string(c.line) + "\n";
        std::string key = c.key;
        std::string written = std::string(c.written) + "\n";
        EXPECT_EQ(format(parse(default_with(key, line))), default_with(key, written)) << c.line;
    }
}

TEST(SettingsFile, NonZeroFrameSkipAlsoBecomesTheAmount) {
    // A nonzero frameskip also sets fskipamt unless a later fskipamt line gives its own. frameskip
    // 0 leaves fskipamt at its default of 1.
    Parsed p = parse("volume 100\nview 0\nframeskip 4\n");
    EXPECT_EQ(p.s.frameskip.value, 4);
    EXPECT_EQ(p.s.fskipamt, 4);
    p = parse("volume 100\nview 0\nframeskip 4\nfskipamt 6\n");
    EXPECT_EQ(p.s.fskipamt, 6);
    p = parse("volume 100\nview 0\nframeskip 0\n");
    EXPECT_EQ(p.s.fskipamt, 1);
}

TEST(SettingsFile, ViewAndFrameSkipNeedTheVolumeLine) {
    // There is no volume line first, so view 3 and frameskip 2 are not taken and both stay 0.
    Parsed p = parse("view 3\nframeskip 2\nwarp 0\n");
    EXPECT_EQ(p.s.view.value, 0);
    EXPECT_EQ(p.s.frameskip.value, 0);
    EXPECT_EQ(p.s.warp.value, 0);  // later keys are still read
    p = parse("volume 55\nview 3\nframeskip 2\n");
    EXPECT_EQ(p.s.volume.value, 55);
    EXPECT_EQ(p.s.view.value, 3);
    EXPECT_EQ(p.s.frameskip.value, 2);
    p = parse("volume 55\nframeskip 2\n");  // view missing inside the unit
    EXPECT_EQ(p.s.view.value, 0);
    EXPECT_EQ(p.s.frameskip.value, 2);
}

TEST(SettingsFile, PositionalReadingSkipsWhatItCannotPlace) {
    // Keys out of order: a key before the current place is not read again.
    Parsed p = parse("speed 200\nvolume 50\nquit-ask 0\n");
    // speed is read. volume, which comes after speed in the key order, is skipped as out of place,
    // while quit-ask, later than speed, is still read.
    EXPECT_EQ(p.s.game_speed.value, 200);
    EXPECT_EQ(p.s.volume.value, 100);
    EXPECT_FALSE(p.s.quit_ask);
    // Unknown lines, prefixes of keys, extra values and values that do not
    // parse: the reader gets back in step at the next line.
    p = parse(
        "# a comment\n"
        "volume 80 90 100\n"
        "volumes 3\n"
        "view\n"
        "frameskip abc\n"
        "warpx 1\n"
        "warp 1\n"
        "palette\n"
        "3\n"
        "turbo 4\n"
        "runahead 2\n"
        "garbage garbage\n"
        "focus-pause 1\n");
    // volume keeps its first value of 80. view without a value, frameskip abc, and the volumes,
    // warpx and turbo lines change nothing, while palette takes the 3 on the following line.
    EXPECT_EQ(p.s.volume.value, 80);
    EXPECT_EQ(p.s.view.value, 0);
    EXPECT_EQ(p.s.frameskip.value, 0);
    EXPECT_EQ(p.s.warp.value, 1);
    EXPECT_EQ(p.s.palette, 3);  // a value on the next line is still the key's
    EXPECT_EQ(p.s.run_ahead.value, 2);
    EXPECT_TRUE(p.s.focus_pause);
    // The stray turbo line is no binding block, so the bindings stay at their defaults.
    EXPECT_EQ(write_bindings(p.b, false), write_bindings(default_bindings(), false));
}

TEST(SettingsFile, OlderTurbo4FileIsUpgraded) {
    std::string text =
        "volume 90\nview 1\nframeskip 0\nwarp 2\nquit-ask 1\n"
        "turbo4 3\n";
    // 56 numbers: 14 actions per row, row r action a = 30 + 14 * r + a.
    for (int r = 0; r < 4; r++) {
        for (int a = 0; a < 14; a++) text += std::to_string(30 + 14 * r + a) + " ";
        text += "\n";
    }
    // Lines before turbo4 are read as in any other file.
    Parsed p = parse(text);
    EXPECT_EQ(p.s.volume.value, 90);
    EXPECT_EQ(p.s.view.value, 1);
    EXPECT_EQ(p.b.turbo_divisor, 3);
    const Bindings def = default_bindings();
    for (int a = 0; a < kActionCount; a++) {
        // Only the first 14 actions come from the file; the rest keep their defaults.
        bool read = a < 14;
        EXPECT_EQ(p.b.key[0][a], read ? 30 + a : def.key[0][a]) << a;
        EXPECT_EQ(p.b.pad[0][a], def.pad[0][a]) << a;  // 44 and up are no controller buttons
        // key[0] takes row 0 and key[1] takes row 2, since 58 = 30 + 14 * 2.
        EXPECT_EQ(p.b.key[1][a], read ? 58 + a : def.key[1][a]) << a;
    }
    // Written back as turbo6 with all sixteen actions per row.
    std::string out = format(p);
    // The written row 0 is the 14 values read, followed by the default -1 of the two actions the
    // older form lacked.
    EXPECT_NE(out.find("turbo6 3\n30 31 32 33 34 35 36 37 38 39 40 41 42 43 -1 -1 \n"), std::string::npos) << out;
    EXPECT_EQ(out.find("turbo4"), std::string::npos);
    // The upgraded text reads and writes back unchanged.
    EXPECT_EQ(format(parse(out)), out);
}

TEST(SettingsFile, BadBindingValuesKeepTheirDefaults) {
    std::string text = "quit-ask 0\nturbo6 9\n";
    // 64 values fill the four rows of sixteen, but turbo 9 is outside the accepted 1 to 5, so none
    // are taken. quit-ask, before the block, is still read.
    for (int i = 0; i < 64; i++) text += "1 ";
    Parsed p = parse(text);  // turbo 9: the whole block is refused
    EXPECT_EQ(write_bindings(p.b, false), write_bindings(default_bindings(), false));
    EXPECT_FALSE(p.s.quit_ask);

    // In row 0, 600 and -7 are refused and keep their defaults of 82 and 81, while 5 is taken, so
    // each value is checked on its own.
    text = "turbo6 1\n600 -7 5 ";
    for (int i = 3; i < 16; i++) text += "1 ";
    // Row 1 gives two values: 99 is refused and 3 is taken.
    text += "\n99 3\n";
    p = parse(text);
    EXPECT_EQ(p.b.turbo_divisor, 1);
    EXPECT_EQ(p.b.key[0][0], 82);
    EXPECT_EQ(p.b.key[0][1], 81);
    EXPECT_EQ(p.b.key[0][2], 5);
    EXPECT_EQ(p.b.pad[0][0], 11);  // 99 is no controller button
    EXPECT_EQ(p.b.pad[0][1], 3);
}

// Keys of features being finished elsewhere (picture effects, drive sounds,
// bezels): kept as read and written back in their places until those
// features read them; their value checks are to be added here then.
const char* const kKeysPendingUntilMerge[] = {"video", "video2", "curve4", "curve", "slide", "drive-sounds", "bezel"};

TEST(SettingsFile, KeysPendingUntilMergeAreKeptAsRead) {
    for (const char* key : kKeysPendingUntilMerge) {
        // Values no setting would accept, a negative among them, are kept exactly as read.
        const std::string line = std::string(key) + " 7 -3 12\n";
        const std::string text = "volume 100\n" + line;
        EXPECT_NE(format(parse(text)).find("\n" + line), std::string::npos) << key;
    }
}

TEST(SettingsFile, LinesOfOtherFeaturesAreKeptInTheirPlaces) {
    const std::string text =
        "volume 100\nview 0\nframeskip 0\nfskipamt 1\n"
        "video 3 1 0 50\nvideo2 1 2\ncurve4 20 0\ncurve 0\nslide 1\n"
        "lights 2 40\n"
        "fps 1 50\nosd 2 100 0 0\n"
        "warp 2\npalette 0\nborder 0\nfastppu 0\nrunahead 0\nspeed 100\nmenu-live 0\n"
        "drive-sounds 1 0\n"
        "focus-pause 0\nquit-ask 1\n"
        "bezel 1 -1\r\n";
    // The kept lines come back where they were read, and the lights line is dropped. The bezel
    // line's CRLF ending is written as LF, and the bindings follow as defaults.
    std::string out = format(parse(text));
    const std::string expect = std::string(
                                   "volume 100\nview 0\nframeskip 0\nfskipamt 1\n"
                                   "video 3 1 0 50\nvideo2 1 2\ncurve4 20 0\ncurve 0\nslide 1\n"
                                   "fps 1 50\nosd 2 100 0 0\n"
                                   "warp 2\npalette 0\nborder 0\nfastppu 0\nrunahead 0\nspeed 100\nmenu-live 0\n"
                                   "drive-sounds 1 0\n"
                                   "focus-pause 0\nquit-ask 1\n"
                                   "bezel 1 -1\n") +
                               std::string(kDefaultFile).substr(std::string(kDefaultFile).find("turbo6"));
    EXPECT_EQ(out, expect);
    // "lights" is only read from older files, never written: it gives both
    // lights' mode and size, which the companion files now keep.
    EXPECT_EQ(out.find("lights"), std::string::npos);
    Parsed older = parse(text);
    // One lights line sets both the disk and tape modes and both sizes.
    EXPECT_EQ(older.s.disk_lights.value, 2);
    EXPECT_EQ(older.s.tape_lights.value, 2);
    EXPECT_EQ(older.s.disk_light_size.value, 40);
    EXPECT_EQ(older.s.tape_light_size.value, 40);
    EXPECT_EQ(older.s.fps.value, 1);
    // A kept line longer than any real one is dropped.
    std::string longer = "volume 100\nvideo " + std::string(kKeptLineLimit + 1, '1') + "\nwarp 0\n";
    Parsed p = parse(longer);
    EXPECT_TRUE(p.s.kept[KEPT_VIDEO].empty());
    EXPECT_EQ(p.s.warp.value, 0);
}

TEST(SettingsFile, GameListFolderMustExist) {
    TempDir t;
    ASSERT_EQ(mkdir((t.path + "games").c_str(), 0755), 0);
    Parsed p = parse("dir " + t.path + "games\npick Some Game (E).nes\n");
    // The folder is stored in the form realpath resolves, so it is compared with realpath's own
    // result.
    char* real = realpath((t.path + "games").c_str(), nullptr);
    ASSERT_NE(real, nullptr);
    EXPECT_EQ(p.s.dir, real);
    EXPECT_EQ(p.s.pick, "Some Game (E).nes");
    std::string out = format(p);
    EXPECT_NE(out.find(std::string("dir ") + real + "\npick Some Game (E).nes\n"), std::string::npos);
    // Relative to the program folder.
    p = parse("dir games\npick x.nes\n", t.path);
    EXPECT_EQ(p.s.dir, real);
    std::free(real);
    // A folder that is not there is dropped, and the pick with it.
    p = parse("dir " + t.path + "missing\npick x.nes\n");
    EXPECT_TRUE(p.s.dir.empty());
    EXPECT_TRUE(p.s.pick.empty());
    // With dir and pick dropped, the written file is just the default one.
    EXPECT_EQ(format(p), kDefaultFile);
    // A file is not a folder.
    write_file(t.path + "plain", "x");
    // A dir naming a plain file is dropped like a missing one.
    EXPECT_TRUE(parse("dir " + t.path + "plain\n").s.dir.empty());
    // Too long a pick is not taken.
    EXPECT_TRUE(parse("pick " + std::string(kPickLimit + 1, 'a') + "\n").s.pick.empty());
    EXPECT_EQ(parse("pick " + std::string(kPickLimit, 'a') + "\n").s.pick.size(), kPickLimit);
}

TEST(SettingsFile, RandomDamageNeverGivesAValueOutOfRange) {
    // A fixed seed makes every run try the same 2000 random files, so a failure can be repeated.
    std::mt19937 rng(1234);
    // The pieces mix keys, values inside and just outside the ranges, a value past the int range,
    // stray text, a kept-line key and white space.
    const std::string pieces[] = {"volume ", "view ", "frameskip ", "fskipamt ", "warp ", "palette ", "border ",
                                  "fastppu ", "runahead ", "speed ", "focus-pause ", "quit-ask ", "turbo6 ",
                                  "turbo4 ", "-1 ", "0 ", "1 ", "3 ", "9 ", "25 ", "200 ", "511 ", "512 ",
                                  "-99999 ", "x", "\n", "\n", " ", "\t", "2147483648 ", "video 1"};
    for (int round = 0; round < 2000; round++) {
        std::string text;
        int n = static_cast<int>(rng() % 60);
        // Each file takes 0 to 59 pieces, each drawn with equal odds.
        for (int i = 0; i < n; i++) text += pieces[rng() % (sizeof pieces / sizeof pieces[0])];
        Parsed p = parse(text);
        const Settings& s = p.s;
        ASSERT_TRUE(s.volume.value >= 1 && s.volume.value <= 200) << text;
        ASSERT_TRUE(s.view.value >= 0 && s.view.value <= 3) << text;
        ASSERT_TRUE(s.frameskip.value >= 0 && s.frameskip.value <= 9) << text;
        ASSERT_TRUE(s.fskipamt >= 1 && s.fskipamt <= 9) << text;
        ASSERT_TRUE(s.warp.value >= 0 && s.warp.value <= 2) << text;
        ASSERT_TRUE(s.palette >= 0 && s.palette <= 9) << text;
        ASSERT_TRUE(s.border >= 0 && s.border <= 2) << text;
        ASSERT_TRUE(s.run_ahead.value >= 0 && s.run_ahead.value <= 3) << text;
        ASSERT_TRUE(s.game_speed.value >= 25 && s.game_speed.value <= 400) << text;
        ASSERT_TRUE(p.b.turbo_divisor >= 1 && p.b.turbo_divisor <= 5) << text;
        for (int r = 0; r < 2; r++) {
            for (int a = 0; a < kActionCount; a++) {
                // Each binding value must pass the same acceptance checks the reader uses.
                ASSERT_TRUE(key_value_acceptable(p.b.key[r][a])) << text;
                ASSERT_TRUE(pad_value_acceptable(p.b.pad[r][a])) << text;
            }
        }
        // What is written reads back the same.
        std::string out = format(p);
        // Whatever was read, writing is a fixed point: reading the output and writing again
        // changes nothing.
        ASSERT_EQ(format(parse(out)), out) << text;
    }
}

TEST(SettingsOverrides, OneRunChoicesNeverReachTheFile) {
    Parsed p = parse(default_with("volume", "volume 80\n"));
    CommandLine cl;
    cl.volume = 50;
    // The command-line volume of 50 is in force, but the written file still says 80.
    settings_apply_command_line(cl, p.s);
    EXPECT_EQ(p.s.volume.value, 50);
    EXPECT_EQ(format(p), default_with("volume", "volume 80\n"));
    // A change made while running is saved.
    change_setting(p.s.volume, 120);
    EXPECT_EQ(format(p), default_with("volume", "volume 120\n"));

    const struct {
        void (*set)(CommandLine&);
        const char* key;
        // light_size sets both light sizes, but a tape size given along with it wins for the tape
        // light, as the case giving 9 shows.
        OverridableSetting Settings::*field;
        // For view, the fullscreen and stretch choices combine with the file's view 1: fullscreen
        // 1 gives 3, fullscreen 0 gives 1, stretch 0 gives 0, and both together give 2.
        int in_force;
    } cases[] = {
        {[](CommandLine& c) { c.volume = 0; }, "volume", &Settings::volume, 0},
        {[](CommandLine& c) { c.frameskip = 5; }, "frameskip", &Settings::frameskip, 5},
        {[](CommandLine& c) { c.warp = 1; }, "warp", &Settings::warp, 1},
        {[](CommandLine& c) { c.fast_ppu = 1; }, "fastppu", &Settings::fast_ppu, 1},
        {[](CommandLine& c) { c.run_ahead = 3; }, "runahead", &Settings::run_ahead, 3},
        {[](CommandLine& c) { c.game_speed = 250; }, "speed", &Settings::game_speed, 250},
        {[](CommandLine& c) { c.fullscreen = 1; }, "view", &Settings::view, 3},
        {[](CommandLine& c) { c.fullscreen = 0; }, "view", &Settings::view, 1},
        {[](CommandLine& c) { c.stretch = 0; }, "view", &Settings::view, 0},
        {[](CommandLine& c) { c.stretch = 0, c.fullscreen = 1; }, "view", &Settings::view, 2},
        {[](CommandLine& c) { c.fps = 2; }, "fps", &Settings::fps, 2},
        {[](CommandLine& c) { c.fps_size = 20; }, "fps", &Settings::fps_size, 20},
        {[](CommandLine& c) { c.underruns = 0; }, "osd", &Settings::osd_underruns, 0},
        {[](CommandLine& c) { c.osd_size = 400; }, "osd", &Settings::osd_size, 400},
        {[](CommandLine& c) { c.overruns = 1; }, "osd", &Settings::osd_overruns, 1},
        {[](CommandLine& c) { c.speed = 2; }, "osd", &Settings::osd_speed, 2},
        {[](CommandLine& c) { c.disk_lights = 2; }, "-fds.cfg", &Settings::disk_lights, 2},
        {[](CommandLine& c) { c.tape_lights = 1; }, "-tape.cfg", &Settings::tape_lights, 1},
        {[](CommandLine& c) { c.light_size = 70; }, "-fds.cfg", &Settings::disk_light_size, 70},
        {[](CommandLine& c) { c.light_size = 70; }, "-tape.cfg", &Settings::tape_light_size, 70},
        {[](CommandLine& c) { c.light_size = 70, c.tape_light_size = 9; }, "-tape.cfg", &Settings::tape_light_size, 9},
        {[](CommandLine& c) { c.disk_light_size = 99; }, "-fds.cfg", &Settings::disk_light_size, 99},
    };
    // Each case starts from a file with view 1. Its field must take the command-line value and be
    // marked overridden, while the written file stays exactly as read.
    for (const auto& c : cases) {
        const std::string file = default_with("view", "view 1\n");
        Parsed q = parse(file);
        CommandLine line;
        c.set(line);
        settings_apply_command_line(line, q.s);
        EXPECT_EQ((q.s.*c.field).value, c.in_force) << c.key;
        EXPECT_TRUE((q.s.*c.field).overridden) << c.key;
        EXPECT_EQ(format(q), file) << c.key;
    }
    // Nothing given: nothing marked.
    Parsed q = parse(kDefaultFile);
    settings_apply_command_line(CommandLine{}, q.s);
    EXPECT_FALSE(q.s.volume.overridden || q.s.view.overridden || q.s.warp.overridden || q.s.game_speed.overridden);
}

TEST(SettingsWrite, ReplacesTheFileWhole) {
    TempDir t;
    const std::string path = t.path + "veltones.cfg";
    // The old contents are longer than the new, so the check also catches any old bytes left past
    // the new end.
    write_file(path, "old contents that are longer than the new ones\n");
    std::string error;
    ASSERT_TRUE(write_text_file_replacing(path, "volume 5\n", &error)) << error;
    EXPECT_EQ(read_file(path), "volume 5\n");
    EXPECT_NE(access((path + ".tmp").c_str(), F_OK), 0);  // no temporary file left
    // A new file.
    ASSERT_TRUE(write_text_file_replacing(t.path + "new.cfg", kDefaultFile, &error)) << error;
    EXPECT_EQ(read_file(t.path + "new.cfg"), kDefaultFile);
}

TEST(SettingsWrite, FailureLeavesTheOldFile) {
    TempDir t;
    const std::string path = t.path + "veltones.cfg";
    write_file(path, "volume 70\n");
    // The temporary name is taken by a folder: nothing can be written.
    ASSERT_EQ(mkdir((path + ".tmp").c_str(), 0755), 0);
    std::string error;
    // The write fails with a message, and the old file keeps its contents.
    EXPECT_FALSE(write_text_file_replacing(path, "volume 5\n", &error));
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(read_file(path), "volume 70\n");
    struct stat st;
    EXPECT_EQ(stat((path + ".tmp").c_str(), &st), 0);
    // The folder in the way is left as it was.
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    // A folder that does not exist.
    EXPECT_FALSE(write_text_file_replacing(t.path + "no/such/veltones.cfg", "x", &error));
    // The target is a folder: the temporary file is removed again.
    ASSERT_EQ(mkdir((t.path + "dir.cfg").c_str(), 0755), 0);
    EXPECT_FALSE(write_text_file_replacing(t.path + "dir.cfg", "x", &error));
    // No dir.cfg.tmp remains after the failed replace.
    EXPECT_NE(access((t.path + "dir.cfg.tmp").c_str(), F_OK), 0);
}

TEST(SettingsWrite, ProgramSettingsRoundTripAndFailureLine) {
    ProgramSettingsGuard guard;
    TempDir t;
    const std::string path = t.path + "veltones.cfg";
    set_settings_path(path);
    // All the program-wide state is reset to defaults here; the guard restores settings, input and
    // path when the test ends.
    program_settings() = Settings{};
    input_settings() = InputSettings{};
    palette_reset_all();
    video_settings() = VideoSettings{};
    video_presets() = VideoPresetState{};

    // The program writes the drive-sounds switches it holds (both on).
    auto with_switches = [](std::string text) {
        return text.insert(text.find("focus-pause"), "drive-sounds 1 1\n");
    };
    // No file: every default, and the defaults are written.
    read_settings();
    ASSERT_TRUE(write_settings());
    // No file exists yet, so read_settings leaves the defaults and write_settings creates the file
    // in the form as_written gives.
    EXPECT_EQ(read_file(path), with_switches(as_written(kDefaultFile)));

    // The palette module's value goes into the file; an override of it does not.
    write_file(path, default_with("palette", "palette 4\n"));
    program_settings() = Settings{};
    read_settings();
    EXPECT_EQ(palette_state().palette_index, 4);
    // A palette override and swapped pad bindings must not reach the file: it still says palette 4
    // and holds the bindings as read.
    palette_apply_override(7);
    input_settings().ports_swapped = true;
    swap_pad_bindings(input_settings().bindings);
    ASSERT_TRUE(write_settings());
    EXPECT_EQ(read_file(path), with_switches(as_written(default_with("palette", "palette 4\n"))));

    // A failed write says so and keeps the file.
    ASSERT_EQ(mkdir((path + ".tmp").c_str(), 0755), 0);
    // quit_ask is changed so the failed write would have had new text to write.
    program_settings().quit_ask = false;
    testing::internal::CaptureStdout();
    EXPECT_FALSE(write_settings());
    std::string out = testing::internal::GetCapturedStdout();
    // rfind at position 0 checks that the line starts with this text; the reason inside the
    // parentheses is not pinned.
    EXPECT_EQ(out.rfind("VeltoNES: could not write the settings file " + path + " (", 0), 0u) << out;
    EXPECT_NE(out.find("); the previous file is kept\n"), std::string::npos) << out;
    EXPECT_EQ(read_file(path), with_switches(as_written(default_with("palette", "palette 4\n"))));
    // The blocking folder is removed so the writes below succeed.
    rmdir((path + ".tmp").c_str());

    // The bezel switch and the Custom settings' bezel: a "bezel" line once
    // they differ from the default, read back as they were.
    video_presets().bezel_enabled = false;
    // Bezel switch off with Custom bezel 2 is expected to give the line "bezel 0 2".
    video_presets().custom_bezel = 2;
    ASSERT_TRUE(write_settings());
    EXPECT_NE(read_file(path).find("\nbezel 0 2\n"), std::string::npos) << read_file(path);
    video_presets() = VideoPresetState{};
    program_settings() = Settings{};
    // Presets and settings are cleared first, so both bezel values can only come back from the
    // file.
    read_settings();
    EXPECT_FALSE(video_presets().bezel_enabled);
    EXPECT_EQ(video_presets().custom_bezel, 2);
    video_presets() = VideoPresetState{};
}

TEST(Settings, GameListFolderIsStoredRelativeToTheProgram) {
    struct Case {
        const char* folder;
        const char* program;
        const char* stored;
    } cases[] = {
        {"/opt/velto/games", "/opt/velto/", "games"},
        {"/opt/velto", "/opt/velto/", "."},
        {"/home/ann/roms", "/opt/velto/bin/", "../../../home/ann/roms"},
        {"/opt/other/", "/opt/velto/", "../other"},
        {"/mnt/network/roms", "/opt/velto/", "/mnt/network/roms"},
        {"/mnt/networkx", "/opt/velto/", "../../mnt/networkx"},
        {"/home/ann", "", "/home/ann"},
        {"/home/ann", "bin/", "/home/ann"},
    };
    // The stored form is relative to an absolute program folder: a trailing slash on the folder is
    // dropped, a folder equal to the program's is stored as ".", and a folder under the home tree
    // seen from /opt/velto/bin/ climbs three levels. An empty or relative program folder keeps the
    // folder absolute.
    for (const Case& c : cases) EXPECT_EQ(stored_folder(c.folder, c.program), c.stored) << c.folder;
    // Read back from the program's folder, the stored form names the same folder.
    TempDir dir;
    std::filesystem::create_directories(dir.path + "prog/bin");
    std::filesystem::create_directories(dir.path + "roms");
    // canonical gives link-free paths, so the stored relative form and the parsed result compare
    // as plain strings.
    std::string program = std::filesystem::canonical(dir.path).string() + "/prog/bin/";
    std::string roms = std::filesystem::canonical(dir.path + "roms").string();
    Settings s;
    Bindings b = default_bindings();
    std::string text = "dir " + stored_folder(roms, program) + "\n";
    // From prog/bin/ the roms folder is two levels up.
    EXPECT_EQ(text.rfind("dir ../../roms", 0), 0u) << text;
    parse_settings(text.c_str(), s, b, program);
    EXPECT_EQ(s.dir, roms);
}

TEST(Settings, OverLongGameListFolderIsRefusedWithALine) {
    Settings s;
    Bindings b = default_bindings();
    // "dir /" plus 5000 characters gives a 5001-character folder; the message reports that length
    // and the pick is dropped with it.
    std::string text = "dir /" + std::string(5000, 'd') + "\npick game.nes\n";
    testing::internal::CaptureStdout();
    parse_settings(text.c_str(), s, b, "/opt/velto/");
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_TRUE(s.dir.empty());
    EXPECT_TRUE(s.pick.empty());
    EXPECT_NE(out.find("game-list folder in the settings is 5001 characters long"), std::string::npos) << out;
}

// A settings file that is there but cannot be read whole: the program runs
// on defaults, says so once, and never writes over the file.
TEST(SettingsWrite, UnreadableFileIsNeverReplaced) {
    ProgramSettingsGuard guard;
    struct Case {
        const char* what;
        void (*make)(const std::string& path);
        const char* reason;
    } cases[] = {
        {"a folder", [](const std::string& p) { mkdir(p.c_str(), 0755); }, "it is a folder, not a file"},
        {"a FIFO", [](const std::string& p) { mkfifo(p.c_str(), 0644); }, "not a regular file"},
        {"a read error", [](const std::string& p) { (void)!symlink("/proc/self/mem", p.c_str()); }, "Input/output error"},
        {"over 1 MB",
         [](const std::string& p) { write_file(p, "volume 50\n" + std::string(1 << 20, '#')); },
         "larger than 1 MB, so not a settings file"},
    };
    // Each case puts something at the settings path that cannot be read whole: a folder, a FIFO, a
    // link to a file whose read fails with an I/O error, or a file over 1 MB.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir t;
        const std::string path = t.path + "veltones.cfg";
        c.make(path);
        struct stat before;
        // lstat records the entry itself, not a link's target, so the identity check below also
        // covers the link case.
        ASSERT_EQ(lstat(path.c_str(), &before), 0);
        set_settings_path(path);
        program_settings() = Settings{};
        program_settings().volume.value = 33;  // not a default: must be reset only by a read
        testing::internal::CaptureStdout();
        // kept_unreadable, unlike missing, makes later writes refuse.
        EXPECT_EQ(read_settings(), SettingsRead::kept_unreadable);
        EXPECT_FALSE(write_settings());
        // Two writes are tried and the expected output holds one line, so the message is given
        // only once.
        EXPECT_FALSE(write_settings());
        std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(out, "VeltoNES: cannot read the settings file " + path + " (" + c.reason +
                           "); running on defaults and leaving the file as it is\n");
        EXPECT_EQ(program_settings().volume.value, 33);
        struct stat after;
        ASSERT_EQ(lstat(path.c_str(), &after), 0);
        // Same inode and same size: the entry was neither replaced nor rewritten.
        EXPECT_EQ(after.st_ino, before.st_ino);
        EXPECT_EQ(after.st_size, before.st_size);
        // The refused writes left no temporary file behind.
        EXPECT_NE(access((path + ".tmp").c_str(), F_OK), 0);
    }
    // A missing file is no problem: the file is written.
    TempDir t;
    set_settings_path(t.path + "veltones.cfg");
    program_settings() = Settings{};
    EXPECT_EQ(read_settings(), SettingsRead::missing);
    EXPECT_TRUE(write_settings());
}

// A symbolic link to the settings file is read and written through: the
// link stays, its target gets the new text.
TEST(SettingsWrite, SymlinkIsWrittenThrough) {
    ProgramSettingsGuard guard;
    TempDir t;
    const std::string real = t.path + "real.cfg";
    const std::string link = t.path + "veltones.cfg";
    write_file(real, default_with("palette", "palette 3\n"));
    ASSERT_EQ(symlink(real.c_str(), link.c_str()), 0);
    set_settings_path(link);
    program_settings() = Settings{};
    input_settings() = InputSettings{};
    palette_reset_all();
    // The settings path is the link, and reading goes through it to the target's palette 3.
    EXPECT_EQ(read_settings(), SettingsRead::read);
    EXPECT_EQ(palette_state().palette_index, 3);
    program_settings().quit_ask = false;
    ASSERT_TRUE(write_settings());
    struct stat st;
    ASSERT_EQ(lstat(link.c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_NE(read_file(real).find("quit-ask 0\n"), std::string::npos);
}

// The two companion files beside the settings file: their names, their
// "lights" line, the one-run choices kept out of them, and an unreadable
// one (or an unreadable cheat-engine file) never written over.
TEST(SettingsCompanions, NamesLinesAndOverrides) {
    // The suffix takes the place of the last extension, or is appended when there is none: My.CFG
    // gives My-tape.cfg.
    EXPECT_EQ(companion_settings_path("/a/veltones.cfg", "-fds.cfg"), "/a/veltones-fds.cfg");
    EXPECT_EQ(companion_settings_path("/a/My.CFG", "-tape.cfg"), "/a/My-tape.cfg");
    EXPECT_EQ(companion_settings_path("/a/settings", "-fds.cfg"), "/a/settings-fds.cfg");
    EXPECT_EQ(companion_settings_path("cfg", "-fds.cfg"), "cfg-fds.cfg");

    const struct {
        const char* text;
        int mode, size;
    } cases[] = {
        {"# comment\nlights 2 40\n", 2, 40},
        {"# comment\n  lights 1 5\n", 1, 5},
        {"# comment\nlights 3 101\n", 0, 50},   // both out of range
        {"# comment\nlights 1 4\n", 1, 50},
        {"lights 2 40\n", 0, 50},                // the first line is the comment, always
        {"# comment\nlight 2 40\n", 0, 50},
        {"", 0, 50},
    };
    // The first line of a companion file is its comment and is never read as a setting. Mode and
    // size fall back separately: lights 1 4 keeps mode 1, but the size goes back to 50.
    for (const auto& c : cases) {
        // Each case starts from mode 0 and size 50, so a line that is not taken leaves those
        // values.
        OverridableSetting mode{0, 0, false}, size{50, 50, false};
        parse_light_settings(c.text, mode, size);
        EXPECT_EQ(mode.value, c.mode) << c.text;
        EXPECT_EQ(size.value, c.size) << c.text;
    }
    // The given comment line comes first, then the lights line.
    EXPECT_EQ(format_light_settings("# c", 2, 35), "# c\nlights 2 35\n");

    ProgramSettingsGuard guard;
    TempDir t;
    set_settings_path(t.path + "v.cfg");
    write_file(t.path + "v-fds.cfg", "# old\nlights 1 30\n");
    program_settings() = Settings{};
    testing::internal::CaptureStdout();
    // The main file is missing, which prints nothing, but the disk companion beside it is read:
    // mode 1, size 30.
    EXPECT_EQ(read_settings(), SettingsRead::missing);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(program_settings().disk_lights.value, 1);
    EXPECT_EQ(program_settings().disk_light_size.value, 30);
    CommandLine cl;
    cl.disk_lights = 2;
    cl.tape_lights = 2;
    cl.light_size = 80;
    // Command-line lights change what is in force but not the files. The disk file keeps 1 30
    // under a rewritten comment, and the tape file is created with 0 50.
    settings_apply_command_line(cl, program_settings());
    EXPECT_EQ(program_settings().disk_lights.value, 2);
    ASSERT_TRUE(write_settings());
    EXPECT_EQ(read_file(t.path + "v-fds.cfg"),
              "# VeltoNES - Famicom Disk System settings (only what the Disk System uses)\nlights 1 30\n");
    EXPECT_EQ(read_file(t.path + "v-tape.cfg"),
              "# VeltoNES - Family BASIC Data Recorder settings (only what the tape uses)\nlights 0 50\n");
    // A change from the menu is saved.
    change_setting(program_settings().tape_lights, 1);
    ASSERT_TRUE(write_settings());
    EXPECT_NE(read_file(t.path + "v-tape.cfg").find("\nlights 1 50\n"), std::string::npos);
    // The cheat engine's settings are written beside them.
    EXPECT_EQ(read_file(t.path + "v-cheats.cfg").substr(0, 1), "#");
}

TEST(SettingsCompanions, UnreadableCompanionIsNeverReplaced) {
    ProgramSettingsGuard guard;
    for (const char* suffix : {"-fds.cfg", "-tape.cfg"}) {
        SCOPED_TRACE(suffix);
        TempDir t;
        set_settings_path(t.path + "v.cfg");
        const std::string companion = t.path + "v" + suffix;
        // A folder in the companion's place is reported on read. The main file is still written
        // and the folder is left standing.
        ASSERT_EQ(mkdir(companion.c_str(), 0755), 0);
        program_settings() = Settings{};
        testing::internal::CaptureStdout();
        read_settings();
        std::string out = testing::internal::GetCapturedStdout();
        EXPECT_NE(out.find("VeltoNES: cannot read the settings file " + companion), std::string::npos) << out;
        EXPECT_TRUE(write_settings());  // the main file is written
        struct stat st;
        ASSERT_EQ(stat(companion.c_str(), &st), 0);
        EXPECT_TRUE(S_ISDIR(st.st_mode));
        EXPECT_NE(read_file(t.path + "v.cfg").find("volume 100\n"), std::string::npos);
    }
    // The cheat engine's settings file likewise.
    TempDir t;
    const std::string cheats = t.path + "v-cheats.cfg";
    ASSERT_EQ(mkdir(cheats.c_str(), 0755), 0);
    // A folder in place of the cheat settings file: the write is refused and the folder stays.
    auto engine = std::make_unique<CheatEngine>();
    testing::internal::CaptureStdout();
    read_cheat_settings(*engine, cheats);
    EXPECT_FALSE(write_cheat_settings(*engine, cheats));
    testing::internal::GetCapturedStdout();
    struct stat st;
    ASSERT_EQ(stat(cheats.c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
}

// The menu's setters of the on-screen info: the choice is in force and
// saved at once, also over a command-line choice; out of range changes nothing.
TEST(SettingsCompanions, InfoSettersSaveAtOnce) {
    ProgramSettingsGuard guard;
    TempDir t;
    set_settings_path(t.path + "v.cfg");
    program_settings() = Settings{};
    CommandLine cl;
    cl.fps = 2;
    cl.tape_lights = 2;
    // The command line sets fps 2 and tape mode 2 first, so the setters below run over overrides.
    settings_apply_command_line(cl, program_settings());
    // The menu's fps choice clears its override flag and is written at once, along with the panel
    // size.
    EXPECT_TRUE(set_info_setting(INFO_FPS, 1));
    EXPECT_TRUE(set_info_setting(INFO_PANEL_SIZE, 400));
    EXPECT_TRUE(set_info_setting(INFO_TAPE_LIGHT_SIZE, 5));
    EXPECT_EQ(program_settings().fps.value, 1);
    EXPECT_FALSE(program_settings().fps.overridden);
    EXPECT_NE(read_file(t.path + "v.cfg").find("\nfps 1 50\nosd 2 400 0 0\n"), std::string::npos);
    // The tape light's mode is still the command line's, the file keeps 0.
    EXPECT_EQ(read_file(t.path + "v-tape.cfg").substr(read_file(t.path + "v-tape.cfg").find('\n')), "\nlights 0 5\n");
    // Each pair is refused: three values out of range for their setting, and two indexes that name
    // no setting. The check below shows that osd_speed and osd_size keep their earlier values.
    for (auto [which, value] : {std::pair<int, int>{INFO_SPEED, 3}, {INFO_PANEL_SIZE, 24}, {INFO_DISK_LIGHT_SIZE, 101},
                                {INFO_SETTING_COUNT, 0}, {-1, 0}})
        EXPECT_FALSE(set_info_setting(which, value)) << which << " " << value;
    EXPECT_EQ(program_settings().osd_speed.value, 0);
    EXPECT_EQ(program_settings().osd_size.value, 400);
}
