// Controller port part of the machine record: the $4016 output latch and
// the shift registers the game clocks out through $4016 / $4017.
#pragma once
#include <cstdint>

// Registers inside the accessories that plug into the ports. They are part
// of the record so that states, rewind and run-ahead carry them; every
// value may come from a loaded state and is range-checked where it is used.
struct AccessoryRegs {
    uint8_t keyboard_row;     // Family BASIC keyboard: 0-9
    uint8_t keyboard_half;    // column half 0 / 1
    uint8_t tablet_clock;     // Oeka Kids: last output bit 1
    uint8_t turbo_clock;      // Turbo File: last output bit 2
    uint8_t party_counter;    // Party Tap: reads since the latch, 0-3
    uint8_t reserved0[3];
    uint32_t tablet_word;     // Oeka Kids: 18-bit word, shifted out from bit 17
    uint16_t turbo_position;  // Turbo File: bit position 0-65,535
    uint8_t reserved1[50];
};
static_assert(sizeof(AccessoryRegs) == 64, "the saved record keeps its layout");

struct PortState {
    uint8_t strobe;          // last value written to $4016 bit 0
    uint8_t out_bits;        // output bits the controllers see (bits 0-2)
    uint8_t cpu_out;         // bits 0-2 of the last $4016 write, waiting for the next put cycle
    uint8_t cpu_out_pending; // cpu_out differs from what the controllers were last given
    // Shift registers: port 1, port 2 and two more for accessories. Bit 0 is
    // the next bit read; ones shift in from the top.
    uint32_t shift[4];
    AccessoryRegs accessory;
};
