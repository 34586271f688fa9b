// The real program under Xvfb and user data: a closed terminal (SIGHUP)
// stores the battery RAM like a normal quit, an unreadable battery save is
// named in the window title and kept, and a loop of SIGKILLs at random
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
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "cart/loader.h"
#include "core/console.h"
#include "frontend/log.h"
#include "frontend/paths.h"
#include "frontend/settings.h"
#include "ines_file.h"
#include "core/machine.h"
#include "services/save_state.h"

extern char** environ;

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// An X server of our own for the whole test, found by -displayfd.
struct XServer {
    pid_t pid = -1;
    std::string display;
    XServer() {
        if (access("/usr/bin/Xvfb", X_OK) != 0) return;
        int fds[2];
        if (pipe(fds) != 0) return;
        pid = fork();
        if (pid == 0) {
            close(fds[0]);
            int null = open("/dev/null", O_WRONLY);
            dup2(null, 1);
            dup2(null, 2);
            std::string fd = std::to_string(fds[1]);
            execl("/usr/bin/Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1024x768x24", "-nolisten",
                  "tcp", static_cast<char*>(nullptr));
            _exit(127);
        }
        close(fds[1]);
        char buf[32] = {};
        ssize_t n = read(fds[0], buf, sizeof buf - 1);
        close(fds[0]);
        if (n > 0) display = ":" + std::string(buf, static_cast<size_t>(n - (buf[n - 1] == '\n')));
    }
    ~XServer() {
        if (pid > 0) {
            kill(pid, SIGTERM);
            waitpid(pid, nullptr, 0);
        }
    }
    bool ok() const { return !display.empty(); }
};

// Starts the program with DISPLAY and the extra variables; its output goes to `out`.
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

// A closed terminal ends the program through the normal shut-down: the
// battery RAM is stored and the program says goodbye.
TEST(ProgramUserData, HangupStoresTheBatteryRam) {
    XServer x;
    if (!x.ok()) GTEST_SKIP() << "Xvfb not installed: program tests skipped";
    BatteryGame g;
    const std::string out = g.dir.file("out.txt");
    pid_t pid = start_program(g.args(), {"DISPLAY=" + x.display, "SDL_AUDIODRIVER=dummy"}, out);
    ASSERT_GT(pid, 0);
    ASSERT_TRUE(wait_for_text(out, "VeltoNES: loaded " + g.path, 20s)) << read_all(out);
    std::this_thread::sleep_for(300ms);  // the game counts up its battery RAM
    kill(pid, SIGHUP);
    EXPECT_EQ(wait_status(pid), 0) << read_all(out);
    const std::string text = read_all(out);
    EXPECT_NE(text.find("VeltoNES: saved " + g.sav + "\n"), std::string::npos) << text;
    EXPECT_NE(text.find("VeltoNES: bye\n"), std::string::npos) << text;
    const std::string save = read_all(g.sav);
    EXPECT_TRUE(save_whole(save));
    EXPECT_EQ(save[1], 0x3C) << "the game's RAM was not stored";
}

// An unreadable save is named in the window title, and kept as it is.
TEST(ProgramUserData, UnreadableSaveIsShownInTheTitleAndKept) {
    XServer x;
    if (!x.ok() || access("/usr/bin/xdotool", X_OK) != 0) GTEST_SKIP() << "Xvfb or xdotool not installed";
    BatteryGame g;
    std::filesystem::remove(g.sav);
    ASSERT_EQ(mkfifo(g.sav.c_str(), 0644), 0);
    const std::string out = g.dir.file("out.txt");
    pid_t pid = start_program(g.args(), {"DISPLAY=" + x.display, "SDL_AUDIODRIVER=dummy"}, out);
    ASSERT_GT(pid, 0);
    std::string command = "DISPLAY=" + x.display +
                          " timeout 20 xdotool search --sync --name 'Counter.nes - save: battery save unreadable' "
                          ">/dev/null 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0) << read_all(out);
    kill(pid, SIGTERM);
    EXPECT_EQ(wait_status(pid), 0);
    EXPECT_TRUE(std::filesystem::is_fifo(g.sav));
    const std::string text = read_all(out);
    EXPECT_NE(text.find("VeltoNES: not saving " + g.sav + ": it could not be read at the start"), std::string::npos)
        << text;
}

// A state request that fails is shown in the title with its reason.
TEST(ProgramUserData, FailedStateLoadIsShownInTheTitle) {
    XServer x;
    if (!x.ok() || access("/usr/bin/xdotool", X_OK) != 0) GTEST_SKIP() << "Xvfb or xdotool not installed";
    BatteryGame g;
    const std::string out = g.dir.file("out.txt");
    std::vector<std::string> args = g.args();
    args.insert(args.begin(), {"--state", "3"});
    pid_t pid = start_program(args, {"DISPLAY=" + x.display, "SDL_AUDIODRIVER=dummy"}, out);
    ASSERT_GT(pid, 0);
    std::string command = "DISPLAY=" + x.display +
                          " timeout 20 xdotool search --sync --name "
                          "'Counter.nes - state: could not load the state: no saved state in this slot' >/dev/null 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0) << read_all(out);
    kill(pid, SIGTERM);
    EXPECT_EQ(wait_status(pid), 0);
}

// Whether the program itself loads the Quick slot of the game: the title
// says "State loaded" (the test binary has hooks of its own, so its layout
// fingerprint is not the program's and it cannot judge that by itself).
bool program_loads_state(const XServer& x, const BatteryGame& g) {
    const std::string out = g.dir.file("check.txt");
    std::vector<std::string> args = g.args();
    args.insert(args.begin(), {"--state", "0"});
    pid_t pid = start_program(args, {"DISPLAY=" + x.display, "SDL_AUDIODRIVER=dummy"}, out);
    if (pid <= 0) return false;
    std::string command = "DISPLAY=" + x.display +
                          " timeout 20 xdotool search --sync --name 'Counter.nes - State loaded' >/dev/null 2>&1";
    bool loaded = std::system(command.c_str()) == 0;
    kill(pid, SIGTERM);
    wait_status(pid);
    return loaded;
}

// Killed at random moments while it writes the battery save after every
// frame, a state on every pass of the main loop and the settings file just
// as often (VELTO_WRITE_TEST): every file left behind is a whole one, and
// the state files the kills left are loaded by the program.
TEST(ProgramUserData, KilledWhileWritingLeavesEveryFileWhole) {
    XServer x;
    if (!x.ok() || access("/usr/bin/xdotool", X_OK) != 0) GTEST_SKIP() << "Xvfb or xdotool not installed";
    BatteryGame g;
    const std::string settings_text = format_settings(Settings{}, InputSettings{}.bindings, false);
    std::ofstream(g.config, std::ios::binary) << settings_text;
    const std::string state = g.saves + "states/Counter.st0";
    const std::string head = read_all(g.path).substr(16);
    const uint32_t game_crc = crc32(reinterpret_cast<const uint8_t*>(head.data()), head.size());

    std::mt19937 random(12345);
    std::uniform_int_distribution<int> moment_ms(150, 900);
    const auto end = Clock::now() + 6s;
    int runs = 0, save_changes = 0;
    uint8_t last_count = 0;
    std::vector<std::string> states;  // each different state file the kills left
    while (Clock::now() < end) {
        const std::string out = g.dir.file("out.txt");
        pid_t pid = start_program(g.args(), {"DISPLAY=" + x.display, "SDL_AUDIODRIVER=dummy", "VELTO_WRITE_TEST=1"},
                                  out);
        ASSERT_GT(pid, 0);
        std::this_thread::sleep_for(std::chrono::milliseconds(moment_ms(random)));
        kill(pid, SIGKILL);
        EXPECT_EQ(wait_status(pid), -SIGKILL);
        runs++;
        SCOPED_TRACE("run " + std::to_string(runs));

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
    EXPECT_GE(runs, 4);
    EXPECT_GT(save_changes, 0);
    ASSERT_FALSE(states.empty());
    // The first and the last state the kills left load in the program.
    for (size_t i : {size_t{0}, states.size() - 1}) {
        std::ofstream(state, std::ios::binary | std::ios::trunc) << states[i];
        EXPECT_TRUE(program_loads_state(x, g)) << "state " << i << " of " << states.size();
    }
}
