// Raw flux captures (.raw, one file per disk side): each byte from offset 4
// on is the interval before a flux transition. Intervals fall into three
// classes (2, 3 or 4 half-bit units); a bit cell is two units, a transition
// at the cell's time is a 1. Blocks follow a run of zero cells (the gap) and
// a start bit, as the drive writes them.
#include <cstdio>
#include <cstring>

#include "cart/loader.h"
#include "fds/disk_image.h"

namespace {

constexpr size_t kMinFluxFile = 1024;
constexpr size_t kMaxFluxFile = 4000000;
constexpr size_t kMaxRawPath = 4095;

struct Flux {
    std::vector<uint8_t> cls;       // interval class of each transition
    std::vector<uint32_t> time;     // time of each transition
    std::vector<uint8_t> marked;    // 1 at every time a transition happens
    bool at(size_t t) const { return t < marked.size() && marked[t]; }
};

uint8_t read_byte(const Flux& f, size_t& t) {
    uint8_t v = 0;
    for (int bit = 0; bit < 8; bit++, t += 2)
        if (f.at(t)) v = static_cast<uint8_t>(v | (1u << bit));
    return v;
}

}  // namespace

size_t decode_flux(const uint8_t* file, size_t size, uint8_t* out) {
    Flux f;
    uint32_t now = 0;
    for (size_t i = 4; i < size; i++) {
        uint8_t b = file[i];
        if (b < 40) continue;
        uint8_t c = b < 78 ? 2 : b < 108 ? 3 : 4;
        now += c;
        f.cls.push_back(c);
        f.time.push_back(now);
    }
    f.marked.assign(static_cast<size_t>(now) + 1, 0);
    for (uint32_t t : f.time) f.marked[t] = 1;

    const size_t count = f.cls.size();
    size_t stored = 0;
    size_t idx = 0;
    int file_size = -1;  // from the last file header block
    while (stored < kFdsSideSize && idx < count) {
        // The gap: at least 64 zero cells in a row, then the first longer
        // interval is the start bit.
        int run = 0;
        while (idx < count && run < 64) {
            run = f.cls[idx] == 2 ? run + 1 : 0;
            idx++;
        }
        while (idx < count && f.cls[idx] == 2) idx++;
        if (idx >= count) break;
        size_t t = f.time[idx - 1] + 1;
        while (t < f.marked.size() && !f.marked[t]) t += 2;
        if (t >= f.marked.size()) break;
        t += 2;
        size_t block_start = t;
        uint8_t code = read_byte(f, t);
        size_t length;
        switch (code) {
            case 1: length = 56; break;
            case 2: length = 2; break;
            case 3: length = 16; break;
            case 4: length = file_size >= 0 ? static_cast<size_t>(file_size) + 1 : 0; break;
            default: length = 0; break;
        }
        if (length == 0) {
            // Not a block: look for the next gap after this point.
            while (idx < count && f.time[idx] < block_start) idx++;
            continue;
        }
        if (length > kFdsSideSize - stored) length = kFdsSideSize - stored;
        uint8_t* block = out + stored;
        block[0] = code;
        for (size_t k = 1; k < length; k++) block[k] = read_byte(f, t);
        if (code == 3 && length >= 16) file_size = block[13] | (block[14] << 8);
        stored += length;
        t += 32;  // the CRC
        while (idx < count && f.time[idx] < t) idx++;
    }
    return stored;
}

std::vector<std::string> raw_set_names(const std::string& path) {
    std::vector<std::string> names;
    if (path.size() > kMaxRawPath) return names;
    // Only the file name is rewritten, never the folders above it.
    size_t slash = path.rfind('/');
    size_t name_start = slash == std::string::npos ? 0 : slash + 1;
    size_t side = path.rfind("Side ");
    if (side == std::string::npos || side < name_start || side + 5 >= path.size()) {
        names.push_back(path);
        return names;
    }
    size_t disk = path.find("(Disk ", name_start);
    bool has_disk = disk != std::string::npos && disk + 6 < path.size() && path[disk + 6] >= '1' &&
                    path[disk + 6] <= '9';
    for (char d = '1'; d <= (has_disk ? '9' : '1'); d++) {
        for (char s : {'A', 'B'}) {
            std::string name = path;
            if (has_disk) name[disk + 6] = d;
            name[side + 5] = s;
            names.push_back(name);
        }
    }
    return names;
}

bool decode_raw_set(const std::string& path, const uint8_t* data, size_t size, std::vector<uint8_t>& sides) {
    sides.clear();
    int decoded = 0;
    std::vector<uint8_t> side(kFdsSideSize);
    for (const std::string& name : raw_set_names(path)) {
        if (decoded == kMaxDiskSides) break;
        std::vector<uint8_t> file;
        std::string inner;
        if (name == path)
            file.assign(data, data + size);
        else if (!read_game_file(name, file, inner))
            continue;
        if (file.size() < kMinFluxFile || file.size() > kMaxFluxFile) continue;
        std::fill(side.begin(), side.end(), 0);
        size_t n = decode_flux(file.data(), file.size(), side.data());
        if (n < 58 || side[0] != 0x01) continue;
        std::printf("VeltoNES: decoded %s\n", name.c_str());
        sides.insert(sides.end(), side.begin(), side.end());
        decoded++;
    }
    return decoded > 0;
}
