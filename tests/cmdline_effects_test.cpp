// What every command-line option does: each option of the table is run the
// way the program starts (command line, settings file, overrides, the
// emulator's start-up choices) and its effect is checked on the program's
// state, or its message and exit status when it ends the program. Options
// whose effect shows only in the window name the window test that checks
// it; options of features still being finished are listed as pending (none now).
#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>

#include <cctype>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "core/emu_thread.h"
#include "frontend/cmdline.h"
#include "frontend/log.h"
#include "frontend/paths.h"
#include "frontend/settings.h"
#include "frontend/start_choices.h"
#include "input/bindings.h"
#include "ines_file.h"
#include "services/cheats.h"
#include "video/palette.h"
#include "video/video_presets.h"
#include "video/video_settings.h"

namespace {

// Reads a whole file as bytes; a file that cannot be opened gives an empty string.
std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The program's state once started as far as the window.
struct Started {
    int status = -1;      // an exit status when the command line ended the program
    std::string out;
    CommandLine cl;
    // Made only when parse_command_line returned a negative status, so a check may use e only for
    // options that let the program go on.
    std::unique_ptr<Emulator> e;
    // Reads the program-wide settings rather than a copy, so a check sees their state at the
    // moment it runs.
    const Settings& s() const { return program_settings(); }
};

// Everything a start changes, put back afterwards.
struct ProgramState {
    // The members copy the program-wide state when a ProgramState is made, and the destructor puts
    // it back, so one option's run never changes the start of the next.
    Settings settings = program_settings();
    VideoSettings video = video_settings();
    VideoPresetState presets = video_presets();
    std::string settings_file = settings_path(), saves = save_dir(), log = log_path();
    ~ProgramState() {
        program_settings() = settings;
        video_settings() = video;
        video_presets() = presets;
        palette_reset_all();
        set_settings_path(settings_file);
        set_save_dir(saves);
        log_set_path(log);
        // The cheat engine is reset to fixed values, switched on with 2 minutes and no overrides.
        // The environment variables that some options set are removed.
        CheatEngine& c = cheat_engine();
        cheats_take_command_line(c, {}, -1, -1);
        c.cheats_on = c.saved_on = true;
        c.switch_overridden = c.minutes_overridden = false;
        c.deep_minutes = c.saved_minutes = 2;
        for (const char* v : {"VELTO_AUTOSTART", "VELTO_AUDIO_DUMP", "VELTO_TRACE_FRAME", "VELTO_JAMTRACE"}) unsetenv(v);
    }
};

// Starts like the program's main: the command line (with --config naming
// `folder`/v.cfg holding `file`), the settings file, the overrides, then the
// emulator's choices as if the game had started.
Started start(const std::string& folder, const std::string& file, std::vector<std::string> args) {
    // The settings file is truncated and rewritten, so no text from the previous case is left in
    // it.
    std::ofstream(folder + "/v.cfg", std::ios::binary | std::ios::trunc) << file;
    // Settings and picture settings start from their defaults, so only this case's file and
    // options decide them.
    program_settings() = Settings{};
    video_settings() = VideoSettings{};
    palette_reset_all();
    // The program name, --config and --save-dir go in front. A case's own --config or --save-dir
    // comes later and wins, as those two rows check.
    args.insert(args.begin(), {"veltones", "--config", folder + "/v.cfg", "--save-dir", folder + "/saves"});
    // argv points into the strings of args, which stay alive and unchanged until parsing is done.
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    Started r;
    // Standard output is captured across both the parse and the start, so anything either prints
    // ends up in out.
    testing::internal::CaptureStdout();
    r.status = parse_command_line(static_cast<int>(args.size()), argv.data(), r.cl);
    // A negative status means the command line lets the program go on. The settings file is then
    // read, the options override it, and the emulator is made and given its start choices, in the
    // order main uses.
    if (r.status < 0) {
        read_settings();
        apply_command_line_overrides(r.cl);
        r.e = make_emulator();
        apply_start_choices(r.cl, *r.e);
        apply_after_start(r.cl, *r.e, true);
    }
    r.out = testing::internal::GetCapturedStdout();
    return r;
}

struct Effect {
    const char* option;
    std::vector<std::string> args;  // the whole command line after the file places; G: the game, T: the folder
    const char* file;               // the settings file's text
    // check receives the started state and the test folder, so it can find files the option wrote
    // there.
    std::function<bool(const Started&, const std::string& folder)> check;
};

const char kView1[] = "volume 100\nview 1\n";  // stretched, in a window
const char kView3[] = "volume 100\nview 3\n";  // stretched, full screen

// True when the option's value is in force, the setting is marked overridden, and the value kept
// for the settings file is still the file's. For example, --volume 150 over "volume 80" needs
// value 150, overridden, and file value 80.
bool in_force(const OverridableSetting& s, int value, int file_value) {
    return s.value == value && s.overridden && setting_file_value(s) == file_value;
}

// A picture setting chosen for this run: in force, and marked so that the
// settings file keeps the value it had.
bool picture_in_force(int index, int value) {
    return video_setting_get(video_settings(), index) == value && (video_presets().override_mask & (1u << index));
}

const std::vector<Effect>& effects() {
    using S = const Started&;
    using F = const std::string&;
    // Each row's check compares the option's value with the file value the row gives, or, for an
    // empty file, with the value the check names as the file's. Options that end the program check
    // status 0 and what they printed.
    static const std::vector<Effect> table = {
        {"--help", {"--help"}, "", [](S r, F) { return r.status == 0 && r.out == kUsageText; }},
        {"--version", {"--version"}, "", [](S r, F) { return r.status == 0 && r.out == kVersionLine; }},
        {"--list-mappers", {"--list-mappers"}, "",
         [](S r, F) { return r.status == 0 && r.out.rfind("Supported mappers (", 0) == 0; }},
        {"--info", {"--info", "G"}, "",
         [](S r, F) { return r.status == 0 && r.out.find("CRC32 ") != std::string::npos && r.out.find("accessory: ") != std::string::npos; }},
        {"--fullscreen", {"--fullscreen"}, kView1, [](S r, F) { return in_force(r.s().view, 3, 1); }},
        {"--window", {"--window"}, kView3, [](S r, F) { return in_force(r.s().view, 1, 3); }},
        {"--stretch", {"--stretch"}, "volume 100\nview 2\n", [](S r, F) { return in_force(r.s().view, 3, 2); }},
        {"--aspect", {"--aspect"}, kView3, [](S r, F) { return in_force(r.s().view, 2, 3); }},
        {"--frameskip", {"--frameskip", "4"}, "",
         [](S r, F) { return in_force(r.s().frameskip, 4, 0) && r.e->handoff.frame_skip == 4; }},
        {"--volume", {"--volume", "150"}, "volume 80\n", [](S r, F) { return in_force(r.s().volume, 150, 80); }},
        {"--warp", {"--warp", "off"}, "",
         [](S r, F) { return in_force(r.s().warp, 0, 2) && r.e->requests.warp_mode.load() == 0; }},
        {"--lights", {"--lights", "screen"}, "",
         [](S r, F) { return in_force(r.s().disk_lights, 2, 0) && in_force(r.s().tape_lights, 2, 0); }},
        {"--light-size", {"--light-size", "70"}, "",
         [](S r, F) { return in_force(r.s().disk_light_size, 70, 50) && in_force(r.s().tape_light_size, 70, 50); }},
        {"--disk-lights", {"--disk-lights", "title"}, "",
         [](S r, F) { return in_force(r.s().disk_lights, 1, 0) && !r.s().tape_lights.overridden; }},
        {"--tape-lights", {"--tape-lights", "window"}, "",
         [](S r, F) { return in_force(r.s().tape_lights, 2, 0) && !r.s().disk_lights.overridden; }},
        {"--disk-light-size", {"--disk-light-size", "10"}, "",
         [](S r, F) { return in_force(r.s().disk_light_size, 10, 50) && !r.s().tape_light_size.overridden; }},
        {"--tape-light-size", {"--tape-light-size", "10"}, "",
         [](S r, F) { return in_force(r.s().tape_light_size, 10, 50) && !r.s().disk_light_size.overridden; }},
        {"--fps", {"--fps", "title"}, "", [](S r, F) { return in_force(r.s().fps, 2, 0); }},
        {"--fps-size", {"--fps-size", "30"}, "", [](S r, F) { return in_force(r.s().fps_size, 30, 50); }},
        {"--underruns", {"--underruns", "off"}, "", [](S r, F) { return in_force(r.s().osd_underruns, 0, 2); }},
        {"--overruns", {"--overruns", "screen"}, "", [](S r, F) { return in_force(r.s().osd_overruns, 1, 0); }},
        {"--speed", {"--speed", "title"}, "", [](S r, F) { return in_force(r.s().osd_speed, 2, 0); }},
        {"--osd-size", {"--osd-size", "250"}, "", [](S r, F) { return in_force(r.s().osd_size, 250, 100); }},
        {"--mute", {"--mute"}, "volume 80\n", [](S r, F) { return in_force(r.s().volume, 0, 80); }},
        {"--filter", {"--filter", "scale2x"}, "", [](S, F) { return picture_in_force(0, 3); }},
        {"--scanlines", {"--scanlines", "50"}, "", [](S, F) { return picture_in_force(1, 10); }},
        {"--mask", {"--mask", "slot"}, "", [](S, F) { return picture_in_force(2, 2); }},
        {"--curve", {"--curve", "medium"}, "", [](S, F) { return picture_in_force(3, 8); }},
        {"--blend", {"--blend", "on"}, "", [](S, F) { return picture_in_force(4, 1); }},
        {"--smoothing", {"--smoothing", "1.5"}, "", [](S, F) { return picture_in_force(5, 15); }},
        {"--glow", {"--glow", "strong"}, "", [](S, F) { return picture_in_force(6, 12); }},
        {"--vignette", {"--vignette", "on"}, "", [](S, F) { return picture_in_force(7, 1); }},
        {"--colour", {"--colour", "sepia"}, "", [](S, F) { return picture_in_force(8, 4); }},
        {"--color", {"--color", "amber"}, "", [](S, F) { return picture_in_force(8, 3); }},
        {"--brightness", {"--brightness", "120"}, "", [](S, F) { return picture_in_force(9, 120); }},
        {"--contrast", {"--contrast", "80"}, "", [](S, F) { return picture_in_force(10, 80); }},
        {"--preset", {"--preset", "green"}, "",
         [](S, F) {
             // The preset counts only if every picture setting matches it and is marked as chosen
             // for this run.
             const VideoSettings want = ready_preset(13);
             for (int i = 0; i < kVideoSettingCount; i++)
                 if (!picture_in_force(i, video_setting_get(want, i))) return false;
             return true;
         }},
        {"--palette", {"--palette", "sony"}, "",
         [](S, F) { return palette_state().palette_index == 2 && palette_setting_value() == 0; }},
        {"--border", {"--border", "crop"}, "",
         [](S, F) { return palette_state().border_mode == 2 && border_setting_value() == 0; }},
        // The picture unit's mode reaches the emulator; the file keeps its value.
        {"--fast-ppu", {"--fast-ppu"}, "fastppu 0\n",
         [](S r, F) { return in_force(r.s().fast_ppu, 1, 0) && r.e->console.fast_ppu; }},
        {"--exact-ppu", {"--exact-ppu"}, "fastppu 1\n",
         [](S r, F) { return in_force(r.s().fast_ppu, 0, 1) && !r.e->console.fast_ppu; }},
        {"--run-ahead", {"--run-ahead", "2"}, "",
         [](S r, F) { return in_force(r.s().run_ahead, 2, 0) && r.e->run_ahead == 2; }},
        {"--game-speed", {"--game-speed", "200"}, "",
         [](S r, F) { return in_force(r.s().game_speed, 200, 100) && r.e->requests.game_speed.load() == 200; }},
        {"--dir", {"--dir", "T/saves/.."}, "", [](S r, F t) {
             // realpath resolves "T/saves/.." back to the test folder, and cl.dir must hold that
             // full path. Given nullptr, realpath allocates its result, so it is released with
             // free.
             char* full = realpath(t.c_str(), nullptr);
             bool ok = full && r.cl.dir == full;
             std::free(full);
             return ok;
         }},
        {"--cheat-scan", {"--cheat-minutes", "3", "--cheat-scan", "T/saves"}, "",
         [](S r, F) {
             // --cheat-scan ends the program with status 0, and its message uses the 3 minutes
             // given by --cheat-minutes before it.
             return r.status == 0 &&
                    r.out.find("Velto cheat engine: deep search, 3 minute(s) of play per game") != std::string::npos;
         }},
        {"--cheat", {"--cheat", "SXIOPO", "--cheat", "0300:05"}, "",
         [](S, F) {
             // Codes are kept as typed and in order, including the "0300:05" form.
             return cheat_engine().command_line_codes == std::vector<std::string>{"SXIOPO", "0300:05"};
         }},
        {"--cheats", {"--cheats", "off"}, "", [](S, F) { return !cheat_engine().cheats_on && cheat_engine().saved_on; }},
        {"--cheat-minutes", {"--cheat-minutes", "7"}, "",
         [](S, F) { return cheat_engine().deep_minutes == 7 && cheat_engine().saved_minutes == 2; }},
        {"--state", {"--state", "3"}, "",
         [](S r, F) { return r.e->requests.state_slot == 3 && r.e->requests.state_request == STATE_LOAD; }},
        {"--load-state", {"--load-state", "0"}, "",
         [](S r, F) { return r.e->requests.state_slot == 0 && r.e->requests.state_request == STATE_LOAD; }},
        {"--state-slot", {"--state-slot", "7"}, "",
         [](S r, F) { return r.e->requests.state_slot == 7 && r.e->requests.state_request == STATE_NONE; }},
        {"--machine", {"--machine", "pal"}, "", [](S r, F) { return r.e->load_settings.region == 1; }},
        {"--dump-frame", {"--test", "G", "3", "--dump-frame", "T/shot.ppm"}, "",
         [](S r, F t) { return r.status == 0 && read_file(t + "/shot.ppm").rfind("P6\n256 240\n255\n", 0) == 0; }},
        {"--log", {"--log", "T/my.log"}, "", [](S, F t) { return log_path() == t + "/my.log"; }},
        {"--region", {"--region", "dendy"}, "", [](S r, F) { return r.e->load_settings.region == 2; }},
        {"--ram-fill", {"--ram-fill", "0x80"}, "",
         [](S r, F) { return r.e->console.ram_fill == 0x80 && r.e->load_settings.ram_fill == 0x80; }},
        {"--no-rewind", {"--no-rewind"}, "", [](S r, F) { return r.e->rewind.capacity == 0; }},
        {"--accessory", {"--accessory", "zapper"}, "", [](S r, F) { return r.e->input.acc.pending == 2; }},
        {"--config", {"--config", "T/other.cfg"}, "",
         [](S r, F t) { return settings_path() == t + "/other.cfg" && r.s().volume.value == 42; }},
        {"--save-dir", {"--save-dir", "T/elsewhere"}, "", [](S, F t) { return save_dir() == t + "/elsewhere/"; }},
        {"--test", {"--test", "G", "3"}, "",
         [](S r, F) { return r.status == 0 && r.out.find("VeltoNES: ran 3 frames headless\n") != std::string::npos; }},
        {"--nestest", {"--nestest", "G"}, "",
         [](S r, F) { return r.status == 0 && r.out.find("\nC000 ") != std::string::npos; }},
        {"--autostart", {"--autostart"}, "", [](S, F) { return std::getenv("VELTO_AUTOSTART") == std::string("1"); }},
        {"--autostart-a", {"--autostart-a"}, "",
         [](S, F) { return std::getenv("VELTO_AUTOSTART") == std::string("2"); }},
        {"--audio-dump", {"--audio-dump", "T/a.raw"}, "",
         [](S, F t) { return std::getenv("VELTO_AUDIO_DUMP") == t + "/a.raw"; }},
        {"--trace-frame", {"--trace-frame", "12"}, "",
         [](S, F) { return std::getenv("VELTO_TRACE_FRAME") == std::string("12"); }},
        {"--jam-trace", {"--jam-trace"}, "", [](S, F) { return std::getenv("VELTO_JAMTRACE") == std::string("1"); }},
    };
    // The static table is built on the first call and shared by both tests that read it.
    return table;
}

// Options whose effect is seen only in the program's window (or with
// controllers plugged in, or in a whole run of the program with a disk),
// with the test that checks it.
const std::map<std::string, std::string> kEffectInWindowTests = {
    {"--no-menu-grow", "MenuWindow.MenuOptionsAct"},
    {"--random", "MenuWindow.MenuOptionsAct"},
    {"--menu-page", "MenuWindow.MenuOptionsAct"},
    {"--menu", "CommandLineWindow.MenuVsyncAndOnScreenInfoAct"},
    {"--vsync", "CommandLineWindow.MenuVsyncAndOnScreenInfoAct"},
    {"--swap-pads", "Controllers.SwapPadsStartsWithSlotTwo"},
    {"--gpu", "GpuWindow.FailuresFallBackWithTheirReason"},
    {"--bios", "FdsProgram.SubstituteBiosPassesItsRegisterChecksAndPlaysTheWave"},
    {"--make-blank-disk", "FdsProgram.MakeBlankDiskWritesOnceAndRefusesToReplace"},
    {"--side", "DriveTest.SideOptionChoosesTheStartingSide"},
};

// Options of features not built yet: they parse and refuse bad values
// (CommandLine.EveryRowAcceptsAGoodValueAndRefusesABadOne) and their effect
// is to be checked here once it is in.
const std::set<std::string> kEffectPendingUntilMerge = {};

// Replaces a row's placeholders: "G" becomes the game file, and "T/..." goes under the folder.
// With folder "/tmp/x", "T/saves" becomes "/tmp/x/saves".
std::string fill(const std::string& arg, const std::string& folder, const std::string& game) {
    if (arg == "G") return game;
    // substr(1) drops only the T and keeps the slash.
    if (arg.rfind("T/", 0) == 0) return folder + arg.substr(1);
    return arg;
}

}  // namespace

TEST(CommandLineEffects, EveryOptionIsCheckedOrListed) {
    size_t count = 0;
    const OptionSpec* table = option_table(&count);
    std::set<std::string> checked;
    for (const Effect& k : effects()) checked.insert(k.option);
    // checked is a set, so an option named twice in the effect table makes it smaller than the
    // table.
    EXPECT_EQ(checked.size(), effects().size()) << "an option is in the effect table twice";
    for (size_t i = 0; i < count; i++) {
        const std::string name = table[i].name;
        // places counts the lists that name this option: 0 means the option is unchecked, 2 or
        // more means it is listed twice.
        int places = static_cast<int>(checked.count(name)) + static_cast<int>(kEffectInWindowTests.count(name)) +
                     static_cast<int>(kEffectPendingUntilMerge.count(name));
        EXPECT_EQ(places, 1) << name << " must be in exactly one of the effect table, the window list and the "
                                       "pending list";
    }
    // The option count is pinned, so adding or removing an option fails here until the lists are
    // brought into line.
    EXPECT_EQ(count, 77u);
    // With every option in exactly one list, equal totals also mean that no list names something
    // that is not an option.
    EXPECT_EQ(checked.size() + kEffectInWindowTests.size() + kEffectPendingUntilMerge.size(), count);
}

TEST(CommandLineEffects, EachOptionActs) {
    TempDir dir;
    const std::string game = dir.file("Plain Game.nes");
    Asm a;
    // The game only initialises and loops forever, which is enough for options that start a game
    // or run a few frames.
    a.label("reset").init().label("loop").jmp("loop");
    ASSERT_TRUE(write_ines(game, a.bank()));
    // other.cfg gives the --config row a volume of 42 to look for.
    std::ofstream(dir.file("other.cfg")) << "volume 42\n";
    // The saves folder must exist for the --dir and --cheat-scan rows, which name it.
    mkdir(dir.file("saves").c_str(), 0755);
    for (const Effect& k : effects()) {
        SCOPED_TRACE(k.option);
        // Declared inside the loop, so the program state is put back after every row.
        ProgramState keep;
        std::vector<std::string> args;
        for (const std::string& arg : k.args) args.push_back(fill(arg, dir.path, game));
        Started r = start(dir.path, k.file, args);
        // On failure the status and the captured output are printed with the option's name.
        EXPECT_TRUE(k.check(r, dir.path)) << "status " << r.status << "\n" << r.out;
    }
    // Without --no-rewind the rewind history is there.
    ProgramState keep;
    Started r = start(dir.path, "", {});
    EXPECT_GT(r.e->rewind.capacity, 0);
    // A --dir folder that cannot be opened is said, and the saved one is kept.
    r = start(dir.path, "", {"--dir", dir.file("missing")});
    EXPECT_NE(r.out.find("veltones: cannot open folder '" + dir.file("missing") + "'\n"), std::string::npos);
    EXPECT_EQ(r.cl.dir, "");
}

// The modes that only look at or test a game leave the log of the window
// runs as it is; --log gives them a log of their own.
TEST(CommandLineEffects, InfoAndTestModesLeaveTheLogAlone) {
    TempDir dir;
    const std::string game = dir.file("Plain Game.nes");
    Asm a;
    a.label("reset").init().label("loop").jmp("loop");
    ASSERT_TRUE(write_ines(game, a.bank()));
    mkdir(dir.file("saves").c_str(), 0755);
    // The log starts with a line from an earlier window run. Each mode runs with that log in place
    // and must leave it untouched, including --info on a missing file.
    const std::string log = dir.file("errors.log");
    const std::string before = "2026-01-01 10:00:00  INFO   load: game started  (/games/Last Game.nes)\n";
    for (const std::vector<std::string>& args :
         std::vector<std::vector<std::string>>{{"--info", game}, {"--test", game, "2"}, {"--nestest", game},
                                               {"--info", dir.file("missing.nes")}}) {
        SCOPED_TRACE(args[0] + " " + args[1]);
        ProgramState keep;
        log_set_path(log);
        std::ofstream(log, std::ios::trunc) << before;
        start(dir.path, "", args);
        EXPECT_EQ(read_file(log), before);
    }
    ProgramState keep;
    // --log placed before --info sends this run's messages to test.log, which must record the game
    // being loaded with its full path.
    std::vector<std::string> args = {"--log", dir.file("test.log"), "--info", game};
    Started r = start(dir.path, "", args);
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(read_file(dir.file("test.log")).find("INFO   load: game started  (" + game + ")\n"), std::string::npos);
}

// An over-long path is refused with the bad-value line, never cut to the
// name of another file.
TEST(CommandLineEffects, OverLongPathsAreRefused) {
    // longest is one byte shorter than too_long. Every refused case uses too_long, and the last
    // check uses longest.
    const std::string longest(4095, 'p'), too_long(4096, 'p');
    size_t count = 0;
    const OptionSpec* table = option_table(&count);
    int path_options = 0;
    for (const char* option : {"--info", "--make-blank-disk", "--dir", "--cheat-scan", "--dump-frame", "--log",
                               "--bios", "--config", "--save-dir", "--nestest", "--audio-dump"}) {
        SCOPED_TRACE(option);
        // The option must still be in the table, so a renamed option fails here instead of being
        // skipped.
        const OptionSpec* row = nullptr;
        for (size_t i = 0; i < count; i++)
            if (std::string(table[i].name) == option) row = &table[i];
        ASSERT_NE(row, nullptr);
        path_options++;
        std::vector<std::string> args = {"veltones", option, too_long};
        std::vector<char*> argv = {args[0].data(), args[1].data(), args[2].data(), nullptr};
        CommandLine cl;
        testing::internal::CaptureStdout();
        int status = parse_arguments(3, argv.data(), cl);
        std::string out = testing::internal::GetCapturedStdout();
        if (std::string(option) == "--make-blank-disk") {
            EXPECT_NE(status, 0);  // never written, whatever the disk writer says
            continue;
        }
        // Status 2 and the bad-value line, with the whole value quoted.
        EXPECT_EQ(status, 2);
        EXPECT_EQ(out, "veltones: bad value '" + too_long + "' for " + option + " (try --help)\n");
        EXPECT_EQ(unsetenv("VELTO_AUDIO_DUMP"), 0);
    }
    // Confirms that the loop ran for each of the 11 path options.
    EXPECT_EQ(path_options, 11);
    // The game file and the game of --test.
    for (std::vector<std::string> args : {std::vector<std::string>{"veltones", too_long},
                                          std::vector<std::string>{"veltones", "--test", too_long, "5"},
                                          std::vector<std::string>{"veltones", "--test", "g.nes", "5", too_long + ".ppm"}}) {
        std::vector<char*> argv;
        for (std::string& s : args) argv.push_back(s.data());
        argv.push_back(nullptr);
        CommandLine cl;
        testing::internal::CaptureStdout();
        int status = parse_arguments(static_cast<int>(args.size()), argv.data(), cl);
        std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(status, 2);
        EXPECT_EQ(out.rfind("veltones: bad value '" + too_long, 0), 0u) << out.substr(0, 40);
        // Nothing is stored from a refused value.
        EXPECT_TRUE(cl.game_path.empty() && cl.test_picture.empty());
    }
    // 4095 bytes are taken whole.
    std::vector<std::string> args = {"veltones", "--config", longest, longest};
    std::vector<char*> argv = {args[0].data(), args[1].data(), args[2].data(), args[3].data(), nullptr};
    CommandLine cl;
    // -1 is the status of a command line that lets the program go on.
    EXPECT_EQ(parse_arguments(4, argv.data(), cl), -1);
    EXPECT_EQ(cl.config, longest);
    EXPECT_EQ(cl.game_path, longest);
}

// --help, --version and --list-mappers create and change nothing: the
// program run from a fresh folder leaves it (and its home and working
// folders) as they were.
TEST(CommandLineEffects, InformationOptionsWriteNothing) {
    TempDir dir;
    const std::string bin = dir.file("bin");
    mkdir(bin.c_str(), 0755);
    mkdir(dir.file("home").c_str(), 0755);
    mkdir(dir.file("work").c_str(), 0755);
    // The copy sits inside the listed tree, so anything the program writes next to itself also
    // shows in the listing.
    std::string copy = "cp '" + std::string(VELTO_PROGRAM) + "' '" + bin + "/veltones'";
    ASSERT_EQ(std::system(copy.c_str()), 0);
    auto listing = [&]() {
        // The listing is written beside the tree, not inside it, so it does not list itself; it is
        // removed after reading.
        const std::string file = dir.path + ".listing";
        // Every path with its size and modification time, sorted, so any file created or changed
        // alters the text.
        std::string cmd = "cd '" + dir.path + "' && find . -printf '%p %s %T@\\n' | sort > '" + file + "'";
        EXPECT_EQ(std::system(cmd.c_str()), 0);
        std::string text = read_file(file);
        std::remove(file.c_str());
        return text;
    };
    const std::string before = listing();
    for (const char* option : {"--help", "--version", "--list-mappers", "-h", "-V"}) {
        // Run from the empty work folder with HOME set to the empty home folder, so a file written
        // in either one shows up in the listing.
        std::string cmd = "cd '" + dir.file("work") + "' && HOME='" + dir.file("home") + "' '" + bin +
                          "/veltones' " + option + " > /dev/null";
        EXPECT_EQ(std::system(cmd.c_str()), 0) << option;
        EXPECT_EQ(listing(), before) << option;
    }
}

// COMMANDS.md describes every option of the table (outside the usage text,
// which CommandLine.HelpPrintsTheUsageTextOfCommandsMd keeps equal to
// --help) and every key of the settings file and its companions.
TEST(CommandsDocument, DescribesEveryOptionAndSetting) {
    // The three sections must all be present and in this order.
    const std::string doc = read_file(std::string(VELTO_SOURCE_DIR) + "/COMMANDS.md");
    const size_t options_at = doc.find("## Every option\n"), settings_at = doc.find("## The settings file\n"),
                 usage_at = doc.find("## The usage text\n");
    ASSERT_NE(options_at, std::string::npos);
    ASSERT_NE(settings_at, std::string::npos);
    ASSERT_NE(usage_at, std::string::npos);
    ASSERT_LT(options_at, settings_at);
    ASSERT_LT(settings_at, usage_at);
    // Only the text before the usage section counts, so an option named only in the usage text
    // does not pass.
    const std::string before_usage = doc.substr(0, usage_at);
    size_t count = 0;
    const OptionSpec* table = option_table(&count);
    for (size_t i = 0; i < count; i++) {
        // The backtick in front requires the name to appear as the start of a code span.
        EXPECT_NE(before_usage.find(std::string("`") + table[i].name), std::string::npos) << table[i].name;
        if (table[i].short_name) {
            EXPECT_NE(before_usage.find(std::string("`") + table[i].short_name), std::string::npos) << table[i].short_name;
        }
    }
    // Every key the writer can write, and the older "lights" it only reads.
    Settings s;
    for (std::string& line : s.kept) line = "1";
    s.dir = "/games";
    s.pick = "Game.nes";
    // The writer's output plus the older "lights" line gives every key to look for.
    const std::string file = format_settings(s, default_bindings(), false) + "lights 0 50\n";
    const std::string settings = doc.substr(settings_at, usage_at - settings_at);
    std::istringstream lines(file);
    std::string line;
    int keys = 0;
    while (std::getline(lines, line)) {
        if (line.empty() || !std::isalpha(static_cast<unsigned char>(line[0]))) continue;  // the bindings' rows
        // The key is the text up to the first space.
        std::string key = line.substr(0, line.find(' '));
        EXPECT_NE(settings.find("`" + key + "`"), std::string::npos) << key;
        keys++;
    }
    // The key count is pinned, including "lights", so a new key changes it and must also be
    // described.
    EXPECT_EQ(keys, 26);
    // Each companion file must appear in backticks as veltones followed by its ending.
    for (const char* companion : {"-fds.cfg", "-tape.cfg", "-cheats.cfg"})
        EXPECT_NE(settings.find(std::string("`veltones") + companion + "`"), std::string::npos) << companion;
}
