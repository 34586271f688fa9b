// The four game-controller slots: filled as SDL reports controllers, emptied
// when they are unplugged; port swapping and its rumble sequence.
#include <SDL.h>

#include <cstdio>

#include "core/emu_thread.h"
#include "input/bindings.h"
#include "input/poll.h"

// These checks let SDL button numbers be stored and compared directly as binding values.
static_assert(SDL_CONTROLLER_BUTTON_MAX <= kPadButtonLimit, "pad bindings must cover every controller button");
static_assert(int{SDL_CONTROLLER_BUTTON_A} == int{BUTTON_A} && int{SDL_CONTROLLER_BUTTON_GUIDE} == int{BUTTON_GUIDE} &&
                  int{SDL_CONTROLLER_BUTTON_RIGHTSHOULDER} == int{BUTTON_RB} &&
                  int{SDL_CONTROLLER_BUTTON_DPAD_RIGHT} == int{BUTTON_DPAD_RIGHT},
              "controller button numbers");

namespace {

// Each slot holds an open controller or null. swap_pads is passed to free_controller_slot when a
// new controller picks its slot.
struct Slots {
    SDL_GameController* pad[kControllerSlots] = {};
    bool swap_pads = false;
    RumbleState rumble;
};

Slots g_slots;

// Matches by joystick instance id, so the same physical controller is recognised in any slot.
bool slot_holds(int slot, SDL_JoystickID id) {
    SDL_GameController* pad = g_slots.pad[slot];
    return pad && SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad)) == id;
}

}  // namespace

void controllers_set_swap_pads(bool swap) { g_slots.swap_pads = swap; }

bool controller_added(int device_index) {
    if (!SDL_IsGameController(device_index)) return false;
    SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(device_index);
    // A device already open in a slot is not opened a second time.
    for (int s = 0; s < kControllerSlots; s++)
        if (slot_holds(s, id)) return false;
    bool taken[kControllerSlots];
    for (int s = 0; s < kControllerSlots; s++) taken[s] = g_slots.pad[s] != nullptr;
    int slot = free_controller_slot(taken, g_slots.swap_pads);
    // With every slot taken, or SDL unable to open the device, nothing is stored and the call
    // returns false.
    if (slot < 0) return false;
    SDL_GameController* pad = SDL_GameControllerOpen(device_index);
    if (!pad) return false;
    g_slots.pad[slot] = pad;
    std::printf("VeltoNES: controller %d connected: %s\n", slot + 1, controller_name(slot).c_str());
    return true;
}

void controller_removed() {
    // Closes every pad that is no longer attached. The other pads keep their slots, so player
    // numbers do not shift.
    for (SDL_GameController*& pad : g_slots.pad) {
        if (pad && !SDL_GameControllerGetAttached(pad)) {
            SDL_GameControllerClose(pad);
            pad = nullptr;
        }
    }
}

void controllers_close_all() {
    for (SDL_GameController*& pad : g_slots.pad) {
        if (pad) SDL_GameControllerClose(pad);
        pad = nullptr;
    }
}

bool controller_present(int slot) { return slot >= 0 && slot < kControllerSlots && g_slots.pad[slot]; }

std::string controller_name(int slot) {
    if (!controller_present(slot)) return "";
    SDL_GameController* pad = g_slots.pad[slot];
    const char* name = SDL_GameControllerName(pad);
    char text[320];
    // An empty or missing name becomes "Controller", so a pad with id 3 reads "Controller (id 3)".
    std::snprintf(text, sizeof text, "%s (id %d)", name && *name ? name : "Controller",
                  static_cast<int>(SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad))));
    return text;
}

ControllerSnapshot controller_snapshot(int slot) {
    ControllerSnapshot s;
    // An empty slot gives the snapshot untouched.
    if (!controller_present(slot)) return s;
    SDL_GameController* pad = g_slots.pad[slot];
    s.present = true;
    for (int b = 0; b < SDL_CONTROLLER_BUTTON_MAX; b++)
        if (SDL_GameControllerGetButton(pad, static_cast<SDL_GameControllerButton>(b))) s.buttons |= 1u << b;
    s.left_x = SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_LEFTX);
    s.left_y = SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_LEFTY);
    s.right_x = SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_RIGHTX);
    s.right_y = SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_RIGHTY);
    s.right_trigger = SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_TRIGGERRIGHT);
    return s;
}

void controllers_rumble_step() {
    // rumble_due gives a mask of the sequence entries due now. Only entries whose slot holds a pad
    // rumble.
    uint8_t due = rumble_due(g_slots.rumble, SDL_GetTicks());
    for (int i = 0; i < kRumbleEntries; i++) {
        if (!(due & (1u << i))) continue;
        const RumbleEntry& entry = rumble_sequence()[i];
        if (controller_present(entry.slot))
            SDL_GameControllerRumble(g_slots.pad[entry.slot], kRumbleLow, kRumbleHigh, entry.duration_ms);
    }
}

void swap_controller_ports(Emulator& e) {
    // Swaps the pads in slots 0 and 1 and the pad bindings together, so each player keeps the
    // buttons set for them. The flag toggle lets write_bindings save the unswapped order.
    SDL_GameController* t = g_slots.pad[0];
    g_slots.pad[0] = g_slots.pad[1];
    g_slots.pad[1] = t;
    InputSettings& input = input_settings();
    swap_pad_bindings(input.bindings);
    input.ports_swapped = !input.ports_swapped;
    // Clearing every console pad byte keeps a button held before the swap from staying pressed.
    for (int p = 0; p < kPlayerCount; p++) e.input.pad[p].store(0, std::memory_order_relaxed);
    rumble_start(g_slots.rumble, SDL_GetTicks());
}
