/*
 * Drives whole emulator instances frame by frame and checks that run-ahead, save states and rewind
 * are deterministic. GameRun owns one emulator and loads a game with the rewind and run-ahead
 * hooks installed. Each frames() step sets pad 0, runs one frame through the run-ahead hook, and
 * appends a hash of the shown picture and every queued sound sample to its logs. The tests compare
 * these logs between two runs, or between two stretches of one run, so any difference in picture
 * or sound shows up as an unequal element.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "core/emu_thread.h"
#include "core/headless.h"
#include "services/rewind_service.h"
#include "services/save_state.h"

namespace {

std::string demo_path() { return std::string(VELTO_SOURCE_DIR) + "/demo/demo.nes"; }

// The test ROM folder comes from a build-time macro; tests that use these ROMs check that each
// file exists first.
std::string testrom(const char* relative) { return std::string(VELTO_TESTROMS_DIR) + "/" + relative; }

struct GameRun {
    std::unique_ptr<Emulator> e = make_emulator();
    std::vector<uint64_t> pictures;  // hash of the shown picture after each displayed frame
    std::vector<int16_t> sound;

    explicit GameRun(const std::string& game, int run_ahead = 0) {
        // Called before the game loads; a run_ahead of 0 gives the plain run that the run-ahead
        // case compares against.
        install_rewind_and_run_ahead(*e);
        e->run_ahead = run_ahead;
        // Load messages on stdout are captured and discarded so they stay out of the test output;
        // a failed load is still reported with the game's path.
        testing::internal::CaptureStdout();
        bool ok = emu_load_game(*e, game.c_str());
        testing::internal::GetCapturedStdout();
        EXPECT_TRUE(ok) << game;
    }
    void frames(int n, uint8_t pad = 0) {
        for (int i = 0; i < n; i++) {
            // Pad 0 is set before every frame, so a fixed pad value gives the steady input the
            // run-ahead comparison depends on.
            input_set_pad(e->input, 0, pad);
            e->hooks.frame_with_run_ahead(*e);
            // Only a 64-bit hash of the latest handed-off picture is kept for each frame, which is
            // enough to compare two runs frame by frame.
            pictures.push_back(picture_hash(latest_frame(e->handoff)));
            drain_sound();
        }
    }
    void drain_sound() {
        // The sound ring is drained through a temporary file. ftell after the write gives the byte
        // count, which is halved to get 16-bit samples: 1600 bytes give 800 samples.
        std::FILE* f = std::tmpfile();
        write_queued_to(e->ring, f);
        long n = std::ftell(f);
        std::rewind(f);
        std::vector<int16_t> s(static_cast<size_t>(n / 2));
        // Nothing was queued this frame, so there is nothing to read.
        if (!s.empty()) {
            EXPECT_EQ(std::fread(s.data(), 2, s.size(), f), s.size());
        }
        std::fclose(f);
        sound.insert(sound.end(), s.begin(), s.end());
    }
};

}  // namespace

// With steady input the picture shown at frame F is the plain run's picture
// at F + N, and the sound is the plain run's sound.
TEST(RunAhead, ShowsFramesAheadWithTheSameSound) {
    // n is the run-ahead depth. The plain run gets n extra frames, so index f + n exists for each
    // of the 120 compared frames.
    for (int n = 1; n <= 3; n++) {
        GameRun plain(demo_path(), 0);
        GameRun ahead(demo_path(), n);
        plain.frames(120 + n);
        ahead.frames(120);
        // With n = 2, the picture shown at frame 0 must equal the plain run's picture at frame 2.
        for (int f = 0; f < 120; f++) ASSERT_EQ(ahead.pictures[f], plain.pictures[f + n]) << "n " << n << " frame " << f;
        // Sound is compared only over the run-ahead run's length, because the plain run ran n more
        // frames.
        ASSERT_GE(plain.sound.size(), ahead.sound.size());
        ASSERT_GT(ahead.sound.size(), 90000u);  // 120 frames at 48 kHz
        // Rules out a silent run, where equal all-zero sound would pass trivially.
        ASSERT_TRUE(std::any_of(ahead.sound.begin(), ahead.sound.end(), [](int16_t v) { return v != 0; }));
        EXPECT_TRUE(std::equal(ahead.sound.begin(), ahead.sound.end(), plain.sound.begin())) << "n " << n;
    }
}

// Saving, running on, loading and running the same frames again gives the
// same pictures and sound, on several boards (NROM, MMC1, MMC3 with IRQs).
TEST(SaveState, DeterministicAcrossBoards) {
    std::vector<std::string> games = {demo_path()};
    // Each test ROM is optional and is added only if present, so the test still runs on the demo
    // alone.
    for (const char* rom : {"instr_test-v5/official_only.nes", "other/BladeBuster.nes", "mmc3_test_2/rom_singles/3-A12_clocking.nes"})
        if (std::filesystem::exists(testrom(rom))) games.push_back(testrom(rom));
    for (const std::string& game : games) {
        GameRun r(game);
        r.frames(90, PAD_START);
        // The snapshot is taken after 90 frames with Start held. The marks record where the next
        // 60 frames' pictures and sound begin in the logs.
        std::string saved = state_bytes(r.e->console, *r.e->game);
        size_t picture_mark = r.pictures.size(), sound_mark = r.sound.size();
        r.frames(60, PAD_A);
        std::vector<uint64_t> first(r.pictures.begin() + static_cast<long>(picture_mark), r.pictures.end());
        std::vector<int16_t> first_sound(r.sound.begin() + static_cast<long>(sound_mark), r.sound.end());
        // The load puts the console back at the snapshot, so the same 60 frames with A held must
        // reproduce the logged pictures and sound exactly.
        ASSERT_TRUE(load_state_bytes(r.e->console, *r.e->game, reinterpret_cast<const uint8_t*>(saved.data()),
                                     saved.size()))
            << game;
        picture_mark = r.pictures.size();
        sound_mark = r.sound.size();
        r.frames(60, PAD_A);
        std::vector<uint64_t> second(r.pictures.begin() + static_cast<long>(picture_mark), r.pictures.end());
        std::vector<int16_t> second_sound(r.sound.begin() + static_cast<long>(sound_mark), r.sound.end());
        EXPECT_EQ(first, second) << game;
        EXPECT_EQ(first_sound, second_sound) << game;
    }
}

TEST(Rewind, HoldOnePassAndReleaseContinuesFromTheLastSnapshot) {
    GameRun r(demo_path());
    // A room of 100 is far more than 30 frames fill, so nothing is dropped from the ring here.
    rewind_allocate(r.e->rewind, 100);
    for (int i = 0; i < 30; i++) {
        r.frames(1);
        rewind_tick(r.e->rewind, r.e->console);
    }
    int count = r.e->rewind.count;
    // One snapshot is taken every third frame, so 30 ticks give 10.
    ASSERT_EQ(count, 10);
    // The machine is kept on the heap and compared byte for byte with memcmp.
    auto newest = std::make_unique<Machine>();
    RewindHistory& h = r.e->rewind;
    // The newest regular snapshot is the frame-30 machine.
    ASSERT_TRUE(rewind_restore(h, r.e->console, 0));
    *newest = r.e->console.m;
    r.frames(2);  // move on a little: the hold starts from here
    // One hold pass and its end must leave the history count unchanged. They must also leave the
    // console equal to the newest snapshot, not the frame-32 machine the hold began from.
    r.e->hooks.rewind_hold_pass(*r.e);
    r.e->hooks.end_of_hold(*r.e);
    EXPECT_EQ(h.count, count);
    EXPECT_EQ(std::memcmp(&r.e->console.m, newest.get(), sizeof(Machine)), 0);
}

// A state written by one emulator loads into another that loaded the same
// game file itself (its image elsewhere in memory) and continues identically.
TEST(SaveState, LoadsIntoAnotherEmulatorAndContinuesIdentically) {
    std::string game = demo_path();
    if (std::filesystem::exists(testrom("other/BladeBuster.nes"))) game = testrom("other/BladeBuster.nes");
    GameRun a(game);
    a.frames(100, PAD_START);
    std::string saved = state_bytes(a.e->console, *a.e->game);
    GameRun b(game);
    // b runs 7 frames of its own first, so its machine differs from a's before the load.
    b.frames(7);
    // The two emulators hold separate copies of the image, so this passes only if nothing in the
    // state depends on where the writer's image lay in memory.
    ASSERT_NE(a.e->game->image.data(), b.e->game->image.data());
    ASSERT_TRUE(load_state_bytes(b.e->console, *b.e->game, reinterpret_cast<const uint8_t*>(saved.data()), saved.size()));
    size_t pa = a.pictures.size(), pb = b.pictures.size();
    size_t sa = a.sound.size(), sb = b.sound.size();
    a.frames(60, PAD_A);
    b.frames(60, PAD_A);
    EXPECT_TRUE(std::equal(a.pictures.begin() + static_cast<long>(pa), a.pictures.end(), b.pictures.begin() + static_cast<long>(pb)));
    EXPECT_TRUE(std::equal(a.sound.begin() + static_cast<long>(sa), a.sound.end(), b.sound.begin() + static_cast<long>(sb)));
    // Beyond equal output, the whole machine records must match byte for byte after 60 more
    // frames.
    EXPECT_EQ(std::memcmp(&a.e->console.m, &b.e->console.m, sizeof(Machine)), 0);
}
