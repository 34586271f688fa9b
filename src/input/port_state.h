// Controller port part of the machine record: the $4016 output latch and
// the shift registers the game clocks out through $4016 / $4017.
#pragma once
#include <cstdint>

struct PortState {
    uint8_t strobe;          // last value written to $4016 bit 0
    uint8_t out_bits;        // output bits the controllers see (bits 0-2)
    uint8_t cpu_out;         // bits 0-2 of the last $4016 write, waiting for the next put cycle
    uint8_t cpu_out_pending; // cpu_out differs from what the controllers were last given
    // Shift registers: port 1, port 2 and two more for accessories. Bit 0 is
    // the next bit read; ones shift in from the top.
    uint32_t shift[4];
    uint8_t accessory[64];   // accessory serial state
};
