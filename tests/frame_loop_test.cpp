// The frame loop, game speed, the load handshake and the emulation thread's
// turn order.
#include <gtest/gtest.h>

#include <pthread.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>

#include "core/emu_thread.h"
#include "core/frame_loop.h"
#include "core/region.h"
#include "frontend/log.h"
#include "frontend/paths.h"
#include "ines_file.h"

namespace {

struct GameFile {
    TempDir dir;
    std::string path = dir.file("loop.nes");
    GameFile() {
        Asm a;
        a.label("reset").init().label("end").jmp("end");
        write_ines(path, a.bank());
        set_save_dir(dir.file("saves"));
    }
};

bool wait_for(const std::atomic<bool>& flag, int ms) {
    for (int i = 0; i < ms && !flag.load(); i++) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return flag.load();
}

}  // namespace

TEST(FrameLoop, GameSpeedAndOutputRate) {
    struct Case {
        int percent, stored, rate;
    };
    for (const Case& k : {Case{100, 100, 48000}, Case{200, 200, 24000}, Case{25, 25, 192000}, Case{400, 400, 12000},
                          Case{33, 33, 145454}, Case{500, 100, 48000}, Case{10, 100, 48000}, Case{24, 100, 48000}}) {
        EmulatorRequests r;
        EXPECT_EQ(set_game_speed(r, k.percent), k.rate) << k.percent;
        EXPECT_EQ(r.game_speed.load(), k.stored);
        EXPECT_EQ(r.output_rate.load(), k.rate);
    }
    auto e = make_emulator();
    emu_set_game_speed(*e, 200);
    EXPECT_EQ(e->mixer.output_rate, 24000u);
}

TEST(FrameLoop, ClockDeadlineAndDroppedBacklog) {
    FrameClock clock;
    const uint64_t ntsc = region_timing(REGION_NTSC).frame_ns;
    frame_clock_restart(clock, 1000);
    EXPECT_TRUE(frame_clock_advance(clock, 1000, ntsc, 200));
    EXPECT_EQ(clock.deadline_ns, 1000 + 8319633);  // 200 %: frames 8.3 ms apart
    EXPECT_TRUE(frame_clock_advance(clock, 1000, ntsc, 100));
    EXPECT_EQ(clock.deadline_ns, 1000 + 8319633 + 16639267);
    // Lost time within 100 ms is caught up: the deadline is kept.
    int64_t late = clock.deadline_ns + 16639267 + 90000000;
    EXPECT_TRUE(frame_clock_advance(clock, late, ntsc, 100));
    EXPECT_EQ(clock.deadline_ns, 1000 + 8319633 + 2 * 16639267);
    // More than 100 ms behind: the clock restarts at the present.
    int64_t far = clock.deadline_ns + 16639267 + 100000001;
    EXPECT_FALSE(frame_clock_advance(clock, far, ntsc, 100));
    EXPECT_EQ(clock.deadline_ns, far);
    // PAL frames, and a speed out of range counts as 100 %.
    frame_clock_restart(clock, 0);
    frame_clock_advance(clock, 0, region_timing(REGION_PAL).frame_ns, 1000);
    EXPECT_EQ(clock.deadline_ns, 19997200);
}

TEST(FrameLoop, LoadHandshake) {
    EmulatorRequests r;
    char path[kLoadPathSize];
    EXPECT_FALSE(take_load_request(r, path));
    EXPECT_TRUE(post_load_request(r, "first.nes"));
    EXPECT_EQ(r.load_request_state.load(), LOAD_WAITING);
    EXPECT_TRUE(post_load_request(r, "second.nes"));  // replaces the path not yet taken
    ASSERT_TRUE(take_load_request(r, path));
    EXPECT_STREQ(path, "second.nes");
    EXPECT_EQ(r.load_request_state.load(), LOAD_FREE);
    EXPECT_FALSE(take_load_request(r, path));
    // A path that does not fit with its terminator is refused, not cut.
    std::string longest(kLoadPathSize - 1, 'x');
    std::string too_long(kLoadPathSize, 'x');
    EXPECT_FALSE(post_load_request(r, too_long.c_str()));
    EXPECT_EQ(r.load_request_state.load(), LOAD_FREE);
    EXPECT_TRUE(post_load_request(r, longest.c_str()));
    ASSERT_TRUE(take_load_request(r, path));
    EXPECT_EQ(std::strlen(path), kLoadPathSize - 1);
    // A load given directly (the command line's game) is refused the same way, with a line that says why.
    auto e = make_emulator();
    testing::internal::CaptureStdout();
    EXPECT_FALSE(emu_load_game(*e, too_long.c_str()));
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out, "VeltoNES: not loaded: the path is 4096 bytes long, at most 4095 are allowed\n");
    EXPECT_FALSE(e->requests.game_running.load());
}

TEST(FrameLoop, FirstFrameEndsAtTheVerticalBlankLine) {
    GameFile f;
    for (int region : {REGION_NTSC, REGION_PAL, REGION_DENDY}) {
        auto e = make_emulator();
        e->load_settings.region = region;
        ASSERT_TRUE(emu_load_game(*e, f.path.c_str()));
        Console& c = e->console;
        run_frame(c);
        EXPECT_EQ(c.m.ppu.scanline, region_timing(region).vblank_line) << region;
        EXPECT_LE(c.m.ppu.dot, 12) << region;
        uint64_t first = c.m.cycle_count;
        run_frame(c);
        uint64_t second = c.m.cycle_count - first;
        EXPECT_GT(second, first - 7) << "the first frame is the shorter one";
        EXPECT_EQ(c.m.ppu.scanline, region_timing(region).vblank_line);
    }
}

TEST(FrameLoop, RequestsThatNeedAGameAreRefusedWithoutOne) {
    auto e = make_emulator();
    EmulatorRequests& r = e->requests;
    r.reset = true;
    r.power_cycle = true;
    r.state_request = STATE_SAVE;
    r.take_snapshot_now = true;
    EXPECT_EQ(emu_thread_turn(*e, false), TurnResult::Idle);
    EXPECT_FALSE(r.reset.load());
    EXPECT_FALSE(r.power_cycle.load());
    EXPECT_EQ(r.state_request.load(), STATE_NONE);
    // A state request is answered, so the user learns it did nothing.
    EXPECT_EQ(r.state_result.load(), STATE_FAILED);
    EXPECT_FALSE(r.take_snapshot_now.load());
    EXPECT_EQ(e->console.m.cycle_count, 0u);
}

TEST(FrameLoop, TurnServesLoadThenRunsAndPaces) {
    GameFile f;
    auto e = make_emulator();
    EmulatorRequests& r = e->requests;
    TempDir bad;
    ASSERT_TRUE(post_load_request(r, bad.file("missing.nes").c_str()));
    EXPECT_EQ(emu_thread_turn(*e, false), TurnResult::Idle);
    EXPECT_FALSE(r.game_running.load());
    EXPECT_TRUE(r.slots_changed.exchange(false));  // set after every attempt
    EXPECT_FALSE(r.loading.load());

    r.paused = true;
    ASSERT_TRUE(post_load_request(r, f.path.c_str()));
    EXPECT_EQ(emu_thread_turn(*e, false), TurnResult::Paced);  // loaded, unpaused (menu closed), one frame
    EXPECT_TRUE(r.game_running.load());
    EXPECT_TRUE(r.slots_changed.load());
    EXPECT_FALSE(r.paused.load());
    uint32_t offered = e->handoff.frames_offered.load();
    EXPECT_EQ(offered, 1u);

    // Paused: no frame, but a reset is still served.
    r.paused = true;
    Console& c = e->console;
    uint64_t cycles = c.m.cycle_count;
    c.m.cpu.pc = 0x1234;
    r.reset = true;
    EXPECT_EQ(emu_thread_turn(*e, false), TurnResult::Idle);
    EXPECT_FALSE(r.reset.load());
    EXPECT_EQ(c.m.cpu.pc, 0xC000);  // the reset vector
    EXPECT_LT(c.m.cycle_count, cycles);  // the reset restarts the count; no frame ran
    EXPECT_EQ(e->handoff.frames_offered.load(), offered);

    // A load posted while the menu is open leaves the game paused.
    r.menu_open = true;
    ASSERT_TRUE(post_load_request(r, f.path.c_str()));
    EXPECT_EQ(emu_thread_turn(*e, false), TurnResult::Idle);
    EXPECT_TRUE(r.paused.load());
    r.menu_open = false;
    r.paused = false;

    // Pacing choices.
    struct Case {
        uint8_t warp;
        bool fast_forward;
        TurnResult result;
    };
    for (const Case& k : {Case{1, false, TurnResult::Warped}, Case{0, true, TurnResult::Warped},
                          Case{2, false, TurnResult::Paced}, Case{0, false, TurnResult::Paced}}) {
        r.warp_mode = k.warp;
        r.fast_forward_held = k.fast_forward;
        EXPECT_EQ(emu_thread_turn(*e, false), k.result) << int(k.warp) << k.fast_forward;
        EXPECT_EQ(e->ring.warping.load(), k.result == TurnResult::Warped);
    }
    r.fast_forward_held = false;

    // Save and load a state; the load unpauses.
    r.state_slot = 3;
    r.state_request = STATE_SAVE;
    emu_thread_turn(*e, false);
    EXPECT_EQ(r.state_result.exchange(STATE_RESULT_NONE), STATE_SAVED);
    r.paused = true;
    r.state_request = STATE_LOAD;
    emu_thread_turn(*e, false);
    EXPECT_EQ(r.state_result.exchange(STATE_RESULT_NONE), STATE_LOADED);
    EXPECT_FALSE(r.paused.load());
    r.state_slot = 9;  // never saved
    r.state_request = STATE_LOAD;
    emu_thread_turn(*e, false);
    EXPECT_EQ(r.state_result.load(), STATE_FAILED);

    r.quit = true;
    EXPECT_EQ(emu_thread_turn(*e, false), TurnResult::Quit);
}

TEST(FrameLoop, RewindHoldAndItsEnd) {
    GameFile f;
    auto e = make_emulator();
    ASSERT_TRUE(emu_load_game(*e, f.path.c_str()));
    static int holds, ends;
    holds = ends = 0;
    e->hooks.rewind_hold_pass = [](Emulator&) { holds++; };
    e->hooks.end_of_hold = [](Emulator&) { ends++; };
    e->requests.rewind_held = true;
    EXPECT_EQ(emu_thread_turn(*e, false), TurnResult::Rewinding);
    EXPECT_EQ(emu_thread_turn(*e, false), TurnResult::Rewinding);
    EXPECT_EQ(e->handoff.frames_offered.load(), 0u);
    e->requests.rewind_held = false;
    EXPECT_EQ(emu_thread_turn(*e, false), TurnResult::Paced);
    EXPECT_EQ(emu_thread_turn(*e, false), TurnResult::Paced);
    EXPECT_EQ(holds, 2);
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(e->handoff.frames_offered.load(), 2u);
}

TEST(FrameLoop, ThreadRunsPacedFramesAndStops) {
    GameFile f;
    auto e = make_emulator();
    ASSERT_TRUE(emu_thread_start(*e));
    char name[32] = {};
    pthread_getname_np(e->thread, name, sizeof name);
    EXPECT_STREQ(name, "nes-emu");
    ASSERT_TRUE(post_load_request(e->requests, f.path.c_str()));
    ASSERT_TRUE(wait_for(e->requests.game_running, 5000));
    // Paced by the clock (no audio device): about 60 frames a second, never far more.
    uint32_t start = e->handoff.frames_offered.load();
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    uint32_t ran = e->handoff.frames_offered.load() - start;
    EXPECT_GT(ran, 0u);
    EXPECT_LE(ran, 40u);
    emu_thread_stop(*e);
    uint32_t stopped = e->handoff.frames_offered.load();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(e->handoff.frames_offered.load(), stopped);
}

// A failed state request reaches the user: the reason is logged (which
// raises the error notice the window shows), the result byte says failed,
// and the slot list is read again after any save attempt.
TEST(FrameLoop, FailedStateRequestsAreReportedWithTheirReason) {
    GameFile f;
    auto e = make_emulator();
    EmulatorRequests& r = e->requests;
    std::string old_log = log_path();
    log_set_path(f.dir.file("errors.log"));
    ASSERT_TRUE(emu_load_game(*e, f.path.c_str()));
    r.slots_changed = false;
    std::string notice;
    log_take_error_notice(notice);
    // The states folder's name is taken by a file.
    std::ofstream(f.dir.file("saves/states")) << "not a folder";
    r.state_slot = 2;
    r.state_request = STATE_SAVE;
    emu_thread_turn(*e, false);
    EXPECT_EQ(r.state_result.exchange(STATE_RESULT_NONE), STATE_FAILED);
    EXPECT_TRUE(r.slots_changed.exchange(false));
    ASSERT_TRUE(log_take_error_notice(notice));
    EXPECT_EQ(notice.rfind("state: could not save the state: cannot create the folder ", 0), 0u) << notice;

    r.state_request = STATE_LOAD;
    emu_thread_turn(*e, false);
    EXPECT_EQ(r.state_result.exchange(STATE_RESULT_NONE), STATE_FAILED);
    ASSERT_TRUE(log_take_error_notice(notice));
    EXPECT_EQ(notice.rfind("state: could not load the state: cannot create the folder ", 0), 0u) << notice;
    log_set_path(old_log);
}
