// Inputs of the accessory plugged into the ports: written by the main
// thread's accessory poll (or the test hooks) and read by the port code on
// the emulation thread. Every field is a byte or a 32-bit word, so plain
// relaxed atomics suffice; the trackball is added to and taken atomically.
#pragma once
#include <atomic>
#include <cstdint>

constexpr int kTurboFileSize = 8192;
constexpr int kKeyboardMatrixBytes = 18;   // 9 rows x 2 halves

struct AccessoryInputs {
    std::atomic<uint8_t> plugged{0};       // device id in force (emulation thread reads)
    std::atomic<int32_t> aim_x{-1};        // picture pixels; x < 0 is off the picture
    std::atomic<int32_t> aim_y{-1};
    std::atomic<uint8_t> trigger{0};
    std::atomic<uint8_t> knob{128};        // 0-255
    std::atomic<uint8_t> paddle{98};       // paddle byte
    std::atomic<uint8_t> paddle_base{98};  // 98, or 77 for Arkanoid II
    std::atomic<uint8_t> fire{0};
    std::atomic<uint8_t> dial{4};          // 4-99
    std::atomic<uint16_t> mat{0};          // bit i = button i + 1
    std::atomic<uint8_t> keys[kKeyboardMatrixBytes] = {};
    std::atomic<uint8_t> tablet_x{0}, tablet_y{0}, tablet_buttons{0};
    std::atomic<uint8_t> sensors{0};
    std::atomic<uint32_t> mahjong{0};
    std::atomic<int32_t> track_dx{0}, track_dy{0};
    std::atomic<uint8_t> crosshair{0};

    // Light sensing: counters for the test hook, and which of the 512 colour
    // indices count as light. The table is this device's own copy, made
    // when a game is plugged in, so the main thread can rebuild the shown
    // colour table meanwhile.
    std::atomic<uint32_t> light_reads{0}, light_hits{0};
    uint8_t light[512] = {};

    // The choice (main thread at game load and from the menu).
    int manual = 0;      // 0 Auto, k: device k - 1
    int automatic = 0;   // device id the file name gave
    int pending = -1;    // --accessory for the first game, -1 none

    // Turbo File memory: outside the machine record, shared by all games.
    uint8_t turbo_memory[kTurboFileSize] = {};
    bool turbo_loaded = false;
    std::atomic<bool> turbo_dirty{false};
    std::atomic<uint32_t> turbo_changes{0};  // counts writes that changed a bit
};
