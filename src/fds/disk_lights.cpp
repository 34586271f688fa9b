/*
 * Supplies the front end's disk indicators from the drive state: the access light, the head
 * position and the side status, which are shared with other threads through atomics.
 */
#include "fds/disk_lights.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <strings.h>
#include <vector>

#include "cart/save_file.h"
#include "core/console.h"
#include "fds/disk_drive.h"

namespace {

constexpr int64_t kLitNs = 120000000;

int64_t now_ns() {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<int64_t>(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}


}  // namespace

bool disk_light_on() {
    static int64_t lit_at = 0;
    static bool ever = false;
    int64_t now = now_ns();
    // Each pulse since the last call relights the light, which stays on for 120 ms after the
    // latest byte.
    if (disk_light_pulse().exchange(false, std::memory_order_relaxed)) {
        lit_at = now;
        ever = true;
    }
    return ever && now - lit_at < kLitNs;
}

int disk_head_percent(const Console& c) {
    if (!c.disk || c.disk->side_count == 0) return -1;
    const FdsDrive& d = c.m.fds.drive;
    if (!d.disk_inserted || d.side_in_drive >= c.disk->side_count) return -1;
    uint32_t length = c.disk->side_length[d.side_in_drive];
    if (length == 0) return 0;
    // For example, a head at 40,960 on an 81,920-byte side gives 50.
    uint64_t p = static_cast<uint64_t>(d.head_pos) * 100 / length;
    return p > 100 ? 100 : static_cast<int>(p);
}

DiskStatus& disk_status() {
    static DiskStatus status;
    return status;
}

void publish_disk_status(const Console& c) {
    DiskStatus& s = disk_status();
    const int count = c.disk ? c.disk->side_count : 0;
    const FdsDrive& d = c.m.fds.drive;
    s.side_in_drive.store(d.side_in_drive, std::memory_order_relaxed);
    s.inserted.store(count > 0 && d.disk_inserted, std::memory_order_relaxed);
    s.changing.store(count > 0 && d.changing, std::memory_order_relaxed);
    s.head_percent.store(disk_head_percent(c), std::memory_order_relaxed);
    // side_count is stored last with release, so a reader that acquires it also sees the other
    // fields of this update.
    s.side_count.store(count, std::memory_order_release);
}
