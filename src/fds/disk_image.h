// Disk System images: .fds files (with or without the 16-byte header) and
// raw flux sets become one disk buffer, the BIOS followed by every side in
// the layout the drive reads (block marks, CRC stand-ins and gaps included).
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fds/disk_set.h"

struct DiskImage {
    std::vector<uint8_t> buffer;   // BIOS (8 KB) then side_count slots of 81,920 bytes
    int side_count = 0;
    uint32_t side_length[kMaxDiskSides] = {};
    uint8_t side_identity[kMaxDiskSides][10] = {};
    uint32_t crc = 0;
};

// Sides of a file of `size` bytes after its header: whole 65,500-byte sides
// plus one for a remainder of at least 4,096 bytes, at most 16 (0: none).
int disk_side_count(size_t size);

// Lays out one side (`n` bytes of .fds side data) into an 81,920-byte slot
// that is already zero-filled; returns the side's length for the drive.
uint32_t layout_disk_side(const uint8_t* side, size_t n, uint8_t* slot);

// The 10-byte identity of a side: bytes 15-24 of block 1, or ten FF bytes.
void disk_side_identity(const uint8_t* side, size_t n, uint8_t out[10]);

// Turns the game file's data into the disk buffer (finding the BIOS on the
// way). On failure the reason has been printed (and logged) and false is
// returned. `inner_name` decides whether the data is a raw flux set.
bool load_disk_image(const uint8_t* data, size_t size, const std::string& path, const std::string& inner_name,
                     DiskImage& out);

// Raw flux sets: decodes one flux file into at most 65,500 bytes of side
// data; returns the bytes stored.
size_t decode_flux(const uint8_t* file, size_t size, uint8_t* out);
// The names a raw set is searched under, in order (the path itself when it
// has no "Side " in its file name).
std::vector<std::string> raw_set_names(const std::string& path);
// Decodes the set that `path` belongs to into concatenated 65,500-byte
// sides; false when no side decoded. `data` is the file at `path`, already
// read (and unpacked), so it is not read again.
bool decode_raw_set(const std::string& path, const uint8_t* data, size_t size, std::vector<uint8_t>& sides);
