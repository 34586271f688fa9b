// The cheat download script and the program's side of it, offline: the
// script reads a local copy of the database's layout.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "frontend/paths.h"
#include "services/cheats.h"
#include "test_machine.h"

namespace fs = std::filesystem;

namespace {

// Both paths are absolute under the source tree, so they do not depend on the working folder,
// which one test changes.
const std::string kScript = std::string(VELTO_SOURCE_DIR) + "/tools/fetch_cheats.py";
const std::string kDatabase = std::string(VELTO_SOURCE_DIR) + "/tests/fixtures/cheats/db";

// std::system runs the shell's command -v; an exit status of 0 means python3 was found on the
// PATH.
bool have_python() { return std::system("command -v python3 >/dev/null 2>&1") == 0; }

class CheatDownloadTest : public ::testing::Test {
protected:
    fs::path dir;
    TestMachine t{32, 8, 0};
    // The engine is the program-wide one returned by cheat_engine(), so each test loads a game
    // first to give the engine that game's list.
    CheatEngine& e = cheat_engine();

    void SetUp() override {
        // GTEST_SKIP returns before dir is set, which TearDown checks for.
        if (!have_python()) GTEST_SKIP() << "python3 is not installed";
        // The folder is named after the process and the test, so concurrent runs and separate
        // tests never share cheat files.
        dir = fs::temp_directory_path() / ("velto_download_" + std::to_string(getpid()) + "_" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
        set_save_dir(dir.string());
        // Points the script at the local database copy. A VELTO_CHEAT_URL left in the environment
        // is removed so it cannot send the script elsewhere.
        setenv("VELTO_CHEAT_DB", kDatabase.c_str(), 1);
        unsetenv("VELTO_CHEAT_URL");
    }
    void TearDown() override {
        unsetenv("VELTO_CHEAT_DB");
        unsetenv("VELTO_CHEAT_URL");
        // dir stays empty when SetUp skipped, so nothing is removed then.
        if (!dir.empty()) fs::remove_all(dir);
    }
    // The game's file name decides the cheat file's name, for example "Hold Test (Europe).cht". An
    // empty list of command-line codes is taken before load_cheats reads that file.
    void load(const std::string& name) {
        t.cart.game_path = (dir / name).string();
        t.power();
        cheats_take_command_line(e, {}, -1, -1);
        load_cheats(e, t.c, t.cart);
    }
};

}  // namespace

TEST_F(CheatDownloadTest, CodesFromTheDatabaseJoinTheListSwitchedOffOnce) {
    load("Hold Test (Europe).nes");
    // A code of our own goes in first, so the downloaded codes must land after it, at indexes 1 to
    // 3.
    ASSERT_GE(add_cheat(e, "SXIOPO", "mine", true), 0);
    // The last argument is a time limit; with 500 in the hang test, a 60-second sleep must be
    // stopped in well under 10 seconds.
    EXPECT_EQ(download_cheats(e, kScript, 20000),
              "DOWNLOADED: 3 new code(s) added to this list as our codes, switched off");
    CheatList l = copy_cheat_list(e);
    ASSERT_EQ(l.count, 4);
    EXPECT_STREQ(l.items[1].code, "R:0300=05");
    EXPECT_STREQ(l.items[1].name, "Sum of 21");
    EXPECT_EQ(l.items[1].enabled, 0);
    EXPECT_STREQ(l.items[2].code, "P:FFF0=30");
    EXPECT_STREQ(l.items[3].code, "P:94A7=02?03");
    // The temporary download file is gone once its codes are in the list, and the saved list
    // starts with the header line.
    EXPECT_FALSE(fs::exists(dir / "cheats" / "download.tmp"));
    std::ifstream f(dir / "cheats" / "Hold Test (Europe).cht");
    std::string header;
    std::getline(f, header);
    EXPECT_EQ(header, "# Velto cheats - <1 on / 0 off> <code> <name>");

    // A second run finds only codes already in the list, so the count stays at 4.
    EXPECT_EQ(download_cheats(e, kScript, 20000),
              "Download: no new codes for this game (none known under its name, or all are in the list)");
    EXPECT_EQ(copy_cheat_list(e).count, 4);
}

TEST_F(CheatDownloadTest, UnknownGameAndNoNetworkFailWithTheFailureLine) {
    load("Unknown Game.nes");
    EXPECT_EQ(download_cheats(e, kScript, 20000), "Download failed (no internet connection?)");
    unsetenv("VELTO_CHEAT_DB");
    // Without the local database the script turns to the URL. A refused connection gives the same
    // failure line as an unknown game.
    setenv("VELTO_CHEAT_URL", "https://127.0.0.1:9", 1);  // nothing listens there
    EXPECT_EQ(download_cheats(e, kScript, 20000), "Download failed (no internet connection?)");
    EXPECT_EQ(copy_cheat_list(e).count, 0);
}

TEST_F(CheatDownloadTest, HostileGameNameRunsNothing) {
    // The name holds command substitutions, backticks and quotes. If any of them ran as shell
    // text, a PWNED file would appear in the working folder.
    load("a$(touch PWNED)'\";`touch PWNED2`.nes");
    fs::path before = fs::current_path();
    // The working folder is moved into dir for the call, so a stray touch would land there. It is
    // restored before the checks so later tests keep their folder.
    fs::current_path(dir);
    std::string status = download_cheats(e, kScript, 20000);
    fs::current_path(before);
    EXPECT_EQ(status, "Download failed (no internet connection?)");
    EXPECT_FALSE(fs::exists(dir / "PWNED"));
    EXPECT_FALSE(fs::exists(dir / "PWNED2"));
    EXPECT_FALSE(fs::exists(before / "PWNED"));
}

TEST_F(CheatDownloadTest, AScriptThatHangsIsStoppedAfterTheTimeout) {
    load("Hold Test (World).nes");
    std::string script = (dir / "hang.py").string();
    std::ofstream(script) << "import time\ntime.sleep(60)\n";
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(download_cheats(e, script, 500), "Download failed (no internet connection?)");
    auto seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_LT(seconds, 10.0);
}

// A download stopped by its cancel flag fails at once; one whose game was
// replaced while the script ran adds nothing to the new game's list.
TEST_F(CheatDownloadTest, CancelStopsItAndAnotherGameGetsNothing) {
    load("Hold Test (World).nes");
    std::string script = (dir / "slow.py").string();
    // The script waits 1.5 seconds, then writes one code line to the file named by its second
    // argument.
    std::ofstream(script) << "import sys, time\ntime.sleep(1.5)\nopen(sys.argv[2], 'w').write('1 R:0300=05 slow\\n')\n";
    // The flag is already raised when the call starts, so the download must end before the
    // script's 1.5-second sleep would.
    std::atomic<bool> cancel{true};
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(download_cheats(e, script, 20000, &cancel), "Download failed (no internet connection?)");
    EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 1.4);

    std::string status;
    // status is read only after join, which orders the thread's write before the checks.
    std::thread download([&] { status = download_cheats(e, script, 20000); });
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    // Loading another game 300 ms in, while the script still sleeps, replaces the game the
    // download was started for.
    load("Another Game.nes");
    download.join();
    EXPECT_EQ(status, "Download: another game was started meanwhile - nothing added");
    EXPECT_EQ(copy_cheat_list(e).count, 0);
    // The script itself works: run again for this game, its code is added.
    EXPECT_EQ(download_cheats(e, script, 20000),
              "DOWNLOADED: 1 new code(s) added to this list as our codes, switched off");
}
