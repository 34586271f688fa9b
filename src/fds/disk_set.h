// The drive's host-side view of the loaded disks: where the sides sit in
// the disk buffer (the game image), their lengths and identities, whether
// the game has written to them, and the ring of disk snapshots that lets
// save states, rewind and run-ahead take the disk contents back in time.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

constexpr int kMaxDiskSides = 16;
constexpr uint32_t kFdsSideSize = 65500;     // one side in an .fds file
constexpr uint32_t kDiskSlotSize = 81920;    // one side in drive layout
constexpr uint32_t kBiosSize = 8192;
constexpr int kDiskSnapshotSlots = 8;

struct DiskSet {
    uint8_t* sides = nullptr;   // side 0 in the disk buffer (after the BIOS)
    int side_count = 0;         // 1-16 for a disk game, 0 otherwise
    uint32_t side_length[kMaxDiskSides] = {};
    uint8_t side_identity[kMaxDiskSides][10] = {};
    bool disk_modified = false;
    bool writing_started = false;
    std::vector<uint8_t> snapshot_ring;          // 8 copies of all sides (empty: none)
    int32_t snapshot_generation[kDiskSnapshotSlots] = {};
    int32_t synced_generation = 0;

    size_t data_size() const { return static_cast<size_t>(side_count) * kDiskSlotSize; }
};
