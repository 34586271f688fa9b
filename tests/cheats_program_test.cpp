// The program's --cheat and --cheats options on a test game of our own.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

const std::string kGame = std::string(VELTO_SOURCE_DIR) + "/tests/fixtures/cheats/holdtest.nes";

// Runs the program headless on the test game; returns its exit status.
int run_program(const std::vector<std::string>& extra) {
    fs::path saves = fs::temp_directory_path() / ("velto_cheat_prog_" + std::to_string(getpid()));
    fs::remove_all(saves);
    fs::create_directories(saves);
    std::vector<std::string> args = {VELTO_PROGRAM, "--save-dir", saves.string(), "--config",
                                     (saves / "settings").string()};
    for (const std::string& a : extra) args.push_back(a);
    args.insert(args.end(), {"--test", kGame, "120"});
    pid_t pid = fork();
    if (pid == 0) {
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        if (!freopen("/dev/null", "w", stdout)) _exit(126);
        execv(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    // A --config file name without ".cfg" must not have been overwritten
    // by the cheat engine's settings (nothing was written to it at all).
    EXPECT_FALSE(fs::exists(saves / "settings"));
    fs::remove_all(saves);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

TEST(CheatProgram, CommandLineCodesChangeWhatTheGameStores) {
    EXPECT_EQ(run_program({}), 0x10);
    EXPECT_EQ(run_program({"--cheat", "R:0300=05"}), 0x15);
    EXPECT_EQ(run_program({"--cheat", "r 0300 07", "--cheat", "FFF0:30"}), 0x37);
    EXPECT_EQ(run_program({"--cheats", "OFF", "--cheat", "R:0300=05", "--cheat", "P:FFF0=30"}), 0x10);
}
