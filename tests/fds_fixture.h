// Disk System test helpers: synthetic disk sides (block 1 to 4 with a file),
// .fds images, an MFM flux encoder for raw sets, and the substitute BIOS.
#pragma once
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "fds/disk_set.h"

namespace fds_test {

using Bytes = std::vector<uint8_t>;

inline const std::string kFixtures = std::string(VELTO_SOURCE_DIR) + "/tests/fixtures/fds/";
inline const std::string kBios = kFixtures + "bios.rom";

// Block 1 of a side: "*NINTENDO-HVC*", maker 01, game name "TST", game
// type ' ', revision 0, side number, disk number, disk type 0, then zeros.
inline Bytes disk_info_block(int side) {
    Bytes b(56, 0);
    b[0] = 0x01;
    std::memcpy(&b[1], "*NINTENDO-HVC*", 14);
    b[15] = 0x01;
    std::memcpy(&b[16], "TST", 3);
    b[19] = ' ';
    b[21] = static_cast<uint8_t>(side & 1);
    b[22] = static_cast<uint8_t>(side / 2);
    return b;
}

// The blocks of one side: disk info, file count 1, a file header for
// `file_size` bytes and the file's data (bytes `fill` + index).
inline Bytes side_blocks(int side, uint16_t file_size = 32, uint8_t fill = 0x40) {
    Bytes s = disk_info_block(side);
    s.push_back(0x02);  // file count block: one file
    s.push_back(0x01);
    Bytes header(16, 0);
    header[0] = 0x03;
    std::memcpy(&header[3], "FILE0001", 8);
    header[13] = static_cast<uint8_t>(file_size);
    header[14] = static_cast<uint8_t>(file_size >> 8);
    s.insert(s.end(), header.begin(), header.end());
    s.push_back(0x04);
    for (int i = 0; i < file_size; i++) s.push_back(static_cast<uint8_t>(fill + i));
    return s;
}

// A side padded to 65,500 bytes.
inline Bytes fds_side(int side, uint16_t file_size = 32) {
    Bytes s = side_blocks(side, file_size);
    s.resize(kFdsSideSize, 0);
    return s;
}

inline Bytes fds_image(int sides, bool header = true) {
    Bytes out;
    if (header) {
        out.assign(16, 0);
        std::memcpy(out.data(), "FDS\x1A", 4);
        out[4] = static_cast<uint8_t>(sides);
    }
    for (int s = 0; s < sides; s++) {
        Bytes side = fds_side(s);
        out.insert(out.end(), side.begin(), side.end());
    }
    return out;
}

// A raw flux file of the blocks (MFM: a data 1 is a transition at its bit
// time, two data 0s in a row get a clock transition between them). Interval
// bytes: 60 = 2 units, 90 = 3, 120 = 4; bytes below 40 are noise.
inline Bytes flux_file(const Bytes& blocks, uint16_t file_size) {
    std::vector<int> bits;
    auto gap = [&](int zeros) {
        for (int i = 0; i < zeros; i++) bits.push_back(0);
        bits.push_back(1);  // the start bit
    };
    auto byte = [&](uint8_t v) {
        for (int b = 0; b < 8; b++) bits.push_back((v >> b) & 1);
    };
    size_t pos = 0;
    while (pos < blocks.size()) {
        size_t length = blocks[pos] == 1 ? 56 : blocks[pos] == 2 ? 2 : blocks[pos] == 3 ? 16 : file_size + 1u;
        gap(pos == 0 ? 300 : 120);
        for (size_t i = 0; i < length; i++) byte(blocks[pos + i]);
        byte(0x4D);
        byte(0x62);
        pos += length;
    }
    gap(120);
    Bytes out = {0, 0, 0, 0};
    int last = 0, now = 0;
    int prev = 1;
    for (int bit : bits) {
        now += 2;
        int t = -1;
        if (bit)
            t = now;
        else if (!prev)
            t = now - 1;
        prev = bit;
        if (t < 0) continue;
        int interval = t - last;
        last = t;
        if (interval < 2 || interval > 4) continue;  // the very first edge
        out.push_back(interval == 2 ? 60 : interval == 3 ? 90 : 120);
        if (out.size() % 97 == 0) out.push_back(7);  // noise below 40 is skipped
    }
    return out;
}

}  // namespace fds_test
