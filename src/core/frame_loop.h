// One frame of the machine, game speed and the requests the main thread
// posts to the emulation thread. The thread itself is emu_thread.h.
#pragma once
#include <atomic>
#include <cstdint>
#include <ctime>

struct Console;
struct FrameHandoff;
struct InputHost;

constexpr int kLoadPathSize = 4096;

enum LoadRequestState : uint8_t {
    LOAD_FREE = 0,       // nothing posted
    LOAD_WAITING = 1,    // a path is ready for the emulation thread
    LOAD_TAKEN = 2,      // the emulation thread is copying the path
    LOAD_WRITING = 3,    // the main thread is writing the path
};

enum StateRequestKind : uint8_t { STATE_NONE = 0, STATE_SAVE = 1, STATE_LOAD = 2 };
enum StateResult : uint8_t { STATE_RESULT_NONE = 0, STATE_SAVED = 1, STATE_LOADED = 2, STATE_FAILED = 3 };

// Flags shared by the main thread and the emulation thread. Each request is
// raised by one side and cleared by the emulation thread when it serves it,
// between two frames.
struct EmulatorRequests {
    std::atomic<bool> quit{false};

    std::atomic<uint8_t> load_request_state{LOAD_FREE};
    char load_path[kLoadPathSize] = {};

    std::atomic<uint8_t> state_request{STATE_NONE};   // StateRequestKind
    std::atomic<uint8_t> state_slot{0};               // 0 Quick, 1-10
    std::atomic<uint8_t> state_result{STATE_RESULT_NONE};

    std::atomic<bool> take_snapshot_now{false};
    std::atomic<bool> show_position{false};
    std::atomic<int32_t> shown_position{0};
    std::atomic<bool> back_to_present{false};
    std::atomic<bool> continue_from_position{false};
    std::atomic<int32_t> continue_position{0};
    std::atomic<bool> deep_search{false};
    // A step of the cheat search (SearchOp, -1 none) and its value.
    std::atomic<int32_t> search_request{-1};
    std::atomic<int32_t> search_argument{0};

    std::atomic<bool> reset{false};
    std::atomic<bool> power_cycle{false};
    std::atomic<bool> paused{false};
    std::atomic<bool> menu_open{false};
    std::atomic<bool> rewind_held{false};
    std::atomic<bool> fast_forward_held{false};
    std::atomic<uint8_t> warp_mode{2};       // 0 off, 1 on, 2 auto
    std::atomic<int32_t> game_speed{100};    // 25-400 %
    std::atomic<int32_t> output_rate{48000};
    // Settings the menu changes while the game runs: -1 when none waits.
    std::atomic<int8_t> run_ahead_request{-1};   // 0-3 frames
    std::atomic<int8_t> frame_skip_request{-1};  // 0-9 frames
    std::atomic<int8_t> fast_ppu_request{-1};    // 0 exact, 1 line renderer

    // Produced for the main thread.
    std::atomic<bool> game_running{false};
    std::atomic<bool> loading{false};
    std::atomic<bool> slots_changed{false};
    std::atomic<bool> title_refresh{false};
};

// Points the console at the frame buffers and the pad bytes.
void console_attach_host(Console& c, FrameHandoff& handoff, InputHost* input);

// Runs the machine to the first instruction boundary after vertical blank.
void run_frame(Console& c);

// Percent outside 25-400 becomes 100. Stores the speed and the resampler's
// output rate (4800000 / percent) and returns the rate.
int set_game_speed(EmulatorRequests& r, int percent);
int output_rate_for_speed(int percent);

// Main thread: posts a game to load. False (nothing posted) when the path
// does not fit the buffer with its terminator.
bool post_load_request(EmulatorRequests& r, const char* path);
// Emulation thread: takes a waiting path into `out`; false when none waits.
bool take_load_request(EmulatorRequests& r, char (&out)[kLoadPathSize]);

// The clock that paces frames without an audio device: an absolute
// monotonic deadline in nanoseconds.
int64_t monotonic_ns();
struct FrameClock {
    int64_t deadline_ns = 0;
};
inline void frame_clock_restart(FrameClock& clock, int64_t now_ns) { clock.deadline_ns = now_ns; }
// Advances the deadline by one frame at the game speed. Returns true when
// the caller should sleep until the deadline; false when the machine was
// more than 100 ms behind and the clock was restarted at `now_ns`.
bool frame_clock_advance(FrameClock& clock, int64_t now_ns, uint64_t frame_ns, int game_speed);
