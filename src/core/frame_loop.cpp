/*
 * The frame, game-speed, load-request and pacing pieces shared by the main and emulation threads.
 * The load request is a small state machine over load_request_state, and the frame clock is an
 * absolute deadline advanced once per frame.
 */
#include "core/frame_loop.h"

#include <cstring>
#include <thread>

#include "core/console.h"
#include "core/cpu.h"
#include "core/frame_handoff.h"

void console_attach_host(Console& c, FrameHandoff& handoff, InputHost* input) {
    c.handoff = &handoff;
    c.current_frame = current_frame(handoff);
    c.input = input;
}

void run_frame(Console& c) {
    c.m.frame_done = 0;
    if (c.frame_start) c.frame_start(c);
    run_cpu(c);
}

int output_rate_for_speed(int percent) {
    if (percent < 25 || percent > 400) percent = 100;
    // 100 % gives 48000, 200 % gives 24000 and 25 % gives 192000.
    return 4800000 / percent;
}

int set_game_speed(EmulatorRequests& r, int percent) {
    if (percent < 25 || percent > 400) percent = 100;
    int rate = output_rate_for_speed(percent);
    r.game_speed.store(percent, std::memory_order_relaxed);
    r.output_rate.store(rate, std::memory_order_relaxed);
    return rate;
}

bool post_load_request(EmulatorRequests& r, const char* path) {
    size_t n = std::strlen(path);
    if (n >= kLoadPathSize) return false;
    for (;;) {
        uint8_t s = r.load_request_state.load(std::memory_order_acquire);
        // Waits out a copy in either direction; a WAITING path that has not been taken yet is
        // replaced by the newer one.
        if (s == LOAD_TAKEN || s == LOAD_WRITING) {
            std::this_thread::yield();
            continue;
        }
        if (r.load_request_state.compare_exchange_weak(s, LOAD_WRITING, std::memory_order_acq_rel)) break;
    }
    std::memcpy(r.load_path, path, n + 1);
    // The release store makes the copied path visible before the emulation thread can see WAITING.
    r.load_request_state.store(LOAD_WAITING, std::memory_order_release);
    return true;
}

bool take_load_request(EmulatorRequests& r, char (&out)[kLoadPathSize]) {
    uint8_t expected = LOAD_WAITING;
    // TAKEN keeps the main thread from rewriting load_path while it is being copied.
    if (!r.load_request_state.compare_exchange_strong(expected, LOAD_TAKEN, std::memory_order_acq_rel))
        return false;
    std::memcpy(out, r.load_path, kLoadPathSize);
    out[kLoadPathSize - 1] = 0;
    r.load_request_state.store(LOAD_FREE, std::memory_order_release);
    return true;
}

int64_t monotonic_ns() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<int64_t>(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

bool frame_clock_advance(FrameClock& clock, int64_t now_ns, uint64_t frame_ns, int game_speed) {
    if (game_speed < 25 || game_speed > 400) game_speed = 100;
    // At 200 % a 16666667 ns frame adds 8333333 ns.
    clock.deadline_ns += static_cast<int64_t>(frame_ns * 100 / static_cast<uint64_t>(game_speed));
    // Restarting instead of catching up avoids a burst of unpaced frames after a stall.
    if (now_ns - clock.deadline_ns > 100000000) {
        clock.deadline_ns = now_ns;
        return false;
    }
    return true;
}
