// Known dumps whose headers are wrong, and games that need a particular
// power-on memory content. Keyed by the CRC of everything after the header.
#include <cstdint>

#include "cart/ines_header.h"

namespace {

// Flag word: bits 0-15 mapper; bits 16-23 submapper + 1 (0 keeps it);
// bit 24 PRG = data - CHR; bit 25 vertical mirroring, no four-screen;
// bit 26 PRG = data - 8 KB with 8 KB CHR; bit 27 no CHR ROM, PRG = all data.
constexpr uint32_t kPrgIsDataMinusChr = 1u << 24;
constexpr uint32_t kVertical = 1u << 25;
constexpr uint32_t kChr8kAtEnd = 1u << 26;
constexpr uint32_t kNoChrRom = 1u << 27;

constexpr uint32_t sub(int submapper) { return static_cast<uint32_t>(submapper + 1) << 16; }

struct RomFix {
    uint32_t crc;
    uint32_t flags;
};

constexpr RomFix kRomFixes[] = {
    {0xC4B94BD5, 41},
    {0x73298C87, 37},
    {0xF46EF39A, 37},
    {0x5CAA3E61, 144},
    {0x3F15D20D, 153},
    {0x1DF10182, 263},
    {0xBD339E75, 2 | kNoChrRom},
    {0x633AFE6F, 4 | sub(4)},
    {0xA512BDF6, 4 | sub(4)},
    {0xCB53C523, 11 | kVertical | kPrgIsDataMinusChr},
    {0x282745C5, 243},
    {0x58152B42, 133},
    {0x3D1C3137, 78 | sub(1)},
    {0x97B6CB19, 4 | sub(4)},
    {0xAEBD6549, 48},
    {0x96CE586E, 189},
    {0xCFE02ADA, 1},
    {0x084F61CD, 0 | kChr8kAtEnd},
    {0x87D7CAF0, 185},
    {0x0F05FF0A, 185 | sub(4)},
    {0x1AB45228, 256 | sub(2)},
    {0x6096F84E, 104},
    {0xF17E49D5, 4},
    {0x44C20420, 4},
    {0xDDCFB058, 121},
    {0x318E5502, 121},
    {0xE40DFB7E, 116},
    {0x1F1326D4, 121},
    {0xB72B2CF4, 215},
    {0x4DC6107D, 44},
    {0xFE254D5D, 90},
    {0x7DCE29CB, 44},
    {0x52A5F554, 44},
    {0xF354D847, 176},
    {0x49F22159, 176},
    {0xBDBE3C96, 238},
    {0x081CAAFF, 111},
    {0x60BFEB0C, 90},
    {0x40C0AD47, 48},
    {0x02C41438, 4},
    {0xCD373BAA, 14},
    {0x5AEFBC94, 133},
    {0x345EE51A, 245},
};

constexpr uint32_t kFfRamFill[] = {
    0x555042B3, 0xCE2C1FD1, 0xAE02C963, 0xF5B906B6, 0x4DA70C6E,
    0x6FA0CA7A, 0x28AC83BC, 0x305BCD61, 0xD6DB510C, 0xAB3F0ED5,
};

constexpr uint32_t kFfPrgRam[] = {0x3F15D20D};

template <size_t N>
bool listed(const uint32_t (&list)[N], uint32_t crc) {
    for (uint32_t v : list)
        if (v == crc) return true;
    return false;
}

}  // namespace

bool apply_rom_fix(uint32_t game_crc, int64_t file_data, GameLayout& g) {
    for (const RomFix& fix : kRomFixes) {
        if (fix.crc != game_crc) continue;
        const uint32_t f = fix.flags;
        g.mapper = static_cast<int>(f & 0xFFFF);
        if ((f >> 16) & 0xFF) g.submapper = static_cast<int>((f >> 16) & 0xFF) - 1;
        // A CRC is easy to forge, so the size rules are applied only when the
        // result still leaves at least 8 KB of PRG inside the file.
        if ((f & kChr8kAtEnd) && file_data - 8192 >= 8192) {
            g.prg_size = file_data - 8192;
            g.chr_size = 8192;
        }
        if (f & kVertical) g.mirroring = 1;
        int64_t chr = g.chr_size;
        if (f & kNoChrRom) chr = 0;
        if (((f & kNoChrRom) || (f & kPrgIsDataMinusChr)) && file_data - chr >= 8192) {
            g.chr_size = chr;
            g.prg_size = file_data - chr;
        }
        return true;
    }
    return false;
}

bool needs_ff_ram_fill(uint32_t game_crc) { return listed(kFfRamFill, game_crc); }

bool needs_ff_prg_ram(uint32_t game_crc) { return listed(kFfPrgRam, game_crc); }
