// Boards built on the MMC3 core that differ only in wiring: nametables
// driven by CHR registers (TxSROM, Namco 3425), the Namco 108 family (no IRQ
// counter, registers at $8000-$9FFF only), CHR RAM mixed with CHR ROM by bank
// number, and the 603-5052 protection register.
#include "cart/board_inits.h"
#include "cart/boards/mmc3.h"

namespace {

WindowRef nametable_page(Console& c, bool second) {
    return record_ref(c, c.m.ppu.nametable_ram + (second ? 0x400 : 0));
}

}  // namespace

// Mapper 118 (TxSROM): CHR A17 drives CIRAM A10, so each nametable slot
// follows bit 7 of the CHR register that covers the same quarter of
// $0000-$0FFF.
static void txsrom_after_update(Console& c) {
    const Mmc3Regs& r = mmc3_regs(c);
    for (int i = 0; i < 4; i++) {
        uint8_t reg = (r.bank_select & 0x80) ? r.bank_regs[2 + i] : r.bank_regs[i >> 1];
        set_nametable_slot(c, i, nametable_page(c, reg & 0x80), false);
    }
}

static const Mmc3VariantOps kTxsromOps{MMC3V_NO_MIRRORING, nullptr, nullptr, nullptr, nullptr, nullptr,
                                       txsrom_after_update};
VELTO_MMC3_VARIANT(MMC3_VARIANT_TXSROM, kTxsromOps);

void board_init_txsrom(Console& c) { mmc3_setup(c, MMC3_VARIANT_TXSROM); }

// Namco 108 family (206 DxROM, 88 Namco 3433, 95 Namco 3425, 154 Namco
// 3453): bank select and bank data at $8000-$9FFF, six data bits.
static void namco108_write_high(Console& c, uint16_t address, uint8_t value) {
    if (mmc3_regs(c).variant == MMC3_VARIANT_N3453)
        set_mirroring(c, (value & 0x40) ? MIRROR_SINGLE_B : MIRROR_SINGLE_A);
    if (address >= 0xA000) return;
    if (address & 1) value &= 0x3F;
    mmc3_write_register(c, address & 0x8001, value);
}
VELTO_HOOK(HOOK_WRITE_HIGH, namco108_write_high);

static void namco108_setup(Console& c) { set_write_high(c, namco108_write_high); }

// 88 and 154: the sprite half ($1000-$1FFF) reads the upper 64 KB of CHR.
static Mmc3ChrBank namco3433_chr_adjust(Console&, int slot, int bank) {
    return {(bank & 0x3F) | (slot >= 4 ? 0x40 : 0), false};
}

static Mmc3ChrBank namco3425_chr_adjust(Console&, int, int bank) { return {bank & 0x1F, false}; }

// 95: CHR bit 5 of the 2 KB registers selects the nametable page.
static void namco3425_after_update(Console& c) {
    const Mmc3Regs& r = mmc3_regs(c);
    for (int i = 0; i < 4; i++) set_nametable_slot(c, i, nametable_page(c, r.bank_regs[i >> 1] & 0x20), false);
}

constexpr uint8_t kNamcoFlags = MMC3V_NO_IRQ | MMC3V_NO_CHR_EXCHANGE;
static const Mmc3VariantOps kN108Ops{kNamcoFlags, namco108_setup, nullptr, nullptr, nullptr, nullptr, nullptr};
static const Mmc3VariantOps kN3433Ops{kNamcoFlags, namco108_setup, nullptr, nullptr, nullptr, namco3433_chr_adjust,
                                      nullptr};
static const Mmc3VariantOps kN3425Ops{kNamcoFlags,          namco108_setup, nullptr, nullptr, nullptr,
                                      namco3425_chr_adjust, namco3425_after_update};
static const Mmc3VariantOps kN3453Ops{kNamcoFlags, namco108_setup, nullptr, nullptr, nullptr, namco3433_chr_adjust,
                                      nullptr};
VELTO_MMC3_VARIANT(MMC3_VARIANT_N108, kN108Ops);
VELTO_MMC3_VARIANT(MMC3_VARIANT_N3433, kN3433Ops);
VELTO_MMC3_VARIANT(MMC3_VARIANT_N3425, kN3425Ops);
VELTO_MMC3_VARIANT(MMC3_VARIANT_N3453, kN3453Ops);

void board_init_namco108(Console& c) {
    switch (c.cart->mapper) {
        case 88: mmc3_setup(c, MMC3_VARIANT_N3433); break;
        case 95: mmc3_setup(c, MMC3_VARIANT_N3425); break;
        case 154: mmc3_setup(c, MMC3_VARIANT_N3453); break;
        default: mmc3_setup(c, MMC3_VARIANT_N108); break;
    }
}

// Boards with CHR RAM beside (or instead of) CHR ROM: certain bank numbers
// select 1 KB pages of the RAM.
static Mmc3ChrBank tqrom_chr_adjust(Console&, int, int bank) {  // 119
    if (bank & 0x40) return {bank & 7, true};
    return {bank, false};
}
static Mmc3ChrBank chr_ram_192_adjust(Console&, int, int bank) {
    if (bank >= 8 && bank <= 11) return {bank - 8, true};
    return {bank, false};
}
static Mmc3ChrBank chr_ram_74_adjust(Console&, int, int bank) {
    if (bank == 8 || bank == 9) return {bank & 1, true};
    return {bank, false};
}
static Mmc3ChrBank chr_ram_191_adjust(Console&, int, int bank) {
    if (bank & 0x80) return {bank & 1, true};
    return {bank, false};
}
static Mmc3ChrBank chr_ram_194_adjust(Console&, int, int bank) {
    if (bank <= 1) return {bank, true};
    return {bank, false};
}
static Mmc3ChrBank chr_ram_195_adjust(Console&, int, int bank) {
    if (bank <= 3) return {bank, true};
    return {bank, false};
}
static Mmc3ChrBank chr_ram_245_adjust(Console&, int, int bank) { return {bank & 7, true}; }

static const Mmc3VariantOps kTqromOps{0, nullptr, nullptr, nullptr, nullptr, tqrom_chr_adjust, nullptr};
static const Mmc3VariantOps k192Ops{0, nullptr, nullptr, nullptr, nullptr, chr_ram_192_adjust, nullptr};
static const Mmc3VariantOps k74Ops{0, nullptr, nullptr, nullptr, nullptr, chr_ram_74_adjust, nullptr};
static const Mmc3VariantOps k191Ops{0, nullptr, nullptr, nullptr, nullptr, chr_ram_191_adjust, nullptr};
static const Mmc3VariantOps k194Ops{0, nullptr, nullptr, nullptr, nullptr, chr_ram_194_adjust, nullptr};
static const Mmc3VariantOps k195Ops{0, nullptr, nullptr, nullptr, nullptr, chr_ram_195_adjust, nullptr};
static const Mmc3VariantOps k245Ops{0, nullptr, nullptr, nullptr, nullptr, chr_ram_245_adjust, nullptr};
VELTO_MMC3_VARIANT(MMC3_VARIANT_TQROM, kTqromOps);
VELTO_MMC3_VARIANT(MMC3_VARIANT_192, k192Ops);
VELTO_MMC3_VARIANT(MMC3_VARIANT_74, k74Ops);
VELTO_MMC3_VARIANT(MMC3_VARIANT_191, k191Ops);
VELTO_MMC3_VARIANT(MMC3_VARIANT_194, k194Ops);
VELTO_MMC3_VARIANT(MMC3_VARIANT_195, k195Ops);
VELTO_MMC3_VARIANT(MMC3_VARIANT_245, k245Ops);

void board_init_mmc3_chr_ram(Console& c) {
    switch (c.cart->mapper) {
        case 119: mmc3_setup(c, MMC3_VARIANT_TQROM); break;
        case 192: mmc3_setup(c, MMC3_VARIANT_192); break;
        case 74: mmc3_setup(c, MMC3_VARIANT_74); break;
        case 191: mmc3_setup(c, MMC3_VARIANT_191); break;
        case 194: mmc3_setup(c, MMC3_VARIANT_194); break;
        case 195: mmc3_setup(c, MMC3_VARIANT_195); break;
        default: mmc3_setup(c, MMC3_VARIANT_245); break;
    }
}

// Mapper 238 (603-5052): a protection register answers every read of
// $4020-$7FFF with a value derived from the last write there; no PRG RAM.
static uint8_t& mmc3_238_protection(Console& c) { return mmc3_regs(c).extra[0]; }

static void mmc3_238_write_low(Console& c, uint16_t, uint8_t value) {
    static const uint8_t kAnswer[4] = {0, 2, 2, 3};
    mmc3_238_protection(c) = kAnswer[value & 3];
}
VELTO_HOOK(HOOK_WRITE_LOW, mmc3_238_write_low);

static uint8_t mmc3_238_read_low(Console& c, uint16_t) { return mmc3_238_protection(c); }
VELTO_HOOK(HOOK_READ_LOW, mmc3_238_read_low);

static void mmc3_238_setup(Console& c) {
    set_write_low(c, mmc3_238_write_low);
    set_read_low(c, mmc3_238_read_low);
}

static const Mmc3VariantOps k238Ops{0, mmc3_238_setup, nullptr, nullptr, nullptr, nullptr, nullptr};
VELTO_MMC3_VARIANT(MMC3_VARIANT_238, k238Ops);

void board_init_mmc3_238(Console& c) { mmc3_setup(c, MMC3_VARIANT_238); }
