// The FK multicart board (mappers 176 and 199; iNES 1.0 mapper-4 images of
// it change over at their first register write, see mmc3.cpp): four
// registers at $5000-$5FFF (address bit 4 set) with NROM-style PRG modes,
// outer PRG and CHR banks and an 8 KB CHR mode, and an extended MMC3 mode
// with two more PRG and two more CHR registers. Submapper 2 also has 4 KB of
// RAM at $5000-$5FFF and the $A001 PRG RAM bank register.
#include "cart/board_inits.h"
#include "cart/boards/mmc3.h"

namespace {

bool extended(const Mmc3Regs& r) { return r.ext_regs[3] & 2; }

// Submapper 2's RAM at $5000-$5FFF, switched in by $A001 bits 5-6 = 01.
bool low_ram_on(Console& c) { return c.cart->submapper == 2 && (mmc3_regs(c).a001_value & 0x60) == 0x20; }
uint8_t& low_ram(Console& c, uint16_t a) { return c.m.cart.prg_ram[0x5000 + (a & 0xFFF)]; }

}  // namespace

// Only the board's own registers: on a change-over from mapper 4 the chip's
// registers keep what the game wrote.
static void mmc3_fk_setup(Console& c) {
    Mmc3Regs& r = mmc3_regs(c);
    static const uint8_t kExt2[4] = {0xFE, 0xFF, 0xFF, 0xFF};
    for (int i = 0; i < 4; i++) r.ext2_regs[i] = kExt2[i];
    for (uint8_t& e : r.ext_regs) e = 0;
    r.ext_index = 0;
}

static void mmc3_fk_write_low(Console& c, uint16_t a, uint8_t v) {
    if (a >= 0x6000) return default_write_low(c, a, v);
    if (a < 0x5000) return;
    if (low_ram_on(c)) {
        low_ram(c, a) = v;
        return;
    }
    if (!(a & 0x10)) return;
    mmc3_regs(c).ext_regs[a & 3] = v;
    mmc3_update_banks(c);
}

static uint8_t mmc3_fk_read_low(Console& c, uint16_t a) {
    if (a >= 0x5000 && a < 0x6000 && low_ram_on(c)) return low_ram(c, a);
    return mmc3_window_read(c, a);
}

static bool mmc3_fk_decode(Console& c, uint16_t& a, uint8_t& v) {
    Mmc3Regs& r = mmc3_regs(c);
    r.ext_index = v;
    mmc3_update_banks(c);
    if ((a & 0xE001) == 0x8001 && extended(r) && (r.bank_select & 0xF) >= 8) {
        int i = (r.bank_select & 0xF) - 8;
        if (i < 4) {
            r.ext2_regs[i] = v;
            mmc3_update_banks(c);
        }
        return false;
    }
    return true;
}

static bool mmc3_fk_prg_override(Console& c) {
    const Mmc3Regs& r = mmc3_regs(c);
    if (extended(r)) {
        bool swap = r.bank_select & 0x40;
        map_prg_8k(c, 0, swap ? r.ext2_regs[0] : r.bank_regs[6]);
        map_prg_8k(c, 1, r.bank_regs[7]);
        map_prg_8k(c, 2, swap ? r.bank_regs[6] : r.ext2_regs[0]);
        map_prg_8k(c, 3, r.ext2_regs[1]);
        return true;
    }
    int mode = r.ext_regs[0] & 7;
    int q = r.ext_regs[1] & 0x7F;
    if (mode < 3) return false;
    if (mode == 3)
        map_prg_16k_twice(c, q);
    else if (mode == 4)
        map_prg_32k(c, q >> 1);
    else {
        map_prg_16k(c, 0, (q & 0x78) | (r.ext_index & 7));
        map_prg_16k(c, 1, q | 7);
    }
    return true;
}

// Outer PRG bank: the inner mask narrows with ext_regs[0] bits 0-1. The
// fixed banks -2 / -1 are masked as two's-complement bit patterns.
static int mmc3_fk_prg(Console& c, int b) {
    const Mmc3Regs& r = mmc3_regs(c);
    const Cartridge& cart = *c.cart;
    int k = r.ext_regs[0] & 3;
    // iNES images of the boards with 8-bit inner banks carry more than
    // 512 KB of both PRG and CHR ROM (they boot from the last 8 KB of the
    // first 2 MB, not of the first 512 KB).
    bool large = cart.prg_size > 512 * 1024 && !cart.chr_is_ram && cart.chr_size > 512 * 1024;
    bool wide = cart.submapper == 1 || cart.submapper == 3 || (cart.submapper == 0 && large);
    int mask = ((k == 0 && wide) ? 0xFF : 0x3F) >> k;
    return (b & mask) | ((r.ext_regs[1] << 1) & ~mask);
}

static bool mmc3_fk_chr_override(Console& c, int banks[8]) {
    const Mmc3Regs& r = mmc3_regs(c);
    if (!extended(r)) return false;
    const uint8_t* R = r.bank_regs;
    const int first[4] = {R[0], r.ext2_regs[2], R[1], r.ext2_regs[3]};
    const int second[4] = {R[2], R[3], R[4], R[5]};
    bool swap = r.bank_select & 0x80;
    for (int i = 0; i < 4; i++) {
        banks[i] = swap ? second[i] : first[i];
        banks[i + 4] = swap ? first[i] : second[i];
    }
    return true;
}

static Mmc3ChrBank mmc3_fk_chr(Console& c, int slot, int bank) {
    const Mmc3Regs& r = mmc3_regs(c);
    int e0 = r.ext_regs[0], e2 = r.ext_regs[2];
    if (e0 & 0x40) {  // 8 KB CHR mode
        int n = (e0 & 0x10) ? 1 : 3;
        int base = (e0 & 0x20) ? e2 : (e2 & ~n) | (r.ext_index & n);
        return {base * 8 + slot, false};
    }
    int mask = (e0 & 0x10) ? 0x7F : 0xFF;
    return {(bank & mask) | ((e2 << 3) & ~mask), false};
}

static const Mmc3VariantOps kFkOps{.setup = mmc3_fk_setup,
                                   .prg_override = mmc3_fk_prg_override,
                                   .prg_adjust = mmc3_fk_prg,
                                   .chr_override = mmc3_fk_chr_override,
                                   .chr_adjust = mmc3_fk_chr,
                                   .decode = mmc3_fk_decode,
                                   .write_low = mmc3_fk_write_low,
                                   .read_low = mmc3_fk_read_low};
VELTO_MMC3_VARIANT(MMC3_VARIANT_FK, kFkOps);

void board_init_mmc3_fk(Console& c) {
    mmc3_setup(c, MMC3_VARIANT_FK);
    mmc3_regs(c).ram_bank_register = c.cart->submapper == 2;
}
