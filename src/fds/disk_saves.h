// What the game writes to its disks: the disk-changes file (a byte image of
// every side in drive layout, beside the battery saves), and the ring of
// disk snapshots that lets save states, rewind and run-ahead take the disk
// back to the moment of the machine state they restore.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

struct Console;
struct Cartridge;
struct DiskImage;

// Points the drive at the adopted disk buffer, puts the starting side in the
// drive, loads the disk-changes file when it fits and prints the summary.
void load_disk_changes(Console& c, Cartridge& game, const DiskImage& image);
// Writes the disk changes when the game wrote to its disks (through a
// temporary file). A non-empty file of another size under that name (a
// cartridge's battery save) is never replaced. False when a write was due
// and failed (then the changes stay marked as unsaved).
bool save_disk_changes(Console& c, Cartridge& game);

// The block save states keep after the machine record: all sides.
uint8_t* disk_data(Console& c, size_t& size);
// The drive begins a write phase: the sides before it go into the ring.
void take_disk_snapshot(Console& c);
// After a rewind step or a run-ahead restore replaced the machine record.
void sync_disk_to_state(Console& c);
// After a save state restored the machine record and the disk block.
void disk_state_loaded(Console& c);
