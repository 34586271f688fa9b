/*
 * Keeps a ring of whole-machine snapshots in one allocation, and pushes the console record every
 * kRewindFrameStep frames from rewind_tick. `next` is the slot the next push writes and `count` is
 * how many slots hold snapshots. Restores count back from the newest. Dropping newer snapshots
 * moves `next` back, so later pushes write over them. `shown_count` republishes `count` after each
 * change for the main thread.
 */
#include "services/rewind.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "core/console.h"
#include "fds/disk_saves.h"

bool rewind_allocate(RewindHistory& h, int capacity) {
    // Each slot is the record size rounded up to a multiple of 64, e.g. 1000 bytes becomes 1024.
    h.snapshot_size = (sizeof(Machine) + 63) / 64 * 64;
    h.capacity = 0;
    h.slots.reset(new (std::nothrow) uint8_t[h.snapshot_size * static_cast<size_t>(capacity)]);
    if (h.slots) h.capacity = capacity;
    std::printf("VeltoNES: rewind buffer %lu KB x %d snapshots (%d s)\n",
                static_cast<unsigned long>(h.snapshot_size / 1024), kRewindSnapshots, 60);
    rewind_reset(h);
    return h.slots != nullptr;
}

void rewind_reset(RewindHistory& h) {
    h.next = 0;
    h.count = 0;
    h.frame_counter = 0;
    h.shown_count.store(0, std::memory_order_release);
}

void rewind_push(RewindHistory& h, const Console& c) {
    if (!h.slots || h.capacity == 0) return;
    std::memcpy(h.slots.get() + static_cast<size_t>(h.next) * h.snapshot_size, &c.m, sizeof(Machine));
    h.next = (h.next + 1) % h.capacity;
    if (h.count < h.capacity) h.count++;
    h.shown_count.store(h.count, std::memory_order_release);
}

void rewind_tick(RewindHistory& h, const Console& c) {
    h.frame_counter++;
    if (h.frame_counter % kRewindFrameStep == 0) rewind_push(h, c);
}

bool rewind_restore(RewindHistory& h, Console& c, int i) {
    if (i < 0 || i >= h.count) return false;
    // Counts back from the newest, wrapping: with next 2, capacity 5 and i 3, (2-1-3)%5 is -2,
    // which gives slot 3.
    int slot = ((h.next - 1 - i) % h.capacity + h.capacity) % h.capacity;
    std::memcpy(&c.m, h.slots.get() + static_cast<size_t>(slot) * h.snapshot_size, sizeof(Machine));
    relink(c);
    sync_disk_to_state(c);
    return true;
}

void rewind_drop_newer(RewindHistory& h, int i) {
    if (h.count == 0) return;
    if (i >= h.count) i = h.count - 1;
    // With i at 0 the newest snapshot is already current, so there is nothing to drop.
    if (i <= 0) return;
    h.count -= i;
    // Moving next back i slots makes snapshot i the newest, e.g. count 10 and i 3 leave 7.
    h.next = ((h.next - i) % h.capacity + h.capacity) % h.capacity;
    h.shown_count.store(h.count, std::memory_order_release);
}
