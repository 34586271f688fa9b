// Key and pad bindings: the sixteen actions per player, their default
// keys and controller buttons, the turbo speed, the names the menu shows and
// the settings block that stores them.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

constexpr int kActionCount = 16;
constexpr int kBindingPlayers = 2;
constexpr int kPlayerCount = 4;
constexpr int kControllerSlots = 4;
// Keyboard scancodes 0-511; game-controller buttons 0 to kPadButtonLimit - 1
// (the largest button count the host library reports).
constexpr int kKeyLimit = 512;
constexpr int kPadButtonLimit = 21;
constexpr int kUnbound = -1;

enum InputAction : int {
    ACTION_UP = 0,
    ACTION_DOWN = 1,
    ACTION_LEFT = 2,
    ACTION_RIGHT = 3,
    ACTION_A = 4,
    ACTION_B = 5,
    ACTION_SELECT = 6,
    ACTION_START = 7,
    ACTION_TURBO_A = 8,
    ACTION_TURBO_B = 9,
    ACTION_REWIND = 10,
    ACTION_SAVE_STATE = 11,
    ACTION_LOAD_STATE = 12,
    ACTION_MICROPHONE = 13,
    ACTION_FAST_FORWARD = 14,
    ACTION_TAPE = 15,
};

// Bits of the press actions (previous pass / edges).
enum PressBit : uint8_t { PRESS_SAVE = 1, PRESS_LOAD = 2, PRESS_TAPE = 4, PRESS_ALL = 7 };

// Game-controller button numbers as the host library numbers them.
enum PadButtonNumber : int {
    BUTTON_A = 0, BUTTON_B = 1, BUTTON_X = 2, BUTTON_Y = 3, BUTTON_BACK = 4, BUTTON_GUIDE = 5,
    BUTTON_START = 6, BUTTON_LEFT_STICK = 7, BUTTON_RIGHT_STICK = 8, BUTTON_LB = 9, BUTTON_RB = 10,
    BUTTON_DPAD_UP = 11, BUTTON_DPAD_DOWN = 12, BUTTON_DPAD_LEFT = 13, BUTTON_DPAD_RIGHT = 14,
};

struct Bindings {
    int32_t key[kBindingPlayers][kActionCount];  // scancode 0-511, -1 unbound
    int32_t pad[kBindingPlayers][kActionCount];  // controller button, -1 unbound
    int turbo_divisor;                           // 1-5
};

Bindings default_bindings();
// Both tables and turbo divisor 2.
void restore_default_controls(Bindings& b);

// Name of an action as the menu shows it ("Up" ... "Tape play/pause").
const char* action_name(int action);
// "30 presses/s" ... "6 presses/s" for divisors 1-5, "" otherwise.
const char* turbo_speed_name(int divisor);
// "A" ... "D-pad Right", "Button %d" beyond, "-" for unbound.
std::string pad_button_name(int button);
// Console button bit of actions 0-9, 0 for the others.
uint8_t action_button_bit(int action);

inline bool key_binding_valid(int32_t v) { return v >= 0 && v < kKeyLimit; }
inline bool pad_binding_valid(int32_t v) { return v >= 0 && v < kPadButtonLimit; }
// Range checks for values read from a file: -1 or a valid binding.
inline bool key_value_acceptable(long v) { return v == kUnbound || (v >= 0 && v < kKeyLimit); }
inline bool pad_value_acceptable(long v) { return v == kUnbound || (v >= 0 && v < kPadButtonLimit); }

// The pad bindings of players 1 and 2 change places.
void swap_pad_bindings(Bindings& b);

// The settings block: "turbo6 T" and 4 rows of 16 numbers (player 1 keys,
// player 1 pads, player 2 keys, player 2 pads). With the ports swapped the
// pad rows are written unswapped.
std::string write_bindings(const Bindings& b, bool ports_swapped);
// Reads a block at `text` (tries turbo6, then turbo5 ... turbo2, whose rows
// hold 16, 15, 14, 13 and 11 actions). Returns the number of characters
// consumed, 0 when no block is there. A turbo value outside 1-5 takes
// nothing; reading stops at the first number that does not parse; values
// out of range keep their default.
size_t read_bindings(const char* text, Bindings& b);

// The program's bindings and port-swap flag (main thread). The swap flag
// starts cleared on every run and is never saved.
struct InputSettings {
    Bindings bindings = default_bindings();
    bool ports_swapped = false;
};
InputSettings& input_settings();
