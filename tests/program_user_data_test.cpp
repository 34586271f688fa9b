// The real program and user data: a closed terminal (SIGHUP)
// stores the battery RAM like a normal quit, an unreadable battery save and
// a failed state load are named in the window title (under Xvfb), and a loop of SIGKILLs at random
// moments while the program writes battery saves, states and the settings
// file leaves every previous file whole and loadable.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "cart/loader.h"
#include "core/machine.h"
#include "frontend/settings.h"
#include "ines_file.h"
#include "services/save_state.h"
#include "video/video_presets.h"

extern char** environ;

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Starts the program with the extra variables; its output goes to `out`.
pid_t start_program(const std::vector<std::string>& args, const std::vector<std::string>& env,
                    const std::string& out) {
    std::vector<std::string> all_env;
    for (char** e = environ; *e; e++)
        if (std::strncmp(*e, "DISPLAY=", 8) != 0 && std::strncmp(*e, "VELTO_", 6) != 0) all_env.push_back(*e);
    all_env.insert(all_env.end(), env.begin(), env.end());
    std::vector<char*> envp, argv;
    for (std::string& s : all_env) envp.push_back(s.data());
    envp.push_back(nullptr);
    std::string program = VELTO_PROGRAM;
    argv.push_back(program.data());
    std::vector<std::string> copy = args;
    for (std::string& s : copy) argv.push_back(s.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t pid = -1;
    if (posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data()) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

std::string read_all(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

bool wait_for_text(const std::string& path, const std::string& text, std::chrono::milliseconds limit) {
    auto end = Clock::now() + limit;
    while (Clock::now() < end) {
        if (read_all(path).find(text) != std::string::npos) return true;
        std::this_thread::sleep_for(20ms);
    }
    return false;
}

// Runs the program in a window under Xvfb and tells whether a window title
// containing `title` shows up within 20 s; then the program is asked to
// quit (one SIGTERM: it quits without the quit question). The program's
// output goes to `out`.
bool shows_title(const std::vector<std::string>& args, const std::string& title, const std::string& out) {
    std::string script = out + ".sh";
    {
        std::ofstream f(script);
        f << "\"$@\" > '" << out << "' 2>&1 &\n"
          << "pid=$!\n"
          << "found=1\n"
          << "for i in $(seq 100); do\n"
          << "  xdotool search --name '" << title << "' >/dev/null 2>&1 && { found=0; break; }\n"
          << "  sleep 0.2\n"
          << "done\n"
          << "kill -TERM $pid\n"
          << "wait $pid\n"
          << "exit $found\n";
    }
    std::string command = "SDL_AUDIODRIVER=dummy timeout 60 xvfb-run -a -s '-screen 0 1024x768x24' bash '" + script +
                          "' '" + VELTO_PROGRAM + "'";
    for (const std::string& a : args) command += " '" + a + "'";
    return std::system((command + " >/dev/null 2>&1").c_str()) == 0;
}

bool have_xvfb() {
    return std::system("command -v xvfb-run >/dev/null 2>&1 && command -v xdotool >/dev/null 2>&1") == 0;
}

// Without a display: SDL's offscreen video driver.
const std::vector<std::string> kOffscreen = {"SDL_VIDEODRIVER=offscreen", "SDL_AUDIODRIVER=dummy"};

// Exit status, or -signal.
int wait_status(pid_t pid) {
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : WIFSIGNALED(status) ? -WTERMSIG(status) : -1000;
}

constexpr size_t kSave = 8192;

// An NROM game with battery RAM that writes 3C to $6001 and then counts up
// $6000 without end; the rest of its save (filled with A5 before the run)
// is never touched.
struct BatteryGame {
    TempDir dir;
    std::string path = dir.file("Counter.nes");
    std::string saves = dir.file("saves") + "/";
    std::string sav = saves + "Counter.sav";
    std::string config = dir.file("veltones.cfg");
    BatteryGame() {
        Asm a;
        a.label("reset").op({0xA9, 0x3C, 0x8D, 0x01, 0x60});  // LDA #$3C; STA $6001
        a.label("count").op({0xEE, 0x00, 0x60}).jmp("count");  // INC $6000
        write_ines(path, a.bank(), 0x02);
        std::filesystem::create_directories(saves);
        std::vector<uint8_t> save(kSave, 0xA5);
        save[0] = 0;
        std::ofstream(sav, std::ios::binary).write(reinterpret_cast<const char*>(save.data()), kSave);
    }
    std::vector<std::string> args() const { return {"--config", config, "--save-dir", saves, path}; }
};

bool save_whole(const std::string& text) {
    if (text.size() != kSave) return false;
    if (text[1] != 0x3C && static_cast<uint8_t>(text[1]) != 0xA5) return false;
    for (size_t i = 2; i < kSave; i++)
        if (static_cast<uint8_t>(text[i]) != 0xA5) return false;
    return true;
}

}  // namespace

// A closed terminal (SIGHUP), `kill` (SIGTERM) and Ctrl+C (SIGINT) each end
// the program through the normal shut-down, at the first signal and without
// the quit question: the battery RAM and the settings are stored and the
// program says goodbye.
TEST(ProgramUserData, StopSignalsStoreTheBatteryRamAndSettings) {
    for (int sig : {SIGHUP, SIGTERM, SIGINT}) {
        BatteryGame g;
        const std::string out = g.dir.file("out.txt");
        pid_t pid = start_program(g.args(), kOffscreen, out);
        ASSERT_GT(pid, 0);
        ASSERT_TRUE(wait_for_text(out, "VeltoNES: loaded " + g.path, 20s)) << read_all(out);
        std::this_thread::sleep_for(300ms);  // the game writes its battery RAM
        kill(pid, sig);
        EXPECT_EQ(wait_status(pid), 0) << strsignal(sig) << "\n" << read_all(out);
        const std::string text = read_all(out);
        EXPECT_NE(text.find("VeltoNES: saved " + g.sav + "\n"), std::string::npos) << strsignal(sig) << "\n" << text;
        EXPECT_NE(text.find("VeltoNES: bye\n"), std::string::npos) << strsignal(sig) << "\n" << text;
        const std::string save = read_all(g.sav);
        EXPECT_TRUE(save_whole(save)) << strsignal(sig);
        EXPECT_EQ(save[1], 0x3C) << strsignal(sig) << ": the game's RAM was not stored";
        EXPECT_EQ(read_all(g.config).rfind("volume 100\n", 0), 0u) << strsignal(sig) << ": no settings written";
    }
}

// An unreadable save is named in the window title, and kept as it is.
TEST(ProgramUserData, UnreadableSaveIsShownInTheTitleAndKept) {
    if (!have_xvfb()) GTEST_SKIP() << "xvfb-run or xdotool not installed: window tests skipped";
    BatteryGame g;
    std::filesystem::remove(g.sav);
    ASSERT_EQ(mkfifo(g.sav.c_str(), 0644), 0);
    const std::string out = g.dir.file("out.txt");
    EXPECT_TRUE(shows_title(g.args(), "Counter.nes - save: battery save unreadable", out)) << read_all(out);
    EXPECT_TRUE(std::filesystem::is_fifo(g.sav));
    const std::string text = read_all(out);
    EXPECT_NE(text.find("VeltoNES: not saving " + g.sav + ": it could not be read at the start"), std::string::npos)
        << text;
    EXPECT_NE(text.find("VeltoNES: bye\n"), std::string::npos) << text;
}

// A state request that fails is shown in the title with its reason.
TEST(ProgramUserData, FailedStateLoadIsShownInTheTitle) {
    if (!have_xvfb()) GTEST_SKIP() << "xvfb-run or xdotool not installed: window tests skipped";
    BatteryGame g;
    const std::string out = g.dir.file("out.txt");
    std::vector<std::string> args = g.args();
    args.insert(args.begin(), {"--state", "3"});
    EXPECT_TRUE(shows_title(args, "Counter.nes - state: could not load the state: no saved state in this slot", out))
        << read_all(out);
}

// Killed at random moments while it writes the battery save after every
// frame, a state on every pass of the main loop and the settings file just
// as often (VELTO_WRITE_TEST): every file left behind is a whole one, and
// the state files the kills left are loaded by the program.
TEST(ProgramUserData, KilledWhileWritingLeavesEveryFileWhole) {
    BatteryGame g;
    // The file as the program writes it: the picture settings' lines and the
    // drive-sounds switches too.
    Settings defaults;
    std::string video_lines[5];
    video_keys_write(VideoSettings{}, video_lines);
    for (int i = 0; i < 5; i++) defaults.kept[KEPT_VIDEO + i] = video_lines[i];
    defaults.kept[KEPT_DRIVE_SOUNDS] = "1 1";
    const std::string settings_text = format_settings(defaults, InputSettings{}.bindings, false);
    std::ofstream(g.config, std::ios::binary) << settings_text;
    const std::string state = g.saves + "states/Counter.st0";
    const std::string head = read_all(g.path).substr(16);
    const uint32_t game_crc = crc32(reinterpret_cast<const uint8_t*>(head.data()), head.size());
    std::vector<std::string> env = kOffscreen;
    env.push_back("VELTO_WRITE_TEST=1");

    std::mt19937 random(12345);
    std::uniform_int_distribution<int> moment_ms(0, 500);
    // The moments count from the program's "loaded" line, so a slow start on
    // a busy machine does not leave every kill before the first write. The
    // loop runs 5 s, longer (up to 60 s) until the kills have left a changed
    // battery save and a state file.
    const auto start = Clock::now();
    int runs = 0, save_changes = 0;
    uint8_t last_count = 0;
    std::vector<std::string> states;  // each different state file the kills left
    while (Clock::now() < start + 5s || ((save_changes == 0 || states.empty()) && Clock::now() < start + 60s)) {
        const std::string out = g.dir.file("out.txt");
        pid_t pid = start_program(g.args(), env, out);
        ASSERT_GT(pid, 0);
        const bool loaded = wait_for_text(out, "VeltoNES: loaded " + g.path, 20s);
        std::this_thread::sleep_for(std::chrono::milliseconds(moment_ms(random)));
        kill(pid, SIGKILL);
        EXPECT_EQ(wait_status(pid), -SIGKILL);
        runs++;
        SCOPED_TRACE("run " + std::to_string(runs));
        ASSERT_TRUE(loaded) << read_all(out);

        const std::string save = read_all(g.sav);
        ASSERT_TRUE(save_whole(save)) << "battery save of " << save.size() << " bytes";
        if (static_cast<uint8_t>(save[0]) != last_count) save_changes++;
        last_count = static_cast<uint8_t>(save[0]);

        ASSERT_EQ(read_all(g.config), settings_text);

        if (access(state.c_str(), F_OK) == 0) {
            // Whole: the header of this game and the full machine block.
            const std::string bytes = read_all(state);
            ASSERT_EQ(bytes.size(), kStateHeaderSize + sizeof(Machine));
            ASSERT_EQ(bytes.substr(0, 4), "VNST");
            uint32_t crc = 0;
            std::memcpy(&crc, bytes.data() + 12, 4);
            ASSERT_EQ(crc, game_crc);
            if (states.empty() || states.back() != bytes) states.push_back(bytes);
        }
    }
    // The kills did land while the program was writing.
    EXPECT_GE(runs, 5);
    EXPECT_GT(save_changes, 0);
    ASSERT_FALSE(states.empty());
    // The first and the last state the kills left load in the program (the
    // test binary has hooks of its own, so its layout fingerprint is not the
    // program's and it cannot judge that by itself).
    for (size_t i : {size_t{0}, states.size() - 1}) {
        std::ofstream(state, std::ios::binary | std::ios::trunc) << states[i];
        std::vector<std::string> args = g.args();
        args.insert(args.begin(), {"--state", "0"});
        const std::string out = g.dir.file("check.txt");
        pid_t pid = start_program(args, kOffscreen, out);
        ASSERT_GT(pid, 0);
        EXPECT_TRUE(wait_for_text(out, "VeltoNES: state loaded\n", 30s))
            << "state " << i << " of " << states.size() << "\n" << read_all(out);
        kill(pid, SIGTERM);
        EXPECT_EQ(wait_status(pid), 0) << read_all(out);
    }
}
