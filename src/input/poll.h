// The main thread's side of input: the poll of keyboard and game
// controllers into the pad bytes and held actions, once per main-loop pass,
// and the controller slots that SDL fills and empties while running.
#pragma once
#include <string>

#include "input/hotkeys.h"

struct Emulator;

// Keyboard and controllers into the pad bytes, microphone, held actions and
// hot-key requests; the rumble step. While the menu is open everything is
// released.
void poll_input(Emulator& e, bool menu_open);
// The plugged-in accessory's host input (mouse, keys); called at the end
// of poll_input. While the menu is open the device inputs are released.
void accessory_poll(Emulator& e, bool menu_open);
// Where the picture is in the window (window coordinates), for aiming.
using PictureRectSource = bool (*)(int& x, int& y, int& w, int& h);
void accessory_set_picture_source(PictureRectSource source);
// Where the tape play / pause hot key goes once there is a data recorder.
void input_set_hotkey_targets(const HotkeyTargets& targets);

// With --swap-pads the first controller found becomes player 2.
void controllers_set_swap_pads(bool swap);
// A controller was added (SDL device index): it takes the first free slot
// and a line is printed. False when it was not taken (already open, no free
// slot, or it could not be opened).
bool controller_added(int device_index);
// Frees every slot whose controller is no longer attached.
void controller_removed();
void controllers_close_all();
bool controller_present(int slot);
// "%s (id %d)": the controller's name (or "Controller") and its joystick
// instance id; "" for an empty slot.
std::string controller_name(int slot);
// Controller slot state for one poll.
ControllerSnapshot controller_snapshot(int slot);
// The rumble step of the poll: starts each entry of a running swap sequence
// when its time has come; empty slots are skipped.
void controllers_rumble_step();

// Slots 0 and 1 and the pad bindings of players 1 and 2 change places, the
// swap flag flips, the pad bytes are cleared and the pads buzz (player 1's
// once, player 2's twice). Writing the settings is the caller's part.
void swap_controller_ports(Emulator& e);
