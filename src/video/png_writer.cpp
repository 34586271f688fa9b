/*
 * Builds a whole PNG in memory: unfiltered RGBA scanlines converted from ARGB words, deflated by
 * zlib at level 9 into one IDAT, and framed by the signature and the IHDR, IDAT and IEND chunks.
 * The bytes go to path.tmp, which is then renamed over path, so a failed write leaves any existing
 * file at path untouched.
 */
#include "video/png_writer.h"

#include <zlib.h>

#include <cstdio>

namespace {

void put32(std::vector<uint8_t>& out, uint32_t v) {
    // Big-endian, as PNG stores all integers.
    for (int s = 24; s >= 0; s -= 8) out.push_back(static_cast<uint8_t>(v >> s));
}

void chunk(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& data) {
    put32(out, static_cast<uint32_t>(data.size()));
    size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    // The CRC covers the type and data but not the length, hence start is taken after the length.
    uLong crc = crc32(0L, &out[start], static_cast<uInt>(out.size() - start));
    put32(out, static_cast<uint32_t>(crc));
}

}  // namespace

bool png_write_argb(const std::string& path, const uint32_t* argb, int width, int height) {
    if (width <= 0 || height <= 0) return false;
    std::vector<uint8_t> raw;
    // Each row is width*4+1 bytes: 256 x 240 gives 240 * 1025 = 246000.
    raw.reserve(static_cast<size_t>(height) * (static_cast<size_t>(width) * 4 + 1));
    for (int y = 0; y < height; y++) {
        raw.push_back(0);  // no row filter
        for (int x = 0; x < width; x++) {
            uint32_t p = argb[static_cast<size_t>(y) * width + x];
            // The ARGB word is emitted in R, G, B, A byte order, as PNG's RGBA layout needs.
            raw.push_back(static_cast<uint8_t>(p >> 16));
            raw.push_back(static_cast<uint8_t>(p >> 8));
            raw.push_back(static_cast<uint8_t>(p));
            raw.push_back(static_cast<uint8_t>(p >> 24));
        }
    }
    // compressBound is the worst-case output size, so compress2 cannot run out of room; it then
    // sets packed_size to the real length.
    uLongf packed_size = compressBound(static_cast<uLong>(raw.size()));
    std::vector<uint8_t> packed(packed_size);
    if (compress2(packed.data(), &packed_size, raw.data(), static_cast<uLong>(raw.size()), 9) != Z_OK) return false;
    packed.resize(packed_size);
    std::vector<uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<uint8_t> header;
    put32(header, static_cast<uint32_t>(width));
    put32(header, static_cast<uint32_t>(height));
    header.insert(header.end(), {8, 6, 0, 0, 0});  // 8 bits, RGBA, deflate, no filter choice, no interlace
    chunk(out, "IHDR", header);
    chunk(out, "IDAT", packed);
    chunk(out, "IEND", {});
    std::string tmp = path + ".tmp";
    std::FILE* f = std::fopen(tmp.c_str(), "wb");
    if (!f) return false;
    bool ok = std::fwrite(out.data(), 1, out.size(), f) == out.size();
    // fclose counts because buffered data can fail to flush there.
    ok = std::fclose(f) == 0 && ok;
    if (ok) ok = std::rename(tmp.c_str(), path.c_str()) == 0;
    // On any failure the temporary file is removed and path keeps its old contents.
    if (!ok) std::remove(tmp.c_str());
    return ok;
}
