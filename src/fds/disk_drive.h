// The Disk System drive: the timer, the head moving over the side in the
// drive one byte every 150 CPU cycles, and the disk changer (requested,
// automatic and the BIOS-watch instant change).
#pragma once
#include <atomic>
#include <cstdint>

struct Console;

constexpr uint32_t kHeadReturnCycles = 50000;
constexpr uint32_t kByteCycles = 150;
constexpr uint64_t kRequestedEjectCycles = 1786860;
constexpr uint64_t kAutoEjectCycles = 2293137;
constexpr uint32_t kPollFrameCycles = 29781;
constexpr uint16_t kBiosDiskCheck = 0xE445;

// The drive's registers and the sound cleared; the side in the drive, the
// disks and the write count stay (they survive a power-on).
void fds_drive_reset(Console& c);
// Timer and drive, once per CPU cycle.
void fds_drive_cycle(Console& c);
// $4032 with the changer's poll bookkeeping; `pc` is the reading instruction.
uint8_t fds_drive_status(Console& c, uint16_t pc);
// The BIOS compares a disk header: a single matching side goes in at once.
void fds_bios_watch(Console& c);
// Puts `side` in the drive now (a game load with --side, tests).
void fds_insert_side(Console& c, int side);

// The drive is reading or writing, or a disk change is under way (run-ahead
// waits for it to finish). False for cartridge games.
bool fds_drive_busy(const Console& c);

// A side request from the menu or a hot key (0 none, else 80 hex | side;
// any other non-zero value asks for the next side). Main thread writes,
// the drive takes it.
std::atomic<uint8_t>& disk_side_request();
// Set at every byte that passes the head; the light takes and clears it.
std::atomic<bool>& disk_light_pulse();
