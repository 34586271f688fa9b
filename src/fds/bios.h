// The Disk System BIOS: the user's 8 KB file (Nintendo's disksys.rom),
// looked for as --bios names it, then by its usual names and finally by its
// CRC among the files next to the program and in bios/.
#pragma once
#include <cstdint>
#include <string>

constexpr uint32_t kBiosCrc = 0x5E607DCF;

// The BIOS named with --bios (empty: none), and the side to start with
// (--side N gives N - 1; -1: the first side). Set once at start-up.
struct DiskOptions {
    std::string bios_path;
    int start_side = -1;
};
DiskOptions& disk_options();

// Fills `out` (8,192 bytes) with the BIOS. False, after printing and logging
// the missing-BIOS message, when none is found.
bool find_bios(uint8_t* out);
