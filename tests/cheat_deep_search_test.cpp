// The deep search on a test game of our own: a timer, a lives counter, a
// health bar and a decoy counter whose holding stops the game.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "core/emu_thread.h"
#include "frontend/paths.h"
#include "services/cheat_deep_search.h"
#include "services/cheats.h"

namespace fs = std::filesystem;

namespace {

// Fixture folder resolved from the source tree at build time; each test loads deeptest.nes from
// here.
const std::string kFixtures = std::string(VELTO_SOURCE_DIR) + "/tests/fixtures/cheats";

// The parts of the record the search plays with, compared field by field.
void expect_same_machine(const Machine& a, const Machine& b) {
    // Only these fields are compared, so a search that plays frames and fails to restore the
    // snapshot shows up at least as a cycle_count, PC or RAM mismatch.
    EXPECT_EQ(std::memcmp(a.ram, b.ram, sizeof a.ram), 0);
    EXPECT_EQ(std::memcmp(a.cart.prg_ram, b.cart.prg_ram, sizeof a.cart.prg_ram), 0);
    EXPECT_EQ(a.cycle_count, b.cycle_count);
    EXPECT_EQ(a.cpu.pc, b.cpu.pc);
    EXPECT_EQ(a.cpu.a, b.cpu.a);
    EXPECT_EQ(a.cpu.s, b.cpu.s);
    EXPECT_EQ(a.ppu.scanline, b.ppu.scanline);
}

fs::path fresh_folder(const char* tag) {
    // Tag plus process id keeps parallel test processes apart; remove_all first clears any
    // leftover cheat file that would change the results.
    fs::path dir = fs::temp_directory_path() / (std::string("velto_deep_") + tag + "_" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

// Runs a shell command and returns its stdout; status is left untouched if popen fails, and set to
// -1 when the child did not exit normally (for example, killed by a signal).
std::string run(const std::string& command, int& status) {
    std::string out;
    std::FILE* p = popen(command.c_str(), "r");
    if (!p) return out;
    char buf[512];
    while (std::fgets(buf, sizeof buf, p)) out += buf;
    int raw = pclose(p);
    status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return out;
}

}  // namespace

TEST(DeepSearchGame, FindsTimeLivesAndHealthSkipsTheFreezingOneAndPutsTheGameBack) {
    fs::path saves = fresh_folder("game");
    set_save_dir(saves.string());
    std::unique_ptr<Emulator> e = make_emulator();
    CheatEngine& engine = cheat_engine();
    cheats_take_command_line(engine, {}, -1, 1);
    ASSERT_TRUE(emu_load_game(*e, (kFixtures + "/deeptest.nes").c_str()));
    // Ten frames first, so the snapshot is taken mid-game rather than at power-on.
    for (int i = 0; i < 10; i++) run_frame(e->console);
    auto before = std::make_unique<Machine>(e->console.m);

    DeepSearch& d = deep_search_state();
    d.batch_mode = false;
    int added = deep_search(d, engine, e->console, nullptr);
    EXPECT_EQ(added, 3);
    EXPECT_EQ(d.deep_found, 3);
    EXPECT_EQ(d.deep_skipped, 1);
    EXPECT_EQ(d.deep_state.load(), 2);
    // The search plays the game forward, yet the console must end exactly as it was before the
    // call.
    expect_same_machine(*before, e->console.m);

    CheatList l = copy_cheat_list(engine);
    ASSERT_EQ(l.count, 3);
    EXPECT_STREQ(l.items[0].code, "R:0310=3C");
    EXPECT_STREQ(l.items[0].name, "Infinite time? (deep search)");
    EXPECT_STREQ(l.items[1].code, "R:0311=03");
    EXPECT_STREQ(l.items[1].name, "Infinite lives? (deep search)");
    EXPECT_STREQ(l.items[2].code, "R:0312=10");
    EXPECT_STREQ(l.items[2].name, "Infinite health / energy? (deep search)");
    // Found cheats are added disabled; the player turns them on.
    for (int i = 0; i < l.count; i++) EXPECT_EQ(l.items[i].enabled, 0);
    EXPECT_TRUE(fs::exists(saves / "cheats" / "deeptest.cht"));

    // A second run finds the same addresses and adds nothing twice.
    EXPECT_EQ(deep_search(d, engine, e->console, nullptr), 0);
    // Addresses already in the list are not added again, so the count stays at three.
    EXPECT_EQ(copy_cheat_list(engine).count, 3);
    fs::remove_all(saves);
}

TEST(DeepSearchGame, StoppingAddsNothingAndLeavesTheCheatFileAlone) {
    fs::path saves = fresh_folder("stop");
    set_save_dir(saves.string());
    std::unique_ptr<Emulator> e = make_emulator();
    cheats_take_command_line(cheat_engine(), {}, -1, 1);
    ASSERT_TRUE(emu_load_game(*e, (kFixtures + "/deeptest.nes").c_str()));
    auto before = std::make_unique<Machine>(e->console.m);
    // Quit is already set, so the search stops before adding anything or writing the cheat file.
    std::atomic<bool> quit{true};
    DeepSearch& d = deep_search_state();
    EXPECT_EQ(deep_search(d, cheat_engine(), e->console, &quit), 0);
    expect_same_machine(*before, e->console.m);
    EXPECT_FALSE(fs::exists(saves / "cheats" / "deeptest.cht"));
    fs::remove_all(saves);
}

TEST(DeepSearchGame, BatchScanPrintsOneLinePerGameTheSameOnEveryRun) {
    fs::path games = fresh_folder("games");
    fs::copy_file(kFixtures + "/deeptest.nes", games / "deeptest.nes");
    // An empty non-ROM file in the folder; the scan must skip it, checked below by its name never
    // appearing.
    std::FILE* junk = std::fopen((games / "notes.txt").c_str(), "w");
    ASSERT_NE(junk, nullptr);
    std::fclose(junk);
    std::string outputs[2];
    for (std::string& out : outputs) {
        fs::path saves = fresh_folder("scan");
        int status = -1;
        // Paths are single-quoted for the shell; each run gets fresh save and config paths so the
        // two outputs can be compared byte for byte.
        out = run(std::string("'") + VELTO_PROGRAM + "' --save-dir '" + saves.string() + "' --config '" +
                      (saves / "s.cfg").string() + "' --cheat-minutes 1 --cheat-scan '" + games.string() + "'",
                  status);
        EXPECT_EQ(status, 0);
        fs::remove_all(saves);
    }
    EXPECT_EQ(outputs[0], outputs[1]);
    // rfind at position 0 is a starts-with check on the banner line.
    EXPECT_EQ(outputs[0].rfind("Velto cheat engine: deep search, 1 minute(s) of play per game\n", 0), 0u) << outputs[0];
    EXPECT_NE(outputs[0].find("deeptest.nes"), std::string::npos);
    EXPECT_NE(outputs[0].find(" found, "), std::string::npos);
    EXPECT_EQ(outputs[0].find("notes.txt"), std::string::npos);
    fs::remove_all(games);
}
