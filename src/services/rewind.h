// Rewind: a ring of machine snapshots, one every third frame, allocated once.
#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>

struct Console;

constexpr int kRewindSnapshots = 1200;
constexpr int kRewindFrameStep = 3;

struct RewindHistory {
    size_t snapshot_size = 0;          // record size rounded up to 64 bytes
    std::unique_ptr<uint8_t[]> slots;  // capacity x snapshot_size, or null
    int capacity = 0;
    int next = 0;
    int count = 0;
    uint32_t frame_counter = 0;
    // `count` as the main thread may read it (the rewind page): stored by
    // the emulation thread after every change.
    std::atomic<int> shown_count{0};
};

// Allocates the ring (prints the start-up line); false when the memory could
// not be had, which leaves rewind empty.
bool rewind_allocate(RewindHistory& h, int capacity = kRewindSnapshots);
void rewind_reset(RewindHistory& h);
void rewind_tick(RewindHistory& h, const Console& c);
void rewind_push(RewindHistory& h, const Console& c);
// Copies snapshot i (0 = newest) over the record; false when i >= count.
bool rewind_restore(RewindHistory& h, Console& c, int i);
void rewind_drop_newer(RewindHistory& h, int i);
