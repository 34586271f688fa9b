// Controller port part of the machine record.
#pragma once
#include <cstdint>

struct PortState {
    uint8_t strobe;          // last value written to $4016 bit 0
    uint8_t latch_out;       // last full value written to $4016 (expansion outputs)
    uint8_t reserved[2];
    uint32_t shift[4];       // per-port shift registers (players 1-4 through a Four Score)
    uint8_t read_count[2];   // reads since the strobe fell, per port
    uint8_t accessory[62];   // accessory serial state
};
