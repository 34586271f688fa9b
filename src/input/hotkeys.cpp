/*
 * Turns one poll's host input into the values the emulation thread reads, and adds helpers for pad
 * menu navigation and the port-swap rumble. resolve_input maps an InputSnapshot through the
 * Bindings to pad bytes, held actions and hot-key presses. It uses PollMemory to report a press
 * only in the pass where it starts. apply_poll_result must then be called with that result: it
 * publishes the values with atomic stores and may raise a state request. pad_nav_step keeps repeat
 * timing in a PadNavigator, and rumble_due keeps per-entry progress in a RumbleState, so each
 * needs the same object on every call.
 */
#include "input/hotkeys.h"

#include <atomic>

#include "core/frame_loop.h"
#include "input/input_host.h"

namespace {

bool key_down(const InputSnapshot& in, int32_t key) {
    // A key counts only when its binding passes key_binding_valid, lies below key_count and the
    // key array exists, so an out-of-range scancode reads as released instead of indexing past the
    // array.
    return key_binding_valid(key) && key < in.key_count && in.keys && in.keys[key] != 0;
}

bool button_down(const ControllerSnapshot& pad, int32_t button) {
    // An absent controller reports nothing even if stale bits remain in its buttons word.
    return pad.present && pad_binding_valid(button) && (pad.buttons >> button) & 1u;
}

// Opposite directions held together cancel each other.
uint8_t cancel_opposites(uint8_t b) {
    // Example: up, down and left held (0x70) leave only left (0x40).
    if ((b & (PAD_UP | PAD_DOWN)) == (PAD_UP | PAD_DOWN)) b &= static_cast<uint8_t>(~(PAD_UP | PAD_DOWN));
    if ((b & (PAD_LEFT | PAD_RIGHT)) == (PAD_LEFT | PAD_RIGHT)) b &= static_cast<uint8_t>(~(PAD_LEFT | PAD_RIGHT));
    return b;
}

// Start times are offsets from rumble_start. Each index owns one bit of RumbleState::fired, so the
// entry count has to fit in that byte.
constexpr RumbleEntry kRumble[kRumbleEntries] = {
    {0, 0, 400},
    {650, 1, 150},
    {900, 1, 150},
};

// Stricter than kStickThreshold, so a resting stick does not drift through menu rows.
constexpr int kNavStick = 20000;
constexpr uint32_t kNavFirstRepeatMs = 400;
constexpr uint32_t kNavRepeatMs = 90;

}  // namespace

int turbo_phase(uint32_t frames_offered, int divisor) {
    // Out-of-range divisors become 2, which also rules out dividing by zero. Example: frame 10,
    // divisor 2 gives 5 & 1 = 1, the on phase.
    if (divisor < 1 || divisor > 5) divisor = 2;
    return static_cast<int>((frames_offered / static_cast<uint32_t>(divisor)) & 1u);
}

PollResult resolve_input(const Bindings& b, const InputSnapshot& in, PollMemory& memory) {
    PollResult r;
    if (in.menu_open) {
        // A key still held when the menu closes must not fire.
        memory.previous_press = PRESS_ALL;
        // The default result has every pad byte zero and nothing held or pressed, so the game sees
        // all buttons released.
        return r;
    }
    const bool turbo_on = turbo_phase(in.frames_offered, b.turbo_divisor) == 1;
    uint8_t press = 0;
    for (int p = 0; p < kPlayerCount; p++) {
        // Players past kBindingPlayers borrow player 1's pad binding row.
        const int binding_player = p < kBindingPlayers ? p : 0;
        // They also never read keys, and no player does while the keyboard accessory owns the
        // keyboard.
        const bool keys = p < kBindingPlayers && !in.keyboard_accessory;
        const ControllerSnapshot& pad = in.pads[p];
        uint8_t byte = 0;
        for (int a = 0; a < kActionCount; a++) {
            bool held = (keys && key_down(in, b.key[p][a])) || button_down(pad, b.pad[binding_player][a]);
            if (!held) continue;
            if (a == ACTION_MICROPHONE) {
                r.microphone = 1;
                continue;
            }
            // Any player's microphone counts, but later players drop every action numbered from
            // ACTION_REWIND upward.
            if (p >= kBindingPlayers && a >= ACTION_REWIND) continue;
            switch (a) {
                case ACTION_REWIND: r.rewind_held = true; break;
                case ACTION_FAST_FORWARD: r.fast_forward_held = true; break;
                case ACTION_SAVE_STATE: press |= PRESS_SAVE; break;
                case ACTION_LOAD_STATE: press |= PRESS_LOAD; break;
                case ACTION_TAPE: press |= PRESS_TAPE; break;
                case ACTION_TURBO_A:
                case ACTION_TURBO_B:
                    // The turbo button's bit is set only in the on phase, so it toggles every
                    // divisor frames while held.
                    if (turbo_on) byte |= action_button_bit(a);
                    break;
                default: byte |= action_button_bit(a); break;
            }
        }
        // Stick directions add to the bound buttons; cancel_opposites then removes any conflicting
        // pair.
        if (pad.present) {
            if (pad.left_x <= -kStickThreshold) byte |= PAD_LEFT;
            if (pad.left_x >= kStickThreshold) byte |= PAD_RIGHT;
            if (pad.left_y <= -kStickThreshold) byte |= PAD_UP;
            if (pad.left_y >= kStickThreshold) byte |= PAD_DOWN;
        }
        r.pad[p] = cancel_opposites(byte);
    }
    // Example: save held for two passes gives PRESS_SAVE the first time and 0 the second. After
    // the menu, PRESS_ALL in memory suppresses every edge until the key is released.
    r.press_edges = static_cast<uint8_t>(press & ~memory.previous_press);
    memory.previous_press = press;
    return r;
}

void apply_poll_result(const PollResult& r, InputHost& input, EmulatorRequests& requests, bool game_loaded,
                       const HotkeyTargets& targets) {
    // Pad bytes: the ports read whichever poll's byte is there when the game
    // latches; nothing else hangs on their order.
    for (int p = 0; p < kPlayerCount; p++) input.pad[p].store(r.pad[p], std::memory_order_relaxed);
    input.microphone.store(r.microphone, std::memory_order_relaxed);
    requests.rewind_held.store(r.rewind_held, std::memory_order_relaxed);
    requests.fast_forward_held.store(r.fast_forward_held, std::memory_order_relaxed);

    // The tape toggle fires on its edge even with no game loaded, but only when a target is
    // installed.
    if ((r.press_edges & PRESS_TAPE) && targets.tape_toggle) targets.tape_toggle(targets.context);
    if (!(r.press_edges & (PRESS_SAVE | PRESS_LOAD)) || !game_loaded) return;
    // Only the main thread raises state requests, so a free request stays
    // free until the store below; the release store publishes the slot with it.
    if (requests.state_request.load(std::memory_order_acquire) != STATE_NONE) return;
    // Slot 0 is the Quick slot.
    requests.state_slot.store(0, std::memory_order_relaxed);
    // When save and load are pressed in the same pass, the request is a save.
    requests.state_request.store((r.press_edges & PRESS_SAVE) ? STATE_SAVE : STATE_LOAD, std::memory_order_release);
}

int free_controller_slot(const bool taken[kControllerSlots], bool swap_pads) {
    static const int kOrder[kControllerSlots] = {0, 1, 2, 3};
    static const int kSwappedOrder[kControllerSlots] = {1, 0, 2, 3};
    // The first untaken slot in the chosen order wins.
    for (int slot : swap_pads ? kSwappedOrder : kOrder)
        if (!taken[slot]) return slot;
    return -1;
}

NavDirection pad_nav_direction(const ControllerSnapshot& pad) {
    if (!pad.present) return NAV_NONE;
    // D-pad buttons take priority over the stick, in the order up, down, left, right.
    if (button_down(pad, BUTTON_DPAD_UP)) return NAV_UP;
    if (button_down(pad, BUTTON_DPAD_DOWN)) return NAV_DOWN;
    if (button_down(pad, BUTTON_DPAD_LEFT)) return NAV_LEFT;
    if (button_down(pad, BUTTON_DPAD_RIGHT)) return NAV_RIGHT;
    if (pad.left_y < -kNavStick) return NAV_UP;
    if (pad.left_y > kNavStick) return NAV_DOWN;
    if (pad.left_x < -kNavStick) return NAV_LEFT;
    if (pad.left_x > kNavStick) return NAV_RIGHT;
    return NAV_NONE;
}

NavDirection menu_pad_direction(const InputSnapshot& in) {
    for (int slot = 0; slot < 2; slot++) {
        NavDirection d = pad_nav_direction(in.pads[slot]);
        if (d != NAV_NONE) return d;
    }
    return NAV_NONE;
}

NavDirection pad_nav_step(PadNavigator& nav, NavDirection now_direction, uint32_t now_ms) {
    // Releasing clears the held direction, so the next press fires at once.
    if (now_direction == NAV_NONE) {
        nav.held = NAV_NONE;
        return NAV_NONE;
    }
    // A new direction, including a change straight from one to another, fires immediately and arms
    // the first repeat.
    if (now_direction != nav.held) {
        nav.held = now_direction;
        nav.next_ms = now_ms + kNavFirstRepeatMs;
        return now_direction;
    }
    // The signed difference survives the millisecond counter wrapping. Example: next_ms 0xFFFFFFF0
    // and now 0x10 differ by 0x20 and fire.
    if (static_cast<int32_t>(now_ms - nav.next_ms) >= 0) {
        nav.next_ms = now_ms + kNavRepeatMs;
        return now_direction;
    }
    return NAV_NONE;
}

const RumbleEntry* rumble_sequence() { return kRumble; }

void rumble_start(RumbleState& r, uint32_t now_ms) {
    r.active = true;
    r.start_ms = now_ms;
    r.fired = 0;
}

uint8_t rumble_due(RumbleState& r, uint32_t now_ms) {
    if (!r.active) return 0;
    uint8_t due = 0;
    // Unsigned subtraction keeps elapsed correct across counter wrap.
    uint32_t elapsed = now_ms - r.start_ms;
    for (int i = 0; i < kRumbleEntries; i++) {
        uint8_t bit = static_cast<uint8_t>(1u << i);
        // Several entries can come due in one call. Example: a first call at 700 ms returns 0x03
        // (entries at 0 and 650).
        if (!(r.fired & bit) && elapsed >= kRumble[i].start_ms) due |= bit;
    }
    r.fired |= due;
    // The sequence stops once every entry has started; durations are not tracked here.
    if (r.fired == (1u << kRumbleEntries) - 1) r.active = false;
    return due;
}
