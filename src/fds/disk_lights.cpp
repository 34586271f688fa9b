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

bool valid_mode(int m) { return m >= 0 && m <= 2; }
bool valid_size(int s) { return s >= 5 && s <= 100; }

}  // namespace

DiskLightSettings& disk_light_settings() {
    static DiskLightSettings settings;
    return settings;
}

void disk_lights_override(DiskLightSettings& s, int mode, int size) {
    if (valid_mode(mode)) {
        if (!s.mode_overridden) s.saved_mode = s.mode;
        s.mode = mode;
        s.mode_overridden = true;
    }
    if (valid_size(size)) {
        if (!s.size_overridden) s.saved_size = s.size;
        s.size = size;
        s.size_overridden = true;
    }
}

void disk_lights_change(DiskLightSettings& s, int mode, int size) {
    if (valid_mode(mode)) {
        s.mode = mode;
        s.mode_overridden = false;
    }
    if (valid_size(size)) {
        s.size = size;
        s.size_overridden = false;
    }
}

std::string disk_settings_path(const std::string& settings_file) {
    std::string base = settings_file;
    size_t n = base.size();
    if (n >= 4 && strcasecmp(base.c_str() + n - 4, ".cfg") == 0) base.resize(n - 4);
    return base + "-fds.cfg";
}

void read_disk_light_settings(DiskLightSettings& s, const std::string& path) {
    std::vector<uint8_t> bytes;
    std::string why;
    switch (read_regular_file(path, bytes, 64 * 1024, &why)) {
        case FileRead::ok: break;
        case FileRead::missing: return;
        default:
            std::printf("VeltoNES: cannot read the Disk System settings %s (%s); the light keeps its defaults\n",
                        path.c_str(), why.empty() ? "too large" : why.c_str());
            return;
    }
    std::string text(bytes.begin(), bytes.end());
    size_t line = text.find('\n');
    if (line == std::string::npos) return;
    int mode = -1, size = -1;
    if (std::sscanf(text.c_str() + line + 1, " lights %d %d", &mode, &size) != 2) return;
    if (!valid_mode(mode) || !valid_size(size)) return;
    // A command-line choice stays in force; the file's value is what is saved.
    (s.mode_overridden ? s.saved_mode : s.mode) = mode;
    (s.size_overridden ? s.saved_size : s.size) = size;
}

bool write_disk_light_settings(const DiskLightSettings& s, const std::string& path) {
    char text[160];
    int n = std::snprintf(text, sizeof text,
                          "# VeltoNES - Famicom Disk System settings (only what the Disk System uses)\nlights %d %d\n",
                          s.mode_overridden ? s.saved_mode : s.mode, s.size_overridden ? s.saved_size : s.size);
    std::string why;
    if (write_file_replacing(path, text, static_cast<size_t>(n), &why)) return true;
    std::printf("VeltoNES: could not write %s (%s); the previous file is kept\n", path.c_str(), why.c_str());
    return false;
}

bool disk_light_on() {
    static int64_t lit_at = 0;
    static bool ever = false;
    int64_t now = now_ns();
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
    s.side_count.store(count, std::memory_order_release);
}
