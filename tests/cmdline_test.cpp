// The command line: the option table, value checks and error lines, file
// names, the usage text and the modes that end the program.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <sys/stat.h>
#include <cstring>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "cart/board_table.h"
#include "cart/loader.h"
#include "frontend/cmdline.h"
#include "frontend/log.h"
#include "frontend/paths.h"
#include "video/video_presets.h"
#include "ines_file.h"

namespace {

struct Outcome {
    int status;
    std::string out;
};

// Builds a null-terminated argv whose pointers point into the strings of args, so args must stay
// alive and unchanged while the result is used; the trailing nullptr fills the argv[argc] slot
// that C-style argument arrays end with.
std::vector<char*> make_argv(std::vector<std::string>& args) {
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    return argv;
}

// Puts the program name "veltones" in front so that args[0] of the case becomes argv[1], then
// captures everything parse_arguments prints to stdout. The caller's CommandLine receives the
// parsed values, so a check can read them after the call.
Outcome parse(std::vector<std::string> args, CommandLine& cl) {
    args.insert(args.begin(), "veltones");
    std::vector<char*> argv = make_argv(args);
    testing::internal::CaptureStdout();
    int status = parse_arguments(static_cast<int>(args.size()), argv.data(), cl);
    return Outcome{status, testing::internal::GetCapturedStdout()};
}

// Overload for cases that only look at the status and the printed text; the parsed values are
// thrown away with the local CommandLine.
Outcome parse(std::vector<std::string> args) {
    CommandLine cl;
    return parse(std::move(args), cl);
}

// Unlike parse, calls parse_command_line, the entry point these tests use for modes that act on
// what was parsed: --info loading a file, the test modes and the file places being put in force.
// Each call starts from a fresh CommandLine.
Outcome run_all(std::vector<std::string> args) {
    args.insert(args.begin(), "veltones");
    std::vector<char*> argv = make_argv(args);
    CommandLine cl;
    testing::internal::CaptureStdout();
    int status = parse_command_line(static_cast<int>(args.size()), argv.data(), cl);
    return Outcome{status, testing::internal::GetCapturedStdout()};
}

// The exact error line every refused value is expected to print, naming the long option even when
// a short name was typed.
std::string bad_line(const std::string& value, const std::string& option) {
    return "veltones: bad value '" + value + "' for " + option + " (try --help)\n";
}

// getenv gives null for an unset variable; mapping that to "" lets checks compare with a plain
// string.
std::string env_or_empty(const char* name) {
    const char* v = std::getenv(name);
    return v ? v : "";
}

// One good and (where the option takes a value) one bad use of a row.
struct RowCase {
    // Long option name; it must equal the name in the same row of option_table.
    const char* option;
    std::vector<std::string> good;       // arguments after the option
    // Returns true when the parsed CommandLine, or the environment, shows the good value took
    // effect. A null check means the good parse is not run at all, as for options such as --help
    // or --make-blank-disk whose parse ends in an exit status.
    std::function<bool(const CommandLine&)> check;
    const char* bad;                     // nullptr: the option takes no value to refuse
};

// Built once on first call and kept for the life of the test program. Its order must match
// option_table row for row, since the table test pairs them by index.
const std::vector<RowCase>& row_cases() {
    using C = const CommandLine&;
    static const std::vector<RowCase> cases = {
        {"--help", {}, nullptr, nullptr},
        {"--version", {}, nullptr, nullptr},
        {"--list-mappers", {}, nullptr, nullptr},
        {"--info", {"game.nes"}, [](C c) { return c.info && c.info_path == "game.nes"; }, nullptr},
        {"--fullscreen", {}, [](C c) { return c.fullscreen == 1; }, nullptr},
        {"--window", {}, [](C c) { return c.fullscreen == 0; }, nullptr},
        {"--stretch", {}, [](C c) { return c.stretch == 1; }, nullptr},
        {"--aspect", {}, [](C c) { return c.stretch == 0; }, nullptr},
        {"--frameskip", {"9"}, [](C c) { return c.frameskip == 9; }, "10"},
        {"--volume", {"200"}, [](C c) { return c.volume == 200; }, "0"},
        {"--warp", {"AUTO"}, [](C c) { return c.warp == 2; }, "fast"},
        {"--lights", {"window"}, [](C c) { return c.disk_lights == 2 && c.tape_lights == 2; }, "bright"},
        {"--light-size", {"50px"}, [](C c) { return c.light_size == 50; }, "4"},
        {"--disk-lights", {"title"}, [](C c) { return c.disk_lights == 1 && c.tape_lights == -1; }, "on"},
        {"--tape-lights", {"screen"}, [](C c) { return c.tape_lights == 2 && c.disk_lights == -1; }, "2"},
        {"--disk-light-size", {"100"}, [](C c) { return c.disk_light_size == 100; }, "101"},
        {"--tape-light-size", {"5"}, [](C c) { return c.tape_light_size == 5; }, "x"},
        {"--make-blank-disk", {"blank.fds"}, nullptr, nullptr},
        {"--no-menu-grow", {}, [](C c) { return c.no_menu_grow; }, nullptr},
        {"--fps", {"title"}, [](C c) { return c.fps == 2; }, "window"},
        {"--fps-size", {"20"}, [](C c) { return c.fps_size == 20; }, "200"},
        {"--underruns", {"screen"}, [](C c) { return c.underruns == 1; }, "yes"},
        {"--overruns", {"off"}, [](C c) { return c.overruns == 0; }, "1"},
        {"--speed", {"Title"}, [](C c) { return c.speed == 2; }, "fast"},
        {"--osd-size", {"400"}, [](C c) { return c.osd_size == 400; }, "24"},
        {"--mute", {}, [](C c) { return c.volume == 0; }, nullptr},
        {"--gpu", {"off"}, [](C c) { return c.gpu == 0; }, "auto"},
        {"--filter", {"hq4x"}, [](C c) { return c.filter == 16; }, "hq5x"},
        {"--scanlines", {"37"}, [](C c) { return c.scanlines == 7; }, "100.5"},
        {"--mask", {"shadow"}, [](C c) { return c.mask == 3; }, "dots"},
        {"--curve", {"high"}, [](C c) { return c.curve == 14; }, "-5"},
        {"--blend", {"on"}, [](C c) { return c.blend == 1; }, "yes"},
        {"--preset", {"night"}, [](C c) { return c.preset == 23; }, "day"},
        {"--smoothing", {"1.5"}, [](C c) { return c.smoothing == 15; }, "2.5"},
        {"--glow", {"strong"}, [](C c) { return c.glow == 12; }, "1e3"},
        {"--vignette", {"off"}, [](C c) { return c.vignette == 0; }, "dark"},
        {"--colour", {"grey"}, [](C c) { return c.colour == 1; }, "purple"},
        {"--color", {"cool"}, [](C c) { return c.colour == 7; }, "hot"},
        {"--brightness", {"0x10"}, [](C c) { return c.brightness == 16; }, "4"},
        {"--contrast", {"200"}, [](C c) { return c.contrast == 200; }, "201"},
        {"--palette", {"RGB"}, [](C c) { return c.palette == 9; }, "10"},
        {"--border", {"crop"}, [](C c) { return c.border == 2; }, "2"},
        {"--fast-ppu", {}, [](C c) { return c.fast_ppu == 1; }, nullptr},
        {"--exact-ppu", {}, [](C c) { return c.fast_ppu == 0; }, nullptr},
        {"--run-ahead", {"3"}, [](C c) { return c.run_ahead == 3; }, "4"},
        {"--game-speed", {"400"}, [](C c) { return c.game_speed == 400; }, "401"},
        {"--dir", {"roms"}, [](C c) { return c.dir == "roms"; }, nullptr},
        {"--random", {}, [](C c) { return c.random; }, nullptr},
        {"--menu", {}, [](C c) { return c.menu; }, nullptr},
        {"--menu-page", {"cheats"}, [](C c) { return c.menu && c.menu_page == 11; }, "games"},
        {"--cheat-scan", {"folder"}, [](C c) { return c.cheat_scan && c.cheat_scan_folder == "folder"; }, nullptr},
        {"--cheat", {"SXIOPO"}, [](C c) { return c.cheats.size() == 1 && c.cheats[0] == "SXIOPO"; }, nullptr},
        {"--cheats", {"on"}, [](C c) { return c.cheats_enabled == 1; }, "maybe"},
        {"--cheat-minutes", {"10"}, [](C c) { return c.cheat_minutes == 10; }, "0"},
        {"--state", {"0"}, [](C c) { return c.load_state == 0; }, "11"},
        {"--load-state", {"10"}, [](C c) { return c.load_state == 10; }, "-1"},
        {"--state-slot", {"7"}, [](C c) { return c.state_slot == 7; }, "7x"},
        {"--machine", {"famicom"}, [](C c) { return c.region == 0; }, "snes"},
        {"--vsync", {"off"}, [](C c) { return c.vsync == 0; }, "adaptive"},
        {"--dump-frame", {"out.ppm"}, [](C c) { return c.dump_frame == "out.ppm"; }, nullptr},
        {"--log", {"my.log"}, [](C c) { return c.log == "my.log"; }, nullptr},
        {"--region", {"Dendy"}, [](C c) { return c.region == 2; }, "nes"},
        {"--ram-fill", {"0x80"}, [](C c) { return c.ram_fill == 128; }, "256"},
        {"--no-rewind", {}, [](C c) { return c.no_rewind; }, nullptr},
        {"--swap-pads", {}, [](C c) { return c.swap_pads; }, nullptr},
        {"--accessory", {"arkanoid-fc"}, [](C c) { return c.accessory == 6; }, "mouse"},
        {"--side", {"2"}, [](C c) { return c.side == 1; }, "17"},
        {"--bios", {"disksys.rom"}, [](C c) { return c.bios == "disksys.rom"; }, nullptr},
        {"--config", {"my.cfg"}, [](C c) { return c.config == "my.cfg"; }, nullptr},
        {"--save-dir", {"saves2"}, [](C c) { return c.save_dir == "saves2"; }, nullptr},
        {"--test", {"game.nes", "100"}, [](C c) { return c.test && c.test_path == "game.nes" && c.test_frames == 100; },
         "ten"},
        {"--nestest", {"n.nes"}, [](C c) { return c.nestest && c.nestest_path == "n.nes"; }, nullptr},
        {"--autostart", {}, [](C) { return env_or_empty("VELTO_AUTOSTART") == "1"; }, nullptr},
        {"--autostart-a", {}, [](C) { return env_or_empty("VELTO_AUTOSTART") == "2"; }, nullptr},
        {"--audio-dump", {"a.raw"}, [](C) { return env_or_empty("VELTO_AUDIO_DUMP") == "a.raw"; }, nullptr},
        {"--trace-frame", {"abc"}, [](C) { return env_or_empty("VELTO_TRACE_FRAME") == "abc"; }, nullptr},
        {"--jam-trace", {}, [](C) { return env_or_empty("VELTO_JAMTRACE") == "1"; }, nullptr},
    };
    // Returned by reference; callers index it directly, so rows must not be reordered without
    // reordering the option table.
    return cases;
}

// Environment variables that some options set during parsing; every one is cleared so that a later
// check cannot see a value left by an earlier row.
const char* const kTestVariables[] = {"VELTO_AUTOSTART", "VELTO_AUDIO_DUMP", "VELTO_TRACE_FRAME", "VELTO_JAMTRACE"};

// Clears the variables both on construction and on destruction, so a test starts with none set and
// leaves none behind even if it stops early on a failed ASSERT.
struct EnvClean {
    EnvClean() { clear(); }
    ~EnvClean() { clear(); }
    static void clear() {
        for (const char* v : kTestVariables) unsetenv(v);
    }
};

// Reads the whole file in binary mode so line endings reach the comparison exactly as stored.
std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

}  // namespace

// Walks option_table and row_cases side by side: for each row it checks the argument count, a good
// parse, a refused bad value, a missing argument and that the usage text mentions the option.
TEST(CommandLine, EveryRowAcceptsAGoodValueAndRefusesABadOne) {
    EnvClean env;
    size_t count = 0;
    const OptionSpec* table = option_table(&count);
    // A row added to the table without a case, or the other way round, fails here before any index
    // can run past the end.
    ASSERT_EQ(count, row_cases().size());
    for (size_t i = 0; i < count; i++) {
        const RowCase& k = row_cases()[i];
        ASSERT_STREQ(table[i].name, k.option) << "row " << i;  // the cases follow the table order
        // The number of good arguments in a case doubles as the expected argument count of the
        // row, e.g. 2 for --test with "game.nes" and "100".
        ASSERT_EQ(static_cast<size_t>(table[i].arguments), k.good.size()) << k.option;
        if (k.check) {
            std::vector<std::string> args{k.option};
            args.insert(args.end(), k.good.begin(), k.good.end());
            CommandLine cl;
            Outcome r = parse(args, cl);
            // -1 is the status a successful parse that lets the program go on is expected to
            // return; the line below also requires that nothing was printed.
            EXPECT_EQ(r.status, -1) << k.option << ": " << r.out;
            EXPECT_EQ(r.out, "") << k.option;
            EXPECT_TRUE(k.check(cl)) << k.option;
            // Cleared after each good parse because rows such as --autostart and --autostart-a
            // both set VELTO_AUTOSTART and would otherwise see each other's value.
            EnvClean::clear();
        }
        if (k.bad) {
            std::vector<std::string> args{k.option};
            args.insert(args.end(), k.good.begin(), k.good.end());
            // Only the last argument is replaced by the bad value, so for --test the path stays
            // and "ten" takes the place of "100"; the error line must quote that value.
            args.back() = k.bad;
            Outcome r = parse(args);
            EXPECT_EQ(r.status, 2) << k.option;
            EXPECT_EQ(r.out, bad_line(k.bad, k.option)) << k.option;
        }
        // With only the option name given, a row that needs arguments must refuse with status 2
        // and report how many it needs.
        if (table[i].arguments > 0) {
            // Too few arguments.
            Outcome r = parse({k.option});
            EXPECT_EQ(r.status, 2);
            EXPECT_EQ(r.out, std::string("veltones: option '") + k.option + "' needs " +
                                 std::to_string(table[i].arguments) + " argument(s) (try --help)\n");
        }
        // Every option is described in the usage text.
        EXPECT_NE(std::string(kUsageText).find(k.option), std::string::npos) << k.option;
    }
}

// Cases show the number and word rules: "0x"/"0X" is read as hex and a leading 0 as octal, so
// "010" is 8 while "08" is refused; spaces on either side and an empty value are refused; words
// match in any case ("SONY", "On"); and each value has a range, e.g. --game-speed refuses 24 but
// takes 25.
TEST(CommandLine, NumbersWordsAndShortNames) {
    struct Case {
        std::vector<std::string> args;
        int status;
        std::function<bool(const CommandLine&)> check;
    };
    const Case cases[] = {
        {{"--ram-fill", "0x80"}, -1, [](const CommandLine& c) { return c.ram_fill == 128; }},
        {{"--ram-fill", "010"}, -1, [](const CommandLine& c) { return c.ram_fill == 8; }},
        {{"--ram-fill", "0X0f"}, -1, [](const CommandLine& c) { return c.ram_fill == 15; }},
        {{"--ram-fill", " 1"}, 2, nullptr},
        {{"--ram-fill", "1 "}, 2, nullptr},
        {{"--ram-fill", "08"}, 2, nullptr},
        {{"--ram-fill", ""}, 2, nullptr},
        {{"--game-speed", "24"}, 2, nullptr},
        {{"--game-speed", "25"}, -1, [](const CommandLine& c) { return c.game_speed == 25; }},
        {{"--palette", "SONY"}, -1, [](const CommandLine& c) { return c.palette == 2; }},
        {{"--palette", "0x9"}, -1, [](const CommandLine& c) { return c.palette == 9; }},
        {{"-s", "3"}, -1, [](const CommandLine& c) { return c.load_state == 3; }},
        {{"-f", "-m", "-r"}, -1, [](const CommandLine& c) { return c.fullscreen == 1 && c.volume == 0 && c.random; }},
        {{"-c", "x.cfg", "-d", "dir"}, -1, [](const CommandLine& c) { return c.config == "x.cfg" && c.dir == "dir"; }},
        {{"--scanlines", "light"}, -1, [](const CommandLine& c) { return c.scanlines == 5; }},
        {{"--scanlines", "100"}, -1, [](const CommandLine& c) { return c.scanlines == 20; }},
        {{"--smoothing", "0.1"}, -1, [](const CommandLine& c) { return c.smoothing == 1; }},
        {{"--curve", "On"}, -1, [](const CommandLine& c) { return c.curve == 8; }},
        {{"--cheat", "A", "--cheat", "B"}, -1, [](const CommandLine& c) { return c.cheats.size() == 2; }},
        {{"--machine", "auto"}, -1, [](const CommandLine& c) { return c.region == -1; }},
        {{"--osd-size", "abc"}, 2, nullptr},
    };
    // A fresh CommandLine per case keeps values from one case out of the next.
    for (const Case& k : cases) {
        CommandLine cl;
        Outcome r = parse(k.args, cl);
        // Cases with a null check only need the status to match, as for the refused values.
        EXPECT_EQ(r.status, k.status) << k.args[0] << " " << k.args.back();
        if (k.check) {
            EXPECT_TRUE(k.check(cl)) << k.args[0] << " " << k.args.back();
        }
    }
    // The message names the long option even for a short name.
    EXPECT_EQ(parse({"-s", "11"}).out, bad_line("11", "--state"));
    // A value of 4096 characters is refused while 4095 is accepted, so the limit lies exactly
    // between them.
    EXPECT_EQ(parse({"--log", std::string(4096, 'x')}).status, 2);
    EXPECT_EQ(parse({"--log", std::string(4095, 'x')}).status, -1);
}

// The last bare name wins as the game path; "--" makes every later argument a file name; a lone
// "-" is a file name, not an option; and a name starting with "-" before any "--" is an unknown
// option with status 2.
TEST(CommandLine, FileNamesDashDashAndLoneDash) {
    struct Case {
        std::vector<std::string> args;
        int status;
        const char* game;
    };
    const Case cases[] = {
        {{"a.nes", "b.nes"}, -1, "b.nes"},
        {{"a.nes", "--", "-x.nes"}, -1, "-x.nes"},
        {{"--", "--help"}, -1, "--help"},
        {{"-", "--fullscreen"}, -1, "-"},
        {{"a.nes", "-"}, -1, "-"},
        {{"-x.nes"}, 2, ""},
        {{"--test", "rom.nes", "10", "out.ppm", "game.nes"}, -1, "game.nes"},
        {{"--test", "rom.nes", "10", "other.nes"}, -1, "other.nes"},
    };
    for (const Case& k : cases) {
        CommandLine cl;
        Outcome r = parse(k.args, cl);
        EXPECT_EQ(r.status, k.status) << k.args.back();
        EXPECT_EQ(cl.game_path, k.game) << k.args.back();
    }
    // With nothing after "out.ppm", the game path stays empty, as the checks below require.
    CommandLine cl;
    parse({"--test", "rom.nes", "10", "out.ppm"}, cl);
    EXPECT_EQ(cl.test_picture, "out.ppm");
    EXPECT_EQ(cl.game_path, "");
    EXPECT_EQ(parse({"-x.nes"}).out, "veltones: unknown option '-x.nes' (try --help)\n");
    // Option names are matched with case kept: "--Help" is unknown even though "--help" exists.
    EXPECT_EQ(parse({"--Help"}).out, "veltones: unknown option '--Help' (try --help)\n");
}

// The expected help text is the first text-fenced block of COMMANDS.md, so the printed usage and
// the document must stay identical byte for byte.
TEST(CommandLine, HelpPrintsTheUsageTextOfCommandsMd) {
    std::string doc = read_file(std::string(VELTO_SOURCE_DIR) + "/COMMANDS.md");
    size_t start = doc.find("```text\n");
    ASSERT_NE(start, std::string::npos);
    // Eight is the length of the opening fence "```text\n", so start now points at the first
    // character of the block.
    start += 8;
    size_t end = doc.find("```", start);
    ASSERT_NE(end, std::string::npos);
    // Everything up to the closing fence, including the final newline of the last line, is
    // expected output.
    std::string expected = doc.substr(start, end - start);
    for (const char* option : {"--help", "-h"}) {
        Outcome r = parse({option});
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.out, expected);
    }
    EXPECT_EQ(expected.substr(0, 7), "usage: ");
    // 29 is the length of "See COMMANDS.md for details.\n", so this checks the block ends with
    // exactly that line.
    EXPECT_EQ(expected.substr(expected.size() - 29), "See COMMANDS.md for details.\n");
    // --help ends the parse: a later unknown option is never read.
    Outcome r = parse({"--help", "--bogus"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, expected);
    // With the unknown option first, the parse stops on it and never reaches --help, so the error
    // and status 2 come out instead of the usage.
    r = parse({"--bogus", "--help"});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "veltones: unknown option '--bogus' (try --help)\n");
}

TEST(CommandLine, VersionLine) {
    for (const char* option : {"--version", "-V"}) {
        Outcome r = parse({option});
        EXPECT_EQ(r.status, 0);
        // rfind with position 0 can only match at the start, so this is a prefix test on the
        // version line.
        EXPECT_EQ(r.out.rfind("VeltoNES 1.1 - NES / Famicom / Famicom Disk System emulator", 0), 0u);
        EXPECT_EQ(r.out.back(), '\n');
        // The only newline must be the last character, so the output is exactly one line.
        EXPECT_EQ(r.out.find('\n'), r.out.size() - 1);
    }
}

// The expected list is every mapper number with an init function in the board table, sorted with
// duplicates removed, so several boards sharing one number show it once.
TEST(CommandLine, ListMappersKeepsNumbersApart) {
    Outcome r = parse({"--list-mappers"});
    EXPECT_EQ(r.status, 0);
    size_t count = 0;
    const BoardEntry* table = board_table(&count);
    std::vector<int> built;
    for (size_t i = 0; i < count; i++)
        if (table[i].init && (built.empty() || built.back() != table[i].mapper)) built.push_back(table[i].mapper);
    std::sort(built.begin(), built.end());
    built.erase(std::unique(built.begin(), built.end()), built.end());
    std::istringstream in(r.out);
    std::string first;
    std::getline(in, first);
    EXPECT_EQ(first, "Supported mappers (" + std::to_string(built.size()) + "):");
    std::vector<int> listed;
    std::string line;
    int lines = 0;
    while (std::getline(in, line)) {
        if (line.empty()) continue;
        lines++;
        // Columns: the first number right-aligned in 4, then " %4d" each.
        EXPECT_EQ(line.size() % 5, 4u) << line;
        std::istringstream nums(line);
        int n, in_line = 0;
        while (nums >> n) {
            listed.push_back(n);
            in_line++;
        }
        EXPECT_LE(in_line, 16);
    }
    EXPECT_EQ(listed, built);
    // At most 16 numbers per line, so the line count is the count rounded up to a multiple of 16,
    // e.g. 17 mappers give (17 + 15) / 16 = 2 lines.
    EXPECT_EQ(lines, static_cast<int>((built.size() + 15) / 16));
}

TEST(CommandLine, InfoDescribesAGoodFileAndRefusesABadOne) {
    TempDir dir;
    Asm a;
    a.label("reset").init().label("loop").jmp("loop");
    std::vector<uint8_t> prg = a.bank();
    struct Case {
        const char* name;
        const char* accessory;
    };
    // Every file gets the same PRG bank, so the differing accessory lines come only from the file
    // names.
    for (const Case& k : {Case{"Plain Game (USA).nes", "Standard controllers"},
                          Case{"Duck Hunt (World).nes", "Zapper light gun"},
                          Case{"Arkanoid (Japan).nes", "Arkanoid paddle (Famicom)"},
                          Case{"Gauntlet II (Japan).nes", "Standard controllers"},
                          Case{"Gyromite (World).nes", "R.O.B. (robot)"},
                          Case{"Arkanoid II (Japan).nes", "Arkanoid paddle (Famicom)"},
                          Case{"Stadium Events (Japan).nes", "Family Trainer mat"},
                          Case{"Nintendo World Cup (USA).nes", "Four Score (4 players)"}}) {
        std::string path = dir.file(k.name);
        ASSERT_TRUE(write_ines(path, prg));
        Outcome r = run_all({"--save-dir", dir.file("saves"), "--info", path});
        EXPECT_EQ(r.status, 0) << r.out;
        std::vector<uint8_t> body = prg;
        // The expected CRC covers the PRG bank followed by 8192 zero bytes, matching the "PRG+CHR"
        // data the printed line names.
        body.insert(body.end(), 8192, 0);
        char crc[64];
        std::snprintf(crc, sizeof crc, "CRC32 %08X (PRG+CHR, or the disk data)\n", crc32(body.data(), body.size()));
        EXPECT_NE(r.out.find(crc), std::string::npos) << r.out;
        EXPECT_NE(r.out.find(std::string("accessory: ") + k.accessory + "\n"), std::string::npos) << r.out;
    }
    // A missing file and a file of plain text both end --info with status 1 and the same
    // could-not-be-loaded line; "-i" is taken as the short name of --info.
    std::string missing = dir.file("missing.nes");
    Outcome r = run_all({"--info", missing});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.out.find("veltones: '" + missing + "' could not be loaded\n"), std::string::npos);
    std::string junk = dir.file("junk.nes");
    std::ofstream(junk) << "not a game";
    r = run_all({"-i", junk});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.out.find("veltones: '" + junk + "' could not be loaded\n"), std::string::npos);
}

TEST(CommandLine, TestModesExitWith255ForAFileThatCannotBeLoaded) {
    TempDir dir;
    std::string missing = dir.file("missing.nes");
    // The test modes report a file that cannot be loaded with status 255, distinct from the 1 that
    // --info gives.
    EXPECT_EQ(run_all({"--nestest", missing}).status, 255);
    EXPECT_EQ(run_all({"--test", missing, "10"}).status, 255);
    // --test wins over --nestest and --info.
    EXPECT_EQ(run_all({"--info", missing, "--nestest", missing, "--test", missing, "5"}).status, 255);
}

TEST(CommandLine, FilePlacesHoldAfterParsing) {
    TempDir dir;
    // The log, settings and save paths are program-wide, so they are kept here and put back at the
    // end for later tests.
    std::string old_log = log_path(), old_settings = settings_path(), old_saves = save_dir();
    Outcome r = run_all({"--log", dir.file("my.log"), "--config", dir.file("my.cfg"), "--save-dir",
                         dir.file("mysaves"), "game.nes"});
    EXPECT_EQ(r.status, -1);
    EXPECT_EQ(log_path(), dir.file("my.log"));
    EXPECT_EQ(settings_path(), dir.file("my.cfg"));
    // The save folder is stored with a trailing "/" and is made on disk during start-up, which the
    // stat below confirms.
    EXPECT_EQ(save_dir(), dir.file("mysaves") + "/");
    struct stat st;
    EXPECT_EQ(stat(dir.file("mysaves").c_str(), &st), 0);
    log_set_path(old_log);
    set_settings_path(old_settings);
    set_save_dir(old_saves);
}

// The picture options put their values in force for the run; options not
// given leave the settings as they are, or take the --preset's values.
TEST(CommandLine, PictureOptionsAct) {
    // Both the settings and the preset state are program-wide; they are saved here and restored at
    // the end so later tests see them unchanged.
    VideoSettings saved = video_settings();
    VideoPresetState saved_presets = video_presets();
    video_settings() = VideoSettings{};
    // Contrast is set to 90 before parsing and no option names it, so the check below shows an
    // option not given leaves the setting alone.
    video_settings().contrast = 90;
    CommandLine cl;
    ASSERT_EQ(parse({"--filter", "SuperXBR", "--blend", "on", "--colour", "amber", "--brightness", "120"}, cl).status, -1);
    apply_picture_options(cl);
    EXPECT_EQ(video_settings().filter, 20);
    EXPECT_EQ(video_settings().frame_blend, 1);
    EXPECT_EQ(video_settings().colour_look, 3);
    EXPECT_EQ(video_settings().brightness, 120);
    EXPECT_EQ(video_settings().contrast, 90);
    // A preset fills in what the options leave: "pvm" (filter 2, scanlines
    // 10, grille, glow 6, brightness 125, contrast 105) under --scanlines 25.
    CommandLine p;
    ASSERT_EQ(parse({"--preset", "pvm", "--scanlines", "25"}, p).status, -1);
    apply_picture_options(p);
    EXPECT_EQ(video_settings().filter, 2);
    // --scanlines 25 becomes 5 here and overrides the preset's 10, in line with 37 becoming 7 and
    // 100 becoming 20 in the other tests.
    EXPECT_EQ(video_settings().scanlines, 5);
    EXPECT_EQ(video_settings().mask, 1);
    EXPECT_EQ(video_settings().glow, 6);
    // The preset gives no frame blend, so it stays at the 0 of the reset settings.
    EXPECT_EQ(video_settings().frame_blend, 0);
    EXPECT_EQ(video_settings().brightness, 125);
    EXPECT_EQ(video_settings().contrast, 105);
    video_presets() = saved_presets;
    video_settings() = saved;
}

// The save folder is made at start-up, with the folders above it; one that
// cannot be made or used ends the program at once with a clear line rather
// than failing when the game quits.
TEST(CommandLine, SaveFolderIsMadeOrRefusedAtStartUp) {
    // The nested path does not exist yet, so success shows every folder above the last one is made
    // too.
    TempDir dir;
    std::string old_saves = save_dir();
    Outcome r = run_all({"--save-dir", dir.file("new/deeper/saves"), "game.nes"});
    EXPECT_EQ(r.status, -1) << r.out;
    struct stat st;
    EXPECT_EQ(stat(dir.file("new/deeper/saves").c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));

    std::ofstream(dir.file("plain")) << "a file, not a folder\n";
    struct Case {
        std::string folder, reason;
    } cases[] = {
        {dir.file("plain"), "Not a directory"},
        {dir.file("plain/saves"), "Not a directory"},
    };
    for (const Case& k : cases) {
        r = run_all({"--save-dir", k.folder, "game.nes"});
        EXPECT_EQ(r.status, 2) << k.folder;
        EXPECT_EQ(r.out, "veltones: cannot use '" + k.folder + "' as the save folder: " + k.reason + " (try --help)\n");
        // A refused folder leaves the save folder set by the earlier run in place.
        EXPECT_EQ(save_dir(), dir.file("new/deeper/saves") + "/");  // unchanged
    }
    set_save_dir(old_saves);
}
