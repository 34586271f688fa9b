/*
 * Builds a formatted two-sided .fds image in memory and writes it to a new file, never over an
 * existing one. blank_disk_image copies the same start-of-side bytes onto each side and stamps the
 * side number. write_blank_disk_in_saves picks the first unused numbered name in the saves folder.
 */
#include "fds/blank_disk.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "cart/save_file.h"
#include "core/folders.h"
#include "fds/disk_set.h"

namespace {

// Block 1 (disk information, 56 bytes) and block 2 (no files, 2 bytes).
constexpr uint8_t kSideStart[58] = {
    0x01, 0x2A, 0x4E, 0x49, 0x4E, 0x54, 0x45, 0x4E, 0x44, 0x4F, 0x2D, 0x48, 0x56, 0x43, 0x2A, 0x00,
    0x20, 0x20, 0x20, 0x20, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x61,
    0x11, 0x13, 0x49, 0x61, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00, 0x61, 0x11, 0x13, 0x00,
    0x80, 0x00, 0x00, 0x07, 0x00, 0x00, 0x00, 0x00, 0x02, 0x00};
// Where the side number stands in the side's first bytes.
constexpr size_t kSideNumberAt[2] = {21, 53};

bool exists(const std::string& path) {
    struct stat st;
    // Any lstat failure other than ENOENT counts as existing, so a path that cannot be checked is
    // not written.
    return lstat(path.c_str(), &st) == 0 || errno != ENOENT;
}

}  // namespace

std::vector<uint8_t> blank_disk_image() {
    std::vector<uint8_t> image(kBlankDiskSize, 0);
    static const uint8_t kHeader[5] = {'F', 'D', 'S', 0x1A, 0x02};
    std::memcpy(image.data(), kHeader, sizeof kHeader);
    for (int side = 0; side < 2; side++) {
        // Side 1 starts after the 16-byte header plus one side's size; the rest of each side stays
        // zero.
        uint8_t* p = image.data() + 16 + static_cast<size_t>(side) * kFdsSideSize;
        std::memcpy(p, kSideStart, sizeof kSideStart);
        for (size_t at : kSideNumberAt) p[at] = static_cast<uint8_t>(side);
    }
    return image;
}

bool write_blank_disk(const std::string& path, std::string* why) {
    if (path.empty()) {
        if (why) *why = "no file name";
        return false;
    }
    if (exists(path)) {
        if (why) *why = "a file of that name is already there; it is not replaced";
        return false;
    }
    std::vector<uint8_t> image = blank_disk_image();
    return write_file_replacing(path, image.data(), image.size(), why);
}

std::string write_blank_disk_in_saves() {
    const std::string& folder = save_dir();
    for (int n = 1; n <= 999; n++) {
        char name[4200];
        std::snprintf(name, sizeof name, "%sBlank disk %d.fds", folder.c_str(), n);
        if (exists(name)) continue;
        // Only the first free name is tried: if that write fails, the result is empty and no later
        // number is tried.
        return write_blank_disk(name) ? std::string(name) : std::string();
    }
    return std::string();
}
