// Disk System part of the machine record. Reserved here so the record's
// layout stays put; the drive fills it in.
#pragma once
#include <cstdint>

struct FdsState {
    alignas(8) uint8_t ram[32 * 1024];  // the adapter's work RAM at $6000-$DFFF
    alignas(8) uint8_t regs[512];       // drive, timer and sound registers
};
