// Mapper 163 (Nanjing): 32 KB PRG from two registers, CHR RAM whose 4 KB
// halves the board switches at lines 127 and 239 (so a game can show the
// whole 8 KB as background without a counter), and protection registers
// at $5000-$5FFF.
#include "cart/board_inits.h"
#include "cart/boards/irq_board_util.h"

namespace {

struct Nanjing163Regs {
    uint8_t reg0;
    uint8_t reg1;
    uint8_t reg2;
    // Flipped by each nonzero-to-zero change of the value written to odd $5100 addresses; while
    // set, $5500 reads return reg2 instead of 0.
    uint8_t toggle;
    // Previous value written to an odd $5100 address, kept so only the first zero after a nonzero
    // value flips toggle; a run of zeros flips it once.
    uint8_t last5101;
    // 4 KB CHR RAM pages shown in the lower and upper pattern-table halves; update() maps them as
    // they stand.
    uint8_t chr_pair[2];
};

Nanjing163Regs& regs(Console& c) { return board_regs<Nanjing163Regs>(c); }

void update(Console& c) {
    const Nanjing163Regs& r = regs(c);
    // The 32 KB bank takes its low nibble from reg0 and its high nibble from reg1, e.g. reg0 =
    // 0x8F and reg1 = 0x02 give bank 0x2F.
    map_prg_32k(c, (r.reg0 & 0x0F) | ((r.reg1 & 0x0F) << 4));
    map_chr_4k(c, 0, r.chr_pair[0]);
    map_chr_4k(c, 1, r.chr_pair[1]);
}

void set_pair(Nanjing163Regs& r, uint8_t first, uint8_t second) {
    r.chr_pair[0] = first;
    r.chr_pair[1] = second;
}

}  // namespace

static void nanjing163_write_low(Console& c, uint16_t address, uint8_t value) {
    if (address >= 0x6000) {
        default_write_low(c, address, value);
        return;
    }
    Nanjing163Regs& r = regs(c);
    // The mask keeps A8-A9 and the top nibble, so each register repeats every $400 bytes, e.g.
    // $5400 and $5C00 decode as $5000.
    switch (address & 0xF300) {
        case 0x5000:
            r.reg0 = value;
            // With reg0 bit 7 clear the scanline switching is off, and a write in the top half
            // restores the plain 0/1 split.
            if (!(value & 0x80) && c.m.ppu.scanline < 128) set_pair(r, 0, 1);
            break;
        case 0x5100:
            if (address & 1) {
                if (r.last5101 != 0 && value == 0) r.toggle ^= 1;
                r.last5101 = value;
                return;
            }
            // Value 6 forces the PRG bank to 3 (low nibble 3 from reg0, zero nibble from reg1) and
            // keeps both registers' upper bits.
            if (value == 6) {
                r.reg0 = static_cast<uint8_t>((r.reg0 & 0xF0) | 3);
                r.reg1 &= 0xF0;
            }
            break;
        case 0x5200: r.reg1 = value; break;
        // reg2 is only read back, so no remap is needed.
        case 0x5300: r.reg2 = value; return;
        default: return;
    }
    update(c);
}
VELTO_HOOK(HOOK_WRITE_LOW, nanjing163_write_low);

static uint8_t nanjing163_read_low(Console& c, uint16_t address) {
    if (address >= 0x6000) return c.m.cart.prg_ram_enabled ? c.links.prg_ram_window[address & 0x1FFF] : c.m.open_bus;
    const Nanjing163Regs& r = regs(c);
    // Masking with 0xF700 makes $5900 read as $5100 and $5D00 as $5500.
    switch (address & 0xF700) {
        case 0x5100: return r.reg2;
        case 0x5500: return r.toggle ? r.reg2 : 0;
        default: return 4;
    }
}
VELTO_HOOK(HOOK_READ_LOW, nanjing163_read_low);

static void nanjing163_scanline(Console& c, int line, uint8_t) {
    Nanjing163Regs& r = regs(c);
    if (!(r.reg0 & 0x80)) return;
    if (line == 127) {
        set_pair(r, 1, 1);
        update(c);
    } else if (line == 239) {
        set_pair(r, 0, 0);
        update(c);
    }
}
VELTO_HOOK(HOOK_SCANLINE, nanjing163_scanline);

void board_init_nanjing_163(Console& c) {
    Nanjing163Regs& r = regs(c);
    r = Nanjing163Regs{};
    // Bit 7 set starts with the scanline split on; the low nibble gives PRG bank 0x0F with reg1
    // zero.
    r.reg0 = 0x8F;
    // Nonzero so that the first zero written to $5101 flips toggle.
    r.last5101 = 1;
    set_pair(r, 0, 1);
    set_write_low(c, nanjing163_write_low);
    set_read_low(c, nanjing163_read_low);
    set_scanline(c, nanjing163_scanline);
    // PRG keeps the reset layout until the game writes a bank register.
    map_chr_4k(c, 0, r.chr_pair[0]);
    map_chr_4k(c, 1, r.chr_pair[1]);
}
