// The disk drive light: lit from each byte that passes the head until
// 120 ms later (its mode and size are settings: `disk_lights` and
// `disk_light_size`, kept in the "-fds.cfg" companion file).
#pragma once
#include <atomic>
#include <cstdint>
#include <string>

struct Console;

// What the main thread shows of the drive (menu, page, lights), published
// by the emulation thread once per frame; side_count 0 for cartridge games.
struct DiskStatus {
    std::atomic<int> side_count{0};
    std::atomic<int> side_in_drive{0};
    std::atomic<bool> inserted{false};
    std::atomic<bool> changing{false};
    std::atomic<int> head_percent{-1};
};
DiskStatus& disk_status();
void publish_disk_status(const Console& c);

// Main thread: whether the disk light is lit now (a byte passed the head
// within the last 120 ms, by the wall clock).
bool disk_light_on();
// The head's place in the side in percent (0-100), or -1 without a disk.
int disk_head_percent(const Console& c);
