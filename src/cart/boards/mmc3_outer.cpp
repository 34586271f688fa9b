// MMC3 boards whose own registers add outer PRG and CHR bank bits (mostly
// multicarts). The outer bits are merged into the chip's bank numbers by the
// variant's adjusters.
//
// The chip's fixed PRG banks reach the PRG adjusters as -2 and -1. The
// adjusters treat them as two's-complement bit patterns (-1 AND F is F, -2
// AND 1F is 1E): the chip drives all-ones bank lines for them, and the
// board's logic masks and ORs those lines like any other bank number.
#include "cart/board_inits.h"
#include "cart/boards/mmc3.h"

namespace {

// An outer register was written: the banks follow at once.
void set_outer(Console& c, uint8_t& reg, uint8_t value) {
    reg = value;
    mmc3_update_banks(c);
}

Mmc3ChrBank rom(int bank) { return {bank, false}; }

}  // namespace

// Mapper 12: $4100-$5FFF holds a CHR outer bit for each pattern table.
static void mmc3_12_write_low(Console& c, uint16_t a, uint8_t v) {
    if (a < 0x4100 || a >= 0x6000) return default_write_low(c, a, v);
    Mmc3Regs& r = mmc3_regs(c);
    r.outer_a = v & 1;
    r.outer_b = (v >> 4) & 1;
    mmc3_update_banks(c);
}
static Mmc3ChrBank mmc3_12_chr(Console& c, int slot, int bank) {
    const Mmc3Regs& r = mmc3_regs(c);
    return rom(bank | ((slot < 4 ? r.outer_a : r.outer_b) << 8));
}

// Mapper 37: $6000-$7FFF picks one of the games (PRG RAM is written too).
static void mmc3_37_write_low(Console& c, uint16_t a, uint8_t v) {
    default_write_low(c, a, v);
    if (a >= 0x6000) set_outer(c, mmc3_regs(c).outer_a, v & 7);
}
static int mmc3_37_prg(Console& c, int b) {
    static const uint8_t kMask[8] = {7, 7, 7, 7, 0xF, 0xF, 0xF, 7};
    static const uint8_t kBase[8] = {0, 0, 0, 8, 0x10, 0x10, 0x10, 0x18};
    int o = mmc3_regs(c).outer_a & 7;
    return (b & kMask[o]) | kBase[o];
}
static Mmc3ChrBank mmc3_37_chr(Console& c, int, int bank) {
    return rom((bank & 0x7F) | ((mmc3_regs(c).outer_a << 5) & 0x80));
}

// Mapper 47: two 128 KB games.
static void mmc3_47_write_low(Console& c, uint16_t a, uint8_t v) {
    default_write_low(c, a, v);
    if (a >= 0x6000) set_outer(c, mmc3_regs(c).outer_a, v & 1);
}
static int mmc3_47_prg(Console& c, int b) {
    if (b < 0) b += 16;  // the fixed banks are the last of the 128 KB game
    return (b & 0xF) | (mmc3_regs(c).outer_a << 4);
}
static Mmc3ChrBank mmc3_47_chr(Console& c, int, int bank) { return rom((bank & 0x7F) | (mmc3_regs(c).outer_a << 7)); }

// Mapper 44: the $A001 register selects the game (and no longer controls PRG RAM).
static bool mmc3_44_decode(Console& c, uint16_t& a, uint8_t& v) {
    if ((a & 0xE001) != 0xA001) return true;
    Mmc3Regs& r = mmc3_regs(c);
    r.a001_value = v;
    set_outer(c, r.outer_a, v & 7);
    return false;
}
static int mmc3_44_prg(Console& c, int b) {
    int o = mmc3_regs(c).outer_a;
    return (b & (o < 6 ? 0xF : 0x1F)) | (o << 4);
}
static Mmc3ChrBank mmc3_44_chr(Console& c, int, int bank) {
    int o = mmc3_regs(c).outer_a;
    return rom((o < 6 ? bank & 0x7F : bank) | (o << 7));
}

// Mapper 45: four registers written in turn at $6000-$7FFF until the fourth
// has bit 6 set (the lock); after that the range is PRG RAM again.
static void mmc3_45_write_low(Console& c, uint16_t a, uint8_t v) {
    Mmc3Regs& r = mmc3_regs(c);
    if (a < 0x6000 || (r.ext_regs[3] & 0x40)) return default_write_low(c, a, v);
    r.ext_regs[r.ext_index & 3] = v;
    r.ext_index = (r.ext_index + 1) & 3;
    mmc3_update_banks(c);
}
static int mmc3_45_prg(Console& c, int b) {
    const Mmc3Regs& r = mmc3_regs(c);
    return (b & (~r.ext_regs[3] & 0x3F)) | r.ext_regs[1];
}
static Mmc3ChrBank mmc3_45_chr(Console& c, int, int bank) {
    const Mmc3Regs& r = mmc3_regs(c);
    int mode = r.ext_regs[2];
    int inner = (mode & 8) ? bank & ((2 << (mode & 7)) - 1) : 0;
    return rom(inner | r.ext_regs[0] | ((mode & 0xF0) << 4));
}

// Mapper 49: the outer register answers only while $A001 bit 7 is set; its
// bit 0 clear switches to 32 KB PRG banks.
static void mmc3_49_write_low(Console& c, uint16_t a, uint8_t v) {
    Mmc3Regs& r = mmc3_regs(c);
    if (a >= 0x6000 && (r.a001_value & 0x80)) return set_outer(c, r.outer_a, v);
    default_write_low(c, a, v);
}
static bool mmc3_49_prg_override(Console& c) {
    int o = mmc3_regs(c).outer_a;
    if (o & 1) return false;
    map_prg_32k(c, (o >> 4) & 3);
    return true;
}
static int mmc3_49_prg(Console& c, int b) { return (b & 0xF) | ((mmc3_regs(c).outer_a & 0xC0) >> 2); }
static Mmc3ChrBank mmc3_49_chr(Console& c, int, int bank) {
    return rom((bank & 0x7F) | ((mmc3_regs(c).outer_a & 0xC0) << 1));
}

// Mapper 52: the first $6000-$7FFF write selects the game and locks; later
// writes are PRG RAM writes.
static void mmc3_52_write_low(Console& c, uint16_t a, uint8_t v) {
    Mmc3Regs& r = mmc3_regs(c);
    if (a < 0x6000 || r.outer_b) return default_write_low(c, a, v);
    r.outer_b = 1;
    set_outer(c, r.outer_a, v);
}
static int mmc3_52_prg(Console& c, int b) {
    int o = mmc3_regs(c).outer_a;
    return (b & ((o & 8) ? 0xF : 0x1F)) | ((((o >> 3) & o & 1) | (o & 6)) << 4);
}
static Mmc3ChrBank mmc3_52_chr(Console& c, int, int bank) {
    int o = mmc3_regs(c).outer_a;
    int outer = ((o >> 3) & 4) | ((o >> 1) & 2) | ((o >> 6) & (o >> 4) & 1);
    return rom((bank & ((o & 0x40) ? 0x7F : 0xFF)) | (outer << 7));
}

// Mapper 134: an outer register at $6001 (and its mirrors).
static void mmc3_134_write_low(Console& c, uint16_t a, uint8_t v) {
    if ((a & 0xE003) == 0x6001) return set_outer(c, mmc3_regs(c).outer_b, v);
    default_write_low(c, a, v);
}
static int mmc3_134_prg(Console& c, int b) { return (b & 0x1F) | ((mmc3_regs(c).outer_b & 2) << 4); }
static Mmc3ChrBank mmc3_134_chr(Console& c, int, int bank) {
    return rom((bank & 0xFF) | ((mmc3_regs(c).outer_b & 0x20) << 3));
}

// Mapper 205: four games of 128 or 256 KB.
static void mmc3_205_write_low(Console& c, uint16_t a, uint8_t v) {
    if (a >= 0x6000) return set_outer(c, mmc3_regs(c).outer_a, v & 3);
    default_write_low(c, a, v);
}
static int mmc3_205_prg(Console& c, int b) {
    static const uint8_t kMask[4] = {0xF, 0x1F, 0xF, 0xF};
    int o = mmc3_regs(c).outer_a & 3;
    return (b & kMask[o]) | (o << 4);
}
static Mmc3ChrBank mmc3_205_chr(Console& c, int, int bank) {
    static const uint8_t kMask[4] = {0xFF, 0xFF, 0x7F, 0x7F};
    int o = mmc3_regs(c).outer_a & 3;
    return rom((bank & kMask[o]) | (o << 7));
}

// Mapper 262: CHR ROM above 256 KB per quarter of the pattern space, or 8 KB
// of CHR RAM instead.
static void mmc3_262_write_low(Console& c, uint16_t a, uint8_t v) {
    if ((a & 0xE100) == 0x4100) return set_outer(c, mmc3_regs(c).outer_a, v);
    default_write_low(c, a, v);
}
static Mmc3ChrBank mmc3_262_chr(Console& c, int slot, int bank) {
    static const uint8_t kBit[8] = {3, 3, 2, 2, 0, 0, 1, 1};
    int o = mmc3_regs(c).outer_a;
    if (o & 0x40) return {bank & 7, true};
    return rom(bank | (((o >> kBit[slot & 7]) & 1) << 8));
}

// Mapper 287: outer bank and a 32 KB PRG mode from $6000-$7FFF (PRG RAM is written too).
static void mmc3_287_write_low(Console& c, uint16_t a, uint8_t v) {
    default_write_low(c, a, v);
    if (a >= 0x6000) set_outer(c, mmc3_regs(c).outer_a, v);
}
static bool mmc3_287_prg_override(Console& c) {
    int o = mmc3_regs(c).outer_a;
    if (!(o & 8)) return false;
    map_prg_32k(c, ((o & 3) << 2) | ((o >> 4) & 3));
    return true;
}
static int mmc3_287_prg(Console& c, int b) { return (b & 0xF) | ((mmc3_regs(c).outer_a & 3) << 4); }
static Mmc3ChrBank mmc3_287_chr(Console& c, int, int bank) {
    return rom((bank & 0x7F) | ((mmc3_regs(c).outer_a & 3) << 7));
}

// Mapper 348: outer register at $6800-$68FF; with bits 2-3 both set the
// upper 16 KB repeats the lower one's inner banks in a fixed block.
static void mmc3_348_write_low(Console& c, uint16_t a, uint8_t v) {
    if (a >= 0x6800 && a <= 0x68FF) return set_outer(c, mmc3_regs(c).outer_a, v);
    default_write_low(c, a, v);
}
static int mmc3_348_prg(Console& c, int b) { return (b & 0xF) | ((mmc3_regs(c).outer_a & 0xC) << 2); }
static bool mmc3_348_prg_override(Console& c) {
    const Mmc3Regs& r = mmc3_regs(c);
    if ((r.outer_a & 0xC) != 0xC) return false;
    int p = mmc3_prg_layout_bank(r, 0);
    int r7 = r.bank_regs[7];
    map_prg_8k(c, 0, mmc3_348_prg(c, p));
    map_prg_8k(c, 1, mmc3_348_prg(c, r7));
    map_prg_8k(c, 2, (p & 0xF) | 0x32);
    map_prg_8k(c, 3, (r7 & 0xF) | 0x32);
    return true;
}
static Mmc3ChrBank mmc3_348_chr(Console& c, int, int bank) {
    return rom((bank & 0x7F) | ((mmc3_regs(c).outer_a & 0xC) << 5));
}

// Mapper 513: the top two bits of a CHR register write select the 512 KB PRG block.
static bool mmc3_513_decode(Console& c, uint16_t& a, uint8_t& v) {
    Mmc3Regs& r = mmc3_regs(c);
    if ((a & 0xE001) == 0x8001 && (r.bank_select & 7) < 6) {
        r.outer_a = v >> 6;
        v &= 0x1F;
    }
    return true;
}
static int mmc3_513_prg(Console& c, int b) {
    if (b < 0) return b & 0x3F;  // the fixed banks stay in the first block
    return (b & 0x3F) | (mmc3_regs(c).outer_a << 6);
}

// Mapper 516: writes with address bit 4 set go to the outer register, not the chip.
static bool mmc3_516_decode(Console& c, uint16_t& a, uint8_t& v) {
    if (!(a & 0x10)) return true;
    set_outer(c, mmc3_regs(c).outer_a, v);
    return false;
}
static int mmc3_516_prg(Console& c, int b) { return (b & 0xF) | ((mmc3_regs(c).outer_a & 3) << 4); }
static Mmc3ChrBank mmc3_516_chr(Console& c, int, int bank) {
    return rom((bank & 0x7F) | ((mmc3_regs(c).outer_a << 5) & 0x180));
}

static const Mmc3VariantOps k12Ops{
    .flags = MMC3V_OLD_IRQ, .chr_adjust = mmc3_12_chr, .write_low = mmc3_12_write_low};
static const Mmc3VariantOps k37Ops{
    .prg_adjust = mmc3_37_prg, .chr_adjust = mmc3_37_chr, .write_low = mmc3_37_write_low};
static const Mmc3VariantOps k47Ops{
    .prg_adjust = mmc3_47_prg, .chr_adjust = mmc3_47_chr, .write_low = mmc3_47_write_low};
static const Mmc3VariantOps k44Ops{.prg_adjust = mmc3_44_prg, .chr_adjust = mmc3_44_chr, .decode = mmc3_44_decode};
static const Mmc3VariantOps k45Ops{
    .prg_adjust = mmc3_45_prg, .chr_adjust = mmc3_45_chr, .write_low = mmc3_45_write_low};
static const Mmc3VariantOps k49Ops{.prg_override = mmc3_49_prg_override,
                                   .prg_adjust = mmc3_49_prg,
                                   .chr_adjust = mmc3_49_chr,
                                   .write_low = mmc3_49_write_low};
static const Mmc3VariantOps k52Ops{
    .prg_adjust = mmc3_52_prg, .chr_adjust = mmc3_52_chr, .write_low = mmc3_52_write_low};
static const Mmc3VariantOps k134Ops{
    .prg_adjust = mmc3_134_prg, .chr_adjust = mmc3_134_chr, .write_low = mmc3_134_write_low};
static const Mmc3VariantOps k205Ops{
    .prg_adjust = mmc3_205_prg, .chr_adjust = mmc3_205_chr, .write_low = mmc3_205_write_low};
static const Mmc3VariantOps k262Ops{.chr_adjust = mmc3_262_chr, .write_low = mmc3_262_write_low};
static const Mmc3VariantOps k287Ops{.prg_override = mmc3_287_prg_override,
                                    .prg_adjust = mmc3_287_prg,
                                    .chr_adjust = mmc3_287_chr,
                                    .write_low = mmc3_287_write_low};
static const Mmc3VariantOps k348Ops{.prg_override = mmc3_348_prg_override,
                                    .prg_adjust = mmc3_348_prg,
                                    .chr_adjust = mmc3_348_chr,
                                    .write_low = mmc3_348_write_low};
static const Mmc3VariantOps k513Ops{.prg_adjust = mmc3_513_prg, .decode = mmc3_513_decode};
static const Mmc3VariantOps k516Ops{.prg_adjust = mmc3_516_prg, .chr_adjust = mmc3_516_chr, .decode = mmc3_516_decode};
VELTO_MMC3_VARIANT(MMC3_VARIANT_12, k12Ops);
VELTO_MMC3_VARIANT(MMC3_VARIANT_37, k37Ops);
VELTO_MMC3_VARIANT(MMC3_VARIANT_47, k47Ops);
VELTO_MMC3_VARIANT(MMC3_VARIANT_44, k44Ops);
VELTO_MMC3_VARIANT(MMC3_VARIANT_45, k45Ops);
VELTO_MMC3_VARIANT(MMC3_VARIANT_49, k49Ops);
VELTO_MMC3_VARIANT(MMC3_VARIANT_52, k52Ops);
VELTO_MMC3_VARIANT(MMC3_VARIANT_134, k134Ops);
VELTO_MMC3_VARIANT(MMC3_VARIANT_205, k205Ops);
VELTO_MMC3_VARIANT(MMC3_VARIANT_262, k262Ops);
VELTO_MMC3_VARIANT(MMC3_VARIANT_287, k287Ops);
VELTO_MMC3_VARIANT(MMC3_VARIANT_348, k348Ops);
VELTO_MMC3_VARIANT(MMC3_VARIANT_513, k513Ops);
VELTO_MMC3_VARIANT(MMC3_VARIANT_516, k516Ops);

void board_init_mmc3_outer(Console& c) {
    static const Mmc3BoardVariant kBoards[] = {
        {12, MMC3_VARIANT_12},   {37, MMC3_VARIANT_37},   {44, MMC3_VARIANT_44},   {45, MMC3_VARIANT_45},
        {47, MMC3_VARIANT_47},   {49, MMC3_VARIANT_49},   {52, MMC3_VARIANT_52},   {134, MMC3_VARIANT_134},
        {205, MMC3_VARIANT_205}, {262, MMC3_VARIANT_262}, {287, MMC3_VARIANT_287}, {348, MMC3_VARIANT_348},
        {513, MMC3_VARIANT_513}, {516, MMC3_VARIANT_516},
    };
    mmc3_setup_by_mapper(c, kBoards, sizeof kBoards / sizeof kBoards[0]);
}
