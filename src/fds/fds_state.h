// Disk System part of the machine record. The adapter's 32 KB of work RAM
// is the cartridge PRG RAM (CartState::prg_ram); this holds the drive,
// timer and sound registers. Reserved here so the record's layout stays put.
#pragma once
#include <cstdint>

struct FdsState {
    alignas(8) uint8_t regs[1024];
};
