/*
 * Turns a Disk System file into the buffer the drive reads. A raw flux set is decoded first and a
 * 16-byte header is dropped when present. The BIOS fills the first 8 KB, and each side is laid out
 * in its own zero-filled slot. layout_disk_side places a lead-in, then each block with a 0x80 mark
 * before it, two fixed bytes after it and a gap. disk_side_identity keeps the bytes that the BIOS
 * watch compares.
 */
#include "fds/disk_image.h"

#include <cstdio>
#include <cstring>

#include "cart/loader.h"
#include "core/log_entries.h"
#include "fds/bios.h"

namespace {

constexpr uint32_t kLeadIn = 3538;
constexpr uint32_t kGap = 122;
constexpr uint32_t kSlotReserve = 200;  // room a block must leave before the slot's end
constexpr size_t kHeaderSize = 16;

bool ends_with_nocase(const std::string& s, const char* tail) {
    size_t n = std::strlen(tail);
    if (s.size() < n) return false;
    for (size_t i = 0; i < n; i++) {
        char ch = s[s.size() - n + i];
        if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
        if (ch != tail[i]) return false;
    }
    return true;
}

bool reject(const std::string& path) {
    std::printf("VeltoNES: '%s' is not a Famicom Disk System image\n", path.c_str());
    log_error("load", "not a Famicom Disk System image", path.c_str());
    return false;
}

}  // namespace

int disk_side_count(size_t size) {
    size_t sides = size / kFdsSideSize;
    // A remainder of at least 4,096 bytes counts as another side: 65,500 + 4,096 bytes gives 2
    // sides, and 65,500 + 4,095 gives 1.
    if (size % kFdsSideSize >= 4096) sides++;
    if (sides > kMaxDiskSides) sides = kMaxDiskSides;
    return static_cast<int>(sides);
}

uint32_t layout_disk_side(const uint8_t* side, size_t n, uint8_t* slot) {
    uint32_t out = kLeadIn;
    size_t pos = 0;
    while (pos < n) {
        size_t length;
        switch (side[pos]) {
            case 1: length = 56; break;
            case 2: length = 2; break;
            case 3: length = 16; break;
            case 4:
                // The file size stands at bytes 13-14 of the header block in front.
                if (pos < 3) return out > kFdsSideSize ? out : kFdsSideSize;
                // Size bytes 0x00 0x10 give a 4,097-byte block, counting the type byte.
                length = 1 + (side[pos - 3] | (side[pos - 2] << 8));
                break;
            // An unknown block type ends the side; a truncated last block is copied as far as the
            // data goes.
            default: length = 0; break;
        }
        if (length == 0) break;
        if (length > n - pos) length = n - pos;
        // A block that would leave less than kSlotReserve bytes after its marks and gap is
        // dropped, along with every block after it.
        if (out + 1 + length + 2 + kGap + kSlotReserve > kDiskSlotSize) break;
        slot[out++] = 0x80;
        std::memcpy(slot + out, side + pos, length);
        out += static_cast<uint32_t>(length);
        slot[out++] = 0x4D;
        slot[out++] = 0x62;
        out += kGap;
        pos += length;
    }
    // The length is never below a full side, so the head also passes the zero bytes after the last
    // block.
    return out > kFdsSideSize ? out : kFdsSideSize;
}

void disk_side_identity(const uint8_t* side, size_t n, uint8_t out[10]) {
    if (n >= 25 && side[0] == 1)
        std::memcpy(out, side + 15, 10);
    else
        std::memset(out, 0xFF, 10);
}

bool load_disk_image(const uint8_t* data, size_t size, const std::string& path, const std::string& inner_name,
                     DiskImage& out) {
    std::vector<uint8_t> decoded;
    if (ends_with_nocase(inner_name, ".raw")) {
        if (!decode_raw_set(path, data, size, decoded)) return reject(path);
        data = decoded.data();
        size = decoded.size();
    }
    if (size < 16) return reject(path);
    size_t header = std::memcmp(data, "FDS\x1A", 4) == 0 ? kHeaderSize : 0;
    const uint8_t* body = data + header;
    size_t body_size = size - header;
    int sides = disk_side_count(body_size);
    if (sides == 0) return reject(path);
    // The first side must begin with block type 1 followed by the *NIN text.
    if (body_size < 5 || body[0] != 0x01 || std::memcmp(body + 1, "*NIN", 4) != 0) return reject(path);

    out.buffer.assign(kBiosSize + static_cast<size_t>(sides) * kDiskSlotSize, 0);
    if (!find_bios(out.buffer.data())) {
        log_error("load", "the Disk System BIOS is missing", path.c_str());
        out.buffer.clear();
        out.buffer.shrink_to_fit();
        return false;
    }
    out.crc = crc32(body, body_size);
    out.side_count = sides;
    for (int s = 0; s < sides; s++) {
        size_t start = static_cast<size_t>(s) * kFdsSideSize;
        size_t n = body_size - start < kFdsSideSize ? body_size - start : kFdsSideSize;
        uint8_t* slot = out.buffer.data() + kBiosSize + static_cast<size_t>(s) * kDiskSlotSize;
        out.side_length[s] = layout_disk_side(body + start, n, slot);
        disk_side_identity(body + start, n, out.side_identity[s]);
    }
    return true;
}
