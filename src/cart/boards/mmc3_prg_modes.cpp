// MMC3 multicart boards whose outer register can also replace the chip's PRG
// layout with an NROM-style 16 KB or 32 KB bank, some with the chip's
// register addresses or select values scrambled.
#include "cart/board_inits.h"
#include "cart/boards/mmc3.h"

namespace {

// Select-value scramble of mappers 114, 182 and 123: the low three bits of a
// bank-select write are wired to the chip in another order.
constexpr uint8_t kSelectOrder[8] = {0, 3, 1, 5, 6, 7, 2, 4};

uint8_t scramble_select(uint8_t v) { return static_cast<uint8_t>((v & 0xC0) | kSelectOrder[v & 7]); }

}  // namespace

// Mappers 115 and 248: outer registers at even / odd $6000-$7FFF addresses.
static void mmc3_115_write_low(Console& c, uint16_t a, uint8_t v) {
    default_write_low(c, a, v);
    if (a < 0x6000) return;
    Mmc3Regs& r = mmc3_regs(c);
    ((a & 0xE001) == 0x6000 ? r.outer_a : r.outer_b) = v;
    mmc3_update_banks(c);
}
static bool mmc3_115_prg_override(Console& c) {
    int o = mmc3_regs(c).outer_a;
    if (!(o & 0x80)) return false;
    mmc3_map_prg_nrom(c, o & 0xF, o & 0x20);
    return true;
}
static Mmc3ChrBank mmc3_115_chr(Console& c, int, int bank) { return {bank | ((mmc3_regs(c).outer_b & 1) << 8), false}; }

// Mappers 114 and 182: the 115 outer registers at $5000-$7FFF (no PRG RAM)
// and the chip's registers at exchanged addresses.
static void mmc3_114_write_low(Console& c, uint16_t a, uint8_t v) {
    if (a < 0x5000) return;
    Mmc3Regs& r = mmc3_regs(c);
    ((a & 1) ? r.outer_b : r.outer_a) = v;
    mmc3_update_banks(c);
}
static bool mmc3_114_decode(Console& c, uint16_t& a, uint8_t& v) {
    Mmc3Regs& r = mmc3_regs(c);
    switch (a & 0xE001) {
        case 0x8000: return false;
        case 0x8001: a = 0xA000; return true;
        case 0xA000:
            // Bank select; the next $C000 write is its data.
            v = scramble_select(v);
            r.pending = 1;
            a = 0x8000;
            return true;
        case 0xA001: a = 0xC000; return true;
        case 0xC000:
            if (!r.pending) return false;
            r.pending = 0;
            a = 0x8001;
            return true;
        default: return true;  // $C001, $E000, $E001
    }
}

// Mapper 123: outer registers at $5000-$5FFF with address bit 11, a
// protection bit read back there, and a scrambled bank select.
static void mmc3_123_write_low(Console& c, uint16_t a, uint8_t v) {
    if (a < 0x5000 || a >= 0x6000 || !(a & 0x800)) return default_write_low(c, a, v);
    Mmc3Regs& r = mmc3_regs(c);
    ((a & 1) ? r.outer_b : r.outer_a) = v;
    mmc3_update_banks(c);
}
static uint8_t mmc3_123_read_low(Console& c, uint16_t a) {
    if (a < 0x5000 || a >= 0x6000) return mmc3_window_read(c, a);
    bool low = !(a & 1) && (a & 0x100);
    return static_cast<uint8_t>((c.m.open_bus & 0xFE) | (low ? 0 : 1));
}
static bool mmc3_123_decode(Console&, uint16_t& a, uint8_t& v) {
    if ((a & 0xE001) == 0x8000) v = scramble_select(v);
    return true;
}
static bool mmc3_123_prg_override(Console& c) {
    int o = mmc3_regs(c).outer_a;
    if (!(o & 0x40)) return false;
    int p = (o & 5) | ((o & 8) >> 2) | ((o & 0x20) >> 2);
    mmc3_map_prg_nrom(c, p, o & 2);
    return true;
}

// Mapper 187: outer register at even $5000-$5FFF addresses; reads below
// $6000 answer 80 hex; CHR above 256 KB for the upper pattern table.
static void mmc3_187_write_low(Console& c, uint16_t a, uint8_t v) {
    if ((a & 0xF001) != 0x5000) return default_write_low(c, a, v);
    mmc3_regs(c).outer_a = v;
    mmc3_update_banks(c);
}
static uint8_t mmc3_187_read_low(Console& c, uint16_t a) { return a < 0x6000 ? 0x80 : mmc3_window_read(c, a); }
static bool mmc3_187_prg_override(Console& c) {
    int o = mmc3_regs(c).outer_a;
    if (!(o & 0x80)) return false;
    mmc3_map_prg_nrom(c, (o >> 1) & 0xF, o & 0x20);
    return true;
}
static Mmc3ChrBank mmc3_187_chr(Console& c, int slot, int bank) {
    bool large = !c.cart->chr_is_ram && c.cart->chr_size > 256 * 1024;
    if (large && slot >= 4) return {(bank & 0xFF) | 0x100, false};
    return {bank, false};
}

// Mapper 189: PRG is always a 32 KB bank from the register at $4120-$7FFF.
static void mmc3_189_write_low(Console& c, uint16_t a, uint8_t v) {
    if (a < 0x4120) return;
    mmc3_regs(c).outer_a = v;
    mmc3_update_banks(c);
}
static bool mmc3_189_prg_override(Console& c) {
    int o = mmc3_regs(c).outer_a;
    map_prg_32k(c, (o | (o >> 4)) & 7);
    return true;
}

// Mapper 196: a $6000-$7FFF write switches to 32 KB PRG banks; the chip's
// registers also answer at even addresses with A1-A3 set.
static void mmc3_196_write_low(Console& c, uint16_t a, uint8_t v) {
    if (a < 0x6000) return default_write_low(c, a, v);
    Mmc3Regs& r = mmc3_regs(c);
    r.outer_a = v;
    r.outer_b = 1;
    mmc3_update_banks(c);
}
static bool mmc3_196_decode(Console&, uint16_t& a, uint8_t&) {
    if (!(a & 1) && (a & 0xE)) a |= 1;
    return true;
}
static bool mmc3_196_prg_override(Console& c) {
    const Mmc3Regs& r = mmc3_regs(c);
    if (!r.outer_b) return false;
    map_prg_32k(c, (r.outer_a | (r.outer_a >> 4)) & 7);
    return true;
}

static const Mmc3VariantOps k115Ops{
    .prg_override = mmc3_115_prg_override, .chr_adjust = mmc3_115_chr, .write_low = mmc3_115_write_low};
static const Mmc3VariantOps k114Ops{.flags = MMC3V_OLD_IRQ,
                                    .prg_override = mmc3_115_prg_override,
                                    .chr_adjust = mmc3_115_chr,
                                    .decode = mmc3_114_decode,
                                    .write_low = mmc3_114_write_low};
static const Mmc3VariantOps k123Ops{.prg_override = mmc3_123_prg_override,
                                    .decode = mmc3_123_decode,
                                    .write_low = mmc3_123_write_low,
                                    .read_low = mmc3_123_read_low};
static const Mmc3VariantOps k187Ops{.prg_override = mmc3_187_prg_override,
                                    .chr_adjust = mmc3_187_chr,
                                    .write_low = mmc3_187_write_low,
                                    .read_low = mmc3_187_read_low};
static const Mmc3VariantOps k189Ops{.prg_override = mmc3_189_prg_override, .write_low = mmc3_189_write_low};
static const Mmc3VariantOps k196Ops{
    .prg_override = mmc3_196_prg_override, .decode = mmc3_196_decode, .write_low = mmc3_196_write_low};
VELTO_MMC3_VARIANT(MMC3_VARIANT_115, k115Ops);
VELTO_MMC3_VARIANT(MMC3_VARIANT_114, k114Ops);
VELTO_MMC3_VARIANT(MMC3_VARIANT_123, k123Ops);
VELTO_MMC3_VARIANT(MMC3_VARIANT_187, k187Ops);
VELTO_MMC3_VARIANT(MMC3_VARIANT_189, k189Ops);
VELTO_MMC3_VARIANT(MMC3_VARIANT_196, k196Ops);

void board_init_mmc3_prg_modes(Console& c) {
    static const Mmc3BoardVariant kBoards[] = {
        {114, MMC3_VARIANT_114}, {115, MMC3_VARIANT_115}, {123, MMC3_VARIANT_123}, {182, MMC3_VARIANT_114},
        {187, MMC3_VARIANT_187}, {189, MMC3_VARIANT_189}, {196, MMC3_VARIANT_196}, {248, MMC3_VARIANT_115},
    };
    mmc3_setup_by_mapper(c, kBoards, sizeof kBoards / sizeof kBoards[0]);
}
