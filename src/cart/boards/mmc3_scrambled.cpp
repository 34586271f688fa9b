// MMC3 boards with scrambled register addresses, values or bank lines, small
// protection registers, and CHR layouts of their own. Negative PRG bank
// numbers (the chip's fixed banks) are taken as two's-complement bit
// patterns by the adjusters, as the board's wiring sees them.
#include "cart/board_inits.h"
#include "cart/boards/mmc3.h"

namespace {

// Chip register index 0-7 ($8000, $8001, $A000, ..., $E001) and back.
int register_index(uint16_t a) { return ((a >> 12) & 6) | (a & 1); }
uint16_t register_address(int index) { return static_cast<uint16_t>(0x8000 | ((index >> 1) << 13) | (index & 1)); }

// The three registers of mappers 215 and 217 at $5000, $5001 and $5007.
bool write_5000_regs(Console& c, uint16_t a, uint8_t v) {
    Mmc3Regs& r = mmc3_regs(c);
    switch (a & 0xF007) {
        case 0x5000: r.ext_regs[0] = v; break;
        case 0x5001: r.ext_regs[1] = v; break;
        case 0x5007: r.ext_regs[2] = v; break;
        default: return false;
    }
    mmc3_update_banks(c);
    return true;
}

}  // namespace

// Mapper 197: 2 KB CHR banks from four of the chip's registers.
static bool mmc3_197_chr_override(Console& c, int banks[8]) {
    const Mmc3Regs& r = mmc3_regs(c);
    const uint8_t* R = r.bank_regs;
    bool sub1 = c.cart->submapper == 1;
    int first = 2 * (sub1 ? R[1] : R[0]);
    int second = 2 * (sub1 ? R[4] : R[2]);
    int third = 2 * (sub1 ? R[5] : R[3]);
    const int order[8] = {first, first + 1, first + 2, first + 3, second, second + 1, third, third + 1};
    int shift = (r.bank_select & 0x80) ? 4 : 0;
    for (int i = 0; i < 8; i++) banks[(i + shift) & 7] = order[i];
    return true;
}

// Mapper 198: 4 KB of PRG RAM at $5000-$5FFF beside the usual 8 KB; PRG
// bank lines above 40 hex are only partly decoded.
static uint8_t* mmc3_198_ram(Console& c, uint16_t a) { return c.m.cart.prg_ram + 0x6000 + (a & 0xFFF); }
static void mmc3_198_write_low(Console& c, uint16_t a, uint8_t v) {
    if (a >= 0x5000 && a < 0x6000)
        *mmc3_198_ram(c, a) = v;
    else
        default_write_low(c, a, v);
}
static uint8_t mmc3_198_read_low(Console& c, uint16_t a) {
    if (a >= 0x5000 && a < 0x6000) return *mmc3_198_ram(c, a);
    return mmc3_window_read(c, a);
}
static int mmc3_198_prg(Console&, int b) {
    if (b < 0) return b;
    b &= 0xFF;
    return b < 0x40 ? b & 0x3F : b & 0x4F;
}

// Mapper 215: outer registers and a register / select-value scramble chosen
// by mode bits.
static const uint8_t k215Map[8][8] = {
    {0, 1, 2, 3, 4, 5, 6, 7}, {3, 2, 0, 4, 1, 5, 6, 7}, {0, 1, 2, 3, 4, 5, 6, 7}, {5, 0, 1, 2, 3, 7, 6, 4},
    {3, 1, 0, 5, 2, 4, 6, 7}, {0, 1, 2, 3, 4, 5, 6, 7}, {0, 1, 2, 3, 4, 5, 6, 7}, {0, 1, 2, 3, 4, 5, 6, 7},
};
static const uint8_t k215Value[8][8] = {
    {0, 1, 2, 3, 4, 5, 6, 7}, {0, 2, 6, 1, 7, 3, 4, 5}, {0, 5, 4, 1, 7, 2, 6, 3}, {0, 6, 3, 7, 5, 2, 4, 1},
    {0, 2, 5, 3, 6, 1, 7, 4}, {0, 1, 2, 3, 4, 5, 6, 7}, {0, 1, 2, 3, 4, 5, 6, 7}, {0, 1, 2, 3, 4, 5, 6, 7},
};
static void mmc3_215_setup(Console& c) {
    Mmc3Regs& r = mmc3_regs(c);
    r.ext_regs[1] = 3;
    r.ext_regs[2] = 0;
}
static void mmc3_215_write_low(Console& c, uint16_t a, uint8_t v) {
    if (!write_5000_regs(c, a, v)) default_write_low(c, a, v);
}
static bool mmc3_215_decode(Console& c, uint16_t& a, uint8_t& v) {
    int mode = mmc3_regs(c).ext_regs[2] & 7;
    int index = k215Map[mode][register_index(a)];
    if (index == 0) v = static_cast<uint8_t>((v & 0xF8) | k215Value[mode][v & 7]);
    a = register_address(index);
    return true;
}
static bool mmc3_215_prg_override(Console& c) {
    const Mmc3Regs& r = mmc3_regs(c);
    int e0 = r.ext_regs[0], e1 = r.ext_regs[1];
    if (!(e0 & 0x80)) return false;
    int o = (e1 & 3) << 4;
    if (c.cart->submapper == 1) o |= (e1 & 8) << 3;
    int p = (e0 & 0x40) ? (e0 & 7) | o | ((e1 & 0x10) >> 1) : (e0 & 0xF) | o;
    mmc3_map_prg_nrom(c, p, e0 & 0x20);
    return true;
}
static int mmc3_215_prg(Console& c, int b) {
    const Mmc3Regs& r = mmc3_regs(c);
    int e0 = r.ext_regs[0], e1 = r.ext_regs[1];
    int o = (e1 & 3) << 5;
    if (c.cart->submapper == 1) o |= (e1 & 8) << 4;
    return (e0 & 0x40) ? (b & 0xF) | (e1 & 0x10) | o : (b & 0x1F) | o;
}
static Mmc3ChrBank mmc3_215_chr(Console& c, int, int bank) {
    const Mmc3Regs& r = mmc3_regs(c);
    int e0 = r.ext_regs[0], e1 = r.ext_regs[1];
    int o = c.cart->submapper == 1 ? (e1 & 0xE) << 7 : (e1 & 0xC) << 6;
    if (e0 & 0x40) bank = (bank & 0x7F) | ((e1 & 0x20) << 2);
    return {bank | o, false};
}

// Mapper 217: the same registers; while $5007 is non-zero the chip's
// registers sit at other addresses and the bank select is scrambled.
static void mmc3_217_setup(Console& c) {
    Mmc3Regs& r = mmc3_regs(c);
    r.ext_regs[1] = 0xFF;
    r.ext_regs[2] = 3;
}
static bool mmc3_217_decode(Console& c, uint16_t& a, uint8_t& v) {
    static const uint8_t kOrder[8] = {0, 6, 3, 7, 5, 2, 4, 1};
    Mmc3Regs& r = mmc3_regs(c);
    if (!r.ext_regs[2]) return true;
    switch (a & 0xE001) {
        case 0x8000:  // IRQ latch, and the counter reloads
            mmc3_write_register(c, 0xC000, v);
            mmc3_write_register(c, 0xC001, v);
            return false;
        case 0xE000: return true;
        case 0xC001: a = 0xE001; return true;
        case 0xA001: a = 0xA000; return true;
        case 0x8001:
            v = static_cast<uint8_t>((v & 0xC0) | kOrder[v & 7]);
            r.pending = 1;
            a = 0x8000;
            return true;
        case 0xA000:
            if (!r.pending || ((r.ext_regs[0] & 0x80) && (r.bank_select & 6) == 6)) return false;
            r.pending = 0;
            a = 0x8001;
            return true;
        default: return false;  // $C000, $E001
    }
}
static bool mmc3_217_prg_override(Console& c) {
    const Mmc3Regs& r = mmc3_regs(c);
    if (!(r.ext_regs[0] & 0x80)) return false;
    map_prg_16k_twice(c, (r.ext_regs[0] & 0xF) | ((r.ext_regs[1] & 3) << 4));
    return true;
}
static int mmc3_217_prg(Console& c, int b) {
    int e1 = mmc3_regs(c).ext_regs[1];
    int o = (e1 & 3) << 5;
    return (e1 & 8) ? (b & 0x1F) | o : (b & 0xF) | o | (e1 & 0x10);
}
static Mmc3ChrBank mmc3_217_chr(Console& c, int, int bank) {
    int e1 = mmc3_regs(c).ext_regs[1];
    if (!(e1 & 8)) bank = (bank & 0x7F) | ((e1 & 0x10) << 3);
    return {bank | ((e1 & 3) << 8), false};
}

// Mapper 249: with $5000 bit 1 set the PRG and CHR bank lines are permuted.
static int mmc3_249_chr_lines(int c) {
    return (c & 3) | ((c >> 1) & 4) | ((c >> 4) & 8) | ((c >> 2) & 0x10) | ((c << 3) & 0x20) | ((c << 2) & 0xC0);
}
static void mmc3_249_write_low(Console& c, uint16_t a, uint8_t v) {
    if (a != 0x5000) return default_write_low(c, a, v);
    mmc3_regs(c).outer_a = v;
    mmc3_update_banks(c);
}
static int mmc3_249_prg(Console& c, int b) {
    if (!(mmc3_regs(c).outer_a & 2)) return b;
    int x = b & 0xFF;  // the chip's eight bank lines (-1 is FF)
    if (x < 0x20) return (x & 1) | ((x >> 3) & 2) | ((x >> 1) & 4) | ((x << 2) & 0x18);
    return mmc3_249_chr_lines(x - 0x20);
}
static Mmc3ChrBank mmc3_249_chr(Console& c, int, int bank) {
    if (!(mmc3_regs(c).outer_a & 2)) return {bank, false};
    return {mmc3_249_chr_lines(bank), false};
}

// Mapper 250: the register is chosen by address bit 10 and the value is the
// low byte of the address.
static bool mmc3_250_decode(Console&, uint16_t& a, uint8_t& v) {
    v = static_cast<uint8_t>(a);
    a = static_cast<uint16_t>((a & 0xE000) | ((a >> 10) & 1));
    return true;
}

// Mapper 254: $6000-$7FFF reads come back XORed with the last $A001 value
// until the first bank-select write.
static void mmc3_254_setup(Console& c) { mmc3_regs(c).outer_b = 1; }
static bool mmc3_254_decode(Console& c, uint16_t& a, uint8_t& v) {
    Mmc3Regs& r = mmc3_regs(c);
    if ((a & 0xE001) == 0x8000) r.outer_b = 0;
    if ((a & 0xE001) == 0xA001) r.outer_a = v;
    return true;
}
static uint8_t mmc3_254_read_low(Console& c, uint16_t a) {
    if (a < 0x6000 || !c.m.cart.prg_ram_enabled) return c.m.open_bus;
    const Mmc3Regs& r = mmc3_regs(c);
    uint8_t v = c.links.prg_ram_window[a & 0x1FFF];
    return r.outer_b ? static_cast<uint8_t>(v ^ r.outer_a) : v;
}

// Mapper 263: data bits and the register address line are swapped.
static bool mmc3_263_decode(Console&, uint16_t& a, uint8_t& v) {
    v = static_cast<uint8_t>((v & 0xD8) | ((v & 0x20) >> 4) | ((v & 4) << 3) | ((v & 2) >> 1) | ((v & 1) << 2));
    a = static_cast<uint16_t>((a & 0xE000) | ((a >> 12) & 1));
    return true;
}

// Mapper 165: an MMC2-style latch on the upper pattern table picks which
// pair of chip registers supplies the two 4 KB CHR banks; a register value
// of 0 shows the 4 KB of CHR RAM.
static void mmc3_165_ppu_address_seen(Console& c, uint16_t address) {
    mmc3_ppu_address_seen(c, address);
    Mmc3Regs& r = mmc3_regs(c);
    uint16_t tile = address & 0x1FF0;
    uint8_t latch = r.chr_latch;
    if (tile == 0x1FD0) latch = 0;
    if (tile == 0x1FE0) latch = 1;
    if (latch == r.chr_latch) return;
    r.chr_latch = latch;
    mmc3_update_banks(c);
}
VELTO_HOOK(HOOK_PPU_ADDRESS_SEEN, mmc3_165_ppu_address_seen);

static int mmc3_165_register(const Mmc3Regs& r, int slot) {
    if (slot < 4) return r.chr_latch ? r.bank_regs[1] : r.bank_regs[0];
    return r.chr_latch ? r.bank_regs[4] : r.bank_regs[2];
}
static void mmc3_165_setup(Console& c) { set_ppu_address_seen(c, mmc3_165_ppu_address_seen); }
static bool mmc3_165_chr_override(Console& c, int banks[8]) {
    const Mmc3Regs& r = mmc3_regs(c);
    for (int slot = 0; slot < 8; slot++) banks[slot] = ((mmc3_165_register(r, slot) >> 2) << 2) + (slot & 3);
    return true;
}
static Mmc3ChrBank mmc3_165_chr(Console& c, int slot, int bank) {
    if (mmc3_165_register(mmc3_regs(c), slot) == 0) return {slot & 3, true};
    return {bank, false};
}

static const Mmc3VariantOps k197Ops{.chr_override = mmc3_197_chr_override};
static const Mmc3VariantOps k198Ops{
    .prg_adjust = mmc3_198_prg, .write_low = mmc3_198_write_low, .read_low = mmc3_198_read_low};
static const Mmc3VariantOps k215Ops{.setup = mmc3_215_setup,
                                    .prg_override = mmc3_215_prg_override,
                                    .prg_adjust = mmc3_215_prg,
                                    .chr_adjust = mmc3_215_chr,
                                    .decode = mmc3_215_decode,
                                    .write_low = mmc3_215_write_low};
static const Mmc3VariantOps k217Ops{.setup = mmc3_217_setup,
                                    .prg_override = mmc3_217_prg_override,
                                    .prg_adjust = mmc3_217_prg,
                                    .chr_adjust = mmc3_217_chr,
                                    .decode = mmc3_217_decode,
                                    .write_low = mmc3_215_write_low};
static const Mmc3VariantOps k249Ops{
    .prg_adjust = mmc3_249_prg, .chr_adjust = mmc3_249_chr, .write_low = mmc3_249_write_low};
static const Mmc3VariantOps k250Ops{.decode = mmc3_250_decode};
static const Mmc3VariantOps k254Ops{.setup = mmc3_254_setup, .decode = mmc3_254_decode, .read_low = mmc3_254_read_low};
static const Mmc3VariantOps k263Ops{.decode = mmc3_263_decode};
static const Mmc3VariantOps k165Ops{.setup = mmc3_165_setup,
                                    .chr_override = mmc3_165_chr_override,
                                    .chr_adjust = mmc3_165_chr};
VELTO_MMC3_VARIANT(MMC3_VARIANT_197, k197Ops);
VELTO_MMC3_VARIANT(MMC3_VARIANT_198, k198Ops);
VELTO_MMC3_VARIANT(MMC3_VARIANT_215, k215Ops);
VELTO_MMC3_VARIANT(MMC3_VARIANT_217, k217Ops);
VELTO_MMC3_VARIANT(MMC3_VARIANT_249, k249Ops);
VELTO_MMC3_VARIANT(MMC3_VARIANT_250, k250Ops);
VELTO_MMC3_VARIANT(MMC3_VARIANT_254, k254Ops);
VELTO_MMC3_VARIANT(MMC3_VARIANT_263, k263Ops);
VELTO_MMC3_VARIANT(MMC3_VARIANT_165, k165Ops);

void board_init_mmc3_scrambled(Console& c) {
    static const Mmc3BoardVariant kBoards[] = {
        {165, MMC3_VARIANT_165}, {197, MMC3_VARIANT_197}, {198, MMC3_VARIANT_198},
        {215, MMC3_VARIANT_215}, {217, MMC3_VARIANT_217}, {249, MMC3_VARIANT_249},
        {250, MMC3_VARIANT_250}, {254, MMC3_VARIANT_254}, {263, MMC3_VARIANT_263},
    };
    mmc3_setup_by_mapper(c, kBoards, sizeof kBoards / sizeof kBoards[0]);
}
