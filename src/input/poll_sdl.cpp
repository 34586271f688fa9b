// The input poll of the main loop: SDL's keyboard state and the controller
// slots into a snapshot, resolved by the bindings and handed to the
// emulation thread.
#include <SDL.h>

#include "core/emu_thread.h"
#include "input/accessories.h"
#include "input/bindings.h"
#include "input/poll.h"

namespace {

PollMemory g_memory;
HotkeyTargets g_targets;

}  // namespace

void input_set_hotkey_targets(const HotkeyTargets& targets) { g_targets = targets; }

void poll_input(Emulator& e, bool menu_open) {
    InputSnapshot in;
    in.menu_open = menu_open;
    int key_count = 0;
    in.keys = SDL_GetKeyboardState(&key_count);
    in.keyboard_accessory = e.input.acc.plugged.load(std::memory_order_relaxed) == ACC_KEYBOARD;
    in.key_count = key_count;
    for (int slot = 0; slot < kControllerSlots; slot++) in.pads[slot] = controller_snapshot(slot);
    in.frames_offered = e.handoff.frames_offered.load(std::memory_order_relaxed);
    PollResult r = resolve_input(input_settings().bindings, in, g_memory);
    apply_poll_result(r, e.input, e.requests, e.requests.game_running.load(std::memory_order_acquire), g_targets);
    controllers_rumble_step();
    accessory_poll(e, menu_open);
}
