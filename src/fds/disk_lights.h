// The disk drive light: lit from each byte that passes the head until
// 120 ms later, and its settings (mode and size), kept in the companion
// file "<settings>-fds.cfg" beside the settings file.
#pragma once
#include <atomic>
#include <cstdint>
#include <string>

struct Console;

enum LightMode : int { LIGHT_OFF = 0, LIGHT_TITLE = 1, LIGHT_SCREEN = 2 };

struct DiskLightSettings {
    int mode = LIGHT_OFF;   // in force
    int size = 50;          // 5-100
    // The file's values while a command-line choice is in force.
    int saved_mode = LIGHT_OFF, saved_size = 50;
    bool mode_overridden = false, size_overridden = false;
};
DiskLightSettings& disk_light_settings();

// Command-line choices for this run (-1: not given); the file keeps its values.
void disk_lights_override(DiskLightSettings& s, int mode, int size);
// A change made in the menu: in force and saved from now on.
void disk_lights_change(DiskLightSettings& s, int mode, int size);

// "<settings path without .cfg>-fds.cfg".
std::string disk_settings_path(const std::string& settings_file);
// Reads the companion file: a comment line, then "lights MODE SIZE"; values
// out of range are ignored. A missing file keeps the defaults.
void read_disk_light_settings(DiskLightSettings& s, const std::string& path);
bool write_disk_light_settings(const DiskLightSettings& s, const std::string& path);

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
