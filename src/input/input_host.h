// Host-side controller inputs: written by the main thread's poll (or the
// headless test presses) and read by the emulation thread when the game
// latches the ports. Single-byte atomics, so no lock is needed.
#pragma once
#include <atomic>
#include <cstdint>

#include "input/accessory_inputs.h"

// Button bits of a pad byte, in the console's serial order.
enum PadButton : uint8_t {
    PAD_A = 0x01,
    PAD_B = 0x02,
    PAD_SELECT = 0x04,
    PAD_START = 0x08,
    PAD_UP = 0x10,
    PAD_DOWN = 0x20,
    PAD_LEFT = 0x40,
    PAD_RIGHT = 0x80,
};

// The PadState of the four players plus the microphone.
struct InputHost {
    std::atomic<uint8_t> pad[4] = {};
    std::atomic<uint8_t> microphone{0};    // 0 or 1
    // When 0-255, latched for player 1 instead of pad[0] (the deep search's
    // own presses); -1 when unused.
    std::atomic<int16_t> player1_override{-1};
    AccessoryInputs acc;
};

inline void input_set_pad(InputHost& in, int player, uint8_t buttons) {
    if (player >= 0 && player < 4) in.pad[player].store(buttons, std::memory_order_relaxed);
}
