// The input poll without the host library: host key and button states in,
// pad bytes, microphone, held actions and hot-key presses out; turbo; menu
// navigation with a pad; the rumble sequence after a port swap. The SDL side
// (poll_sdl.cpp, controllers_sdl.cpp) gathers an `InputSnapshot` and hands
// the result on with `apply_poll_result`.
#pragma once
#include <cstdint>

#include "input/bindings.h"

struct InputHost;
struct EmulatorRequests;

// Host state for one poll. `keys` is indexed by scancode (nonzero = down);
// `buttons` of a controller slot has bit n set while button n is down.
struct ControllerSnapshot {
    bool present = false;
    uint32_t buttons = 0;
    int16_t left_x = 0;
    int16_t left_y = 0;
    // The right stick and trigger aim and fire the accessories.
    int16_t right_x = 0;
    int16_t right_y = 0;
    int16_t right_trigger = 0;
};

struct InputSnapshot {
    const uint8_t* keys = nullptr;
    int key_count = 0;
    // The Family BASIC keyboard takes the keyboard for itself.
    bool keyboard_accessory = false;
    ControllerSnapshot pads[kControllerSlots];
    uint32_t frames_offered = 0;
    bool menu_open = false;
};

// What the poll carries from one pass to the next.
struct PollMemory {
    uint8_t previous_press = 0;
};

struct PollResult {
    uint8_t pad[kPlayerCount] = {};
    uint8_t microphone = 0;
    bool rewind_held = false;
    bool fast_forward_held = false;
    uint8_t press_edges = 0;  // PressBit values pressed in this pass only
};

// Turbo phase: (frames offered / divisor) mod 2. A divisor outside 1-5 counts as 2.
int turbo_phase(uint32_t frames_offered, int divisor);

// Stick positions beyond these add a direction.
constexpr int kStickThreshold = 16000;

// One poll: pad bytes of four players, microphone, held actions and the
// press edges. Players 3 and 4 use player 1's pad bindings and no keys.
PollResult resolve_input(const Bindings& b, const InputSnapshot& in, PollMemory& memory);

// Where the hot keys that are not requests go. Empty while the feature is absent.
struct HotkeyTargets {
    void (*tape_toggle)(void* context) = nullptr;
    void* context = nullptr;
};

// Hands a poll to the emulation thread: pad bytes, microphone, held
// actions; a save / load edge raises a Quick-slot state request when a game
// is loaded and no request is waiting (save wins when both are pressed).
void apply_poll_result(const PollResult& r, InputHost& input, EmulatorRequests& requests, bool game_loaded,
                       const HotkeyTargets& targets);

// The slot a newly connected controller takes: the first free one in the
// order 0, 1, 2, 3, or 1, 0, 2, 3 with --swap-pads; -1 when all are taken.
int free_controller_slot(const bool taken[kControllerSlots], bool swap_pads);

// Menu navigation with a pad: the direction shown by a controller (D-pad
// first, then the left stick beyond 20000, y before x), and the repeat of
// a held direction (at once, after 400 ms, then every 90 ms).
enum NavDirection : int { NAV_NONE = 0, NAV_UP, NAV_DOWN, NAV_LEFT, NAV_RIGHT };
NavDirection pad_nav_direction(const ControllerSnapshot& pad);
// The first of controller slots 0 and 1 that shows a direction gives it.
NavDirection menu_pad_direction(const InputSnapshot& in);
struct PadNavigator {
    NavDirection held = NAV_NONE;
    uint32_t next_ms = 0;
};
// Returns the direction to act on in this pass, or NAV_NONE.
NavDirection pad_nav_step(PadNavigator& nav, NavDirection now_direction, uint32_t now_ms);

// Rumble after a port swap: (start, slot, duration) entries; player 1's pad
// buzzes once, player 2's twice.
struct RumbleEntry {
    uint32_t start_ms;
    int slot;
    uint32_t duration_ms;
};
constexpr int kRumbleEntries = 3;
const RumbleEntry* rumble_sequence();
constexpr uint16_t kRumbleLow = 65535;
constexpr uint16_t kRumbleHigh = 49152;
struct RumbleState {
    bool active = false;
    uint32_t start_ms = 0;
    uint8_t fired = 0;  // bit per entry
};
void rumble_start(RumbleState& r, uint32_t now_ms);
// Entries whose start time has passed since the last call, as a bit mask;
// the sequence ends after the last entry.
uint8_t rumble_due(RumbleState& r, uint32_t now_ms);
