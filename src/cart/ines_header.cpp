/*
 * Turns the 16-byte header into a GameLayout and reconciles it with the real file length.
 * read_game_layout checks the signature and calls parse_ines_header. It refuses PRG under 8 KB,
 * then lets repair_sizes shrink PRG or CHR so the layout never claims bytes past the file's end.
 * chr_ram_size_for gives the CHR RAM size when no CHR ROM remains.
 */
#include "cart/ines_header.h"

#include <cstring>

namespace {

constexpr int64_t k1K = 1024;
constexpr int64_t k8K = 8 * 1024;

bool is_power_of_two(int64_t v) { return v > 0 && (v & (v - 1)) == 0; }

// Doubles p while it is at most half of v, so p never exceeds v: v = 40960 gives 32768, and any v
// below 2 gives 1.
int64_t largest_power_of_two_upto(int64_t v) {
    int64_t p = 1;
    while (p <= v / 2) p <<= 1;
    return p;
}

}  // namespace

// When msb is below F, the size is (msb << 8 | lsb) units of 1 << shift, so msb 0, lsb 2 and shift
// 14 give 32768. When msb is F, lsb holds an exponent in bits 2-7 and a multiplier 2m+1 in bits
// 0-1: lsb 0x4D gives exponent 19 and multiplier 3, for 1572864 bytes.
int64_t nes2_rom_size(int msb, int lsb, int shift) {
    msb &= 0x0F;
    lsb &= 0xFF;
    if (msb != 0x0F) return (static_cast<int64_t>(msb) << 8 | lsb) << shift;
    int exponent = lsb >> 2;
    if (exponent > 30) return 0;
    int64_t size = static_cast<int64_t>(2 * (lsb & 3) + 1) << exponent;
    if (size > 0x7FFFFFFF) return 0;
    return size;
}

GameLayout parse_ines_header(const uint8_t* h) {
    GameLayout g;
    g.mapper = (h[6] >> 4) | (h[7] & 0xF0);
    g.nes2 = (h[7] & 0x0C) == 0x08;
    if (g.nes2) {
        g.submapper = h[8] >> 4;
        g.mapper |= (h[8] & 0x0F) << 8;
        g.prg_size = nes2_rom_size(h[9] & 0x0F, h[4], 14);
        g.chr_size = nes2_rom_size(h[9] >> 4, h[5], 13);
        int n = h[10] >> 4;
        // A nibble of 0 means the usual 8 KB; otherwise 64 << n is clamped to 8-32 KB, so n = 7
        // gives 8192 and n = 9 gives 32768.
        int64_t save = n == 0 ? 8192 : int64_t{64} << n;
        if (save < 8192) save = 8192;
        if (save > 32768) save = 32768;
        g.save_ram_size = static_cast<uint32_t>(save);
        // Work RAM on the board: both nibbles; a header that names none
        // still gets the usual 8 KB.
        int v = h[10] & 0x0F;
        int64_t all = (v ? int64_t{64} << v : 0) + (n ? int64_t{64} << n : 0);
        if (all < 8192) all = 8192;
        if (all > 32768) all = 32768;
        // When both nibbles are 7, this gives 8192 + 8192 = 16384 with a save of 8192, so an MMC1
        // save starts at offset 8192.
        g.prg_ram_size = static_cast<uint32_t>(all);
        // MMC1 boards with both kinds (SOROM) put the work RAM in the first
        // bank and the battery-backed RAM after it: the save is that bank.
        if (g.mapper == 1 && v && n && g.prg_ram_size > g.save_ram_size)
            g.save_ram_offset = g.prg_ram_size - g.save_ram_size;
        g.chr_ram_shift = h[11] & 0x0F;
    } else {
        g.submapper = 0;
        // The version bits of byte 7 or any non-zero byte in 12-15 make byte 7 unusable, so only
        // the low mapper nibble from byte 6 is kept.
        bool dirty = (h[7] & 0x0C) != 0 || h[12] || h[13] || h[14] || h[15];
        if (dirty) g.mapper = h[6] >> 4;  // bytes 7-15 hold a ripper's signature
        g.prg_size = int64_t{h[4]} * 16 * k1K;
        g.chr_size = int64_t{h[5]} * k8K;
        g.save_ram_size = 8192;
        g.prg_ram_size = 8192;
        g.chr_ram_shift = 0;
    }
    g.trainer = (h[6] & 0x04) ? kTrainerSize : 0;
    // The four-screen bit wins over the vertical bit, which gives the codes 0, 1 and 4.
    g.mirroring = (h[6] & 0x08) ? 4 : (h[6] & 0x01) ? 1 : 0;
    g.battery = (h[6] & 0x02) != 0;
    return g;
}

LayoutResult repair_sizes(GameLayout& g, int64_t file_size) {
    const int64_t data = file_size - kHeaderSize - g.trainer;
    if (kHeaderSize + g.trainer + g.prg_size + g.chr_size > file_size) {
        // Example: header PRG 49152, CHR 16384, data 49152. Data equals PRG, and 49152 - 16384 =
        // 32768 is a power of two, so PRG becomes 32768 and CHR keeps 16384.
        if (g.chr_size != 0 && data == g.prg_size && data - g.chr_size >= k8K &&
            is_power_of_two(data - g.chr_size)) {
            // The header counts the CHR inside the PRG: split the data.
            g.prg_size = data - g.chr_size;
        } else if (kHeaderSize + g.trainer + g.prg_size > file_size) {
            if (data < k8K) return LayoutResult::truncated;
            // Example: 20000 data bytes keep 16384 of PRG, and the whole CHR is dropped.
            g.prg_size = largest_power_of_two_upto(data);
            g.chr_size = 0;
        } else {
            // PRG fits, so CHR is cut to whole 8 KB banks: PRG 32768 plus 12000 more bytes leaves
            // CHR 8192.
            g.chr_size = (data - g.prg_size) / k8K * k8K;
        }
    }
    // A few hundred bytes of CHR cannot fill even one 1 KB bank; such a game
    // runs on CHR RAM instead.
    if (g.chr_size < k1K) g.chr_size = 0;
    return LayoutResult::ok;
}

LayoutResult read_game_layout(const uint8_t* data, int64_t size, GameLayout& g) {
    if (!data || size < kHeaderSize) return LayoutResult::not_a_game;
    if (std::memcmp(data, "NES\x1A", 4) != 0) return LayoutResult::not_a_game;
    g = parse_ines_header(data);
    if (g.prg_size < k8K) return LayoutResult::not_a_game;
    return repair_sizes(g, size);
}

// A NES 2.0 shift gives 64 << shift clamped to 8-64 KB (shift 9 gives 32768). Otherwise a
// per-mapper table applies, and mapper 513 gets at least 32 KB either way.
uint32_t chr_ram_size_for(int mapper, int chr_ram_shift) {
    int64_t size;
    if (chr_ram_shift > 0) {
        size = int64_t{64} << chr_ram_shift;
        if (size < 8 * k1K) size = 8 * k1K;
        if (size > 64 * k1K) size = 64 * k1K;
    } else {
        switch (mapper) {
            case 6: size = 32 * k1K; break;
            case 13: size = 16 * k1K; break;
            case 30: size = 32 * k1K; break;
            case 96: size = 32 * k1K; break;
            case 111: size = 16 * k1K; break;
            case 168: size = 64 * k1K; break;
            case 513: size = 32 * k1K; break;
            default: size = 8 * k1K; break;
        }
    }
    if (mapper == 513 && size < 32 * k1K) size = 32 * k1K;
    return static_cast<uint32_t>(size);
}
