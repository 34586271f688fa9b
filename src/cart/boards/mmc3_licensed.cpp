// MMC3 boards with larger register sets of their own: the 126 multicart
// (four outer registers with PRG and CHR modes), the 121 protection board,
// the 219 board that maps some banks around the chip, and the 256 console-
// on-a-chip boards (registers at $4100-$410B and $2012-$201A).
#include "cart/board_inits.h"
#include "cart/boards/mmc3.h"

// ---- Mapper 126 ----

static void mmc3_126_write_low(Console& c, uint16_t a, uint8_t v) {
    // Only $6000-$7FFF reaches the board's own registers here, and every write in that window goes
    // to one of the four registers picked by address bits 0-1. Nothing is stored as PRG RAM.
    if (a < 0x6000) return default_write_low(c, a, v);
    Mmc3Regs& r = mmc3_regs(c);
    int i = a & 3;
    // Once register 3 bit 7 is set, registers 0 and 3 ignore writes. That includes register 3
    // itself, so this routine cannot clear the lock; registers 1 and 2 still take writes.
    if ((r.ext2_regs[3] & 0x80) && (i == 0 || i == 3)) return;  // locked
    r.ext2_regs[i] = v;
    mmc3_update_banks(c);
}
// Outer PRG bits; negative (fixed) banks are masked as two's-complement patterns.
static int mmc3_126_prg(Console& c, int b) {
    int e = mmc3_regs(c).ext2_regs[0];
    // Register 0 bits 1-2 become bank bits 5-6 and bit 4 becomes bit 7. For example, e = 0x16
    // gives outer = 0x60 | 0x80 = 0xE0.
    int outer = ((e & 6) << 4) | ((e & 0x10) << 3);
    // With bit 6 set, only four inner bits are kept and register 0 bit 0 supplies bank bit 4. The
    // fixed bank -1 then becomes 0xF | outer | that bit.
    if (e & 0x40) return (b & 0xF) | outer | ((e & 1) << 4);
    return (b & 0x1F) | outer;
}
// Mode 3 maps the four 8 KB banks of R6 aligned to 4, in order. Modes 1 and 2 map R6 aligned to 2
// and the next bank, twice. For example, mode 3 with R6 = 0x0B gives 8, 9, A, B.
static bool mmc3_126_prg_override(Console& c) {
    const Mmc3Regs& r = mmc3_regs(c);
    int mode = r.ext2_regs[3] & 3;
    if (!mode) return false;
    int base = r.bank_regs[6] & (mode == 3 ? 0xFC : 0xFE);
    // Each bank still passes through mmc3_126_prg, so the outer bits apply in these modes too.
    for (int i = 0; i < 4; i++) map_prg_8k(c, i, mmc3_126_prg(c, base + (mode == 3 ? i : (i & 1))));
    return true;
}
static bool mmc3_126_chr_override(Console& c, int banks[8]) {
    const Mmc3Regs& r = mmc3_regs(c);
    // The 8 KB CHR mode takes the bank from register 2's low nibble and ignores the chip's CHR
    // registers. For example, 5 gives 1 KB banks 40-47.
    if (!(r.ext2_regs[3] & 0x10)) return false;
    for (int i = 0; i < 8; i++) banks[i] = ((r.ext2_regs[2] & 0xF) << 3) + i;
    return true;
}
// The 8 KB mode is tested again because these banks also come here; the bank OR carries register 0
// bit 3 into bank bit 7.
static Mmc3ChrBank mmc3_126_chr(Console& c, int, int bank) {
    const Mmc3Regs& r = mmc3_regs(c);
    int e = r.ext2_regs[0];
    if (r.ext2_regs[3] & 0x10) {
        bank |= (e & 8) << 4;
    } else {
        bank &= 0xFF;
        // Outside the 8 KB mode, register 0 bit 7 narrows the inner bank to 7 bits so that bit 3
        // can supply bit 7.
        if (e & 0x80) bank = (bank & 0x7F) | ((e & 8) << 4);
    }
    // Register 0 bit 5 becomes bank bit 8 and bit 4 becomes bit 9. For example, e = 0x30 and bank
    // 0x12 give 0x312.
    return {bank | ((e & 0x20) << 3) | ((e & 0x10) << 5), false};
}

// ---- Mapper 121 ----

namespace {

// What the $8003 write does to the PRG registers, by its value AND 3F:
// 0 clear them all, 1-3 store the last $8001 value in register K - 1,
// 4 store it in register 2 when it is non-zero, 5 nothing.
uint8_t m121_action(uint8_t index) {
    switch (index) {
        case 0x20: case 0x26: case 0x29: case 0x2B: case 0x3C: case 0x3F: return 3;
        case 0x28: return 2;
        case 0x2A: return 1;
        case 0x2C: return 4;
        case 0x2F: return 5;
        // Any other value, listed or not, clears all three registers.
        default: return 0;
    }
}

// Mirrors the low six bits: bit i moves to bit 5 - i, so 0x01 becomes 0x20 and 0x03 becomes 0x30.
// Bits 6-7 are dropped.
uint8_t reverse6(uint8_t v) {
    uint8_t out = 0;
    for (int i = 0; i < 6; i++)
        if (v & (1 << i)) out |= static_cast<uint8_t>(1 << (5 - i));
    return out;
}

}  // namespace

static void mmc3_121_setup(Console& c) {
    // 0xFF marks a PRG register as empty; mmc3_121_prg_override then keeps the MMC3 layout in that
    // slot.
    for (uint8_t& e : mmc3_regs(c).ext2_regs) e = 0xFF;
}
static void mmc3_121_write_low(Console& c, uint16_t a, uint8_t v) {
    if (a >= 0x6000 || a < 0x5000) return default_write_low(c, a, v);
    Mmc3Regs& r = mmc3_regs(c);
    // At $5180-style addresses only value bit 7 is kept, and it later becomes PRG bank bit 5 and
    // CHR bank bit 8. Every other address in $5000-$5FFF picks the read answer instead.
    if ((a & 0xF180) == 0x5180) {
        r.ext_regs[0] = v & 0x80;
    } else {
        // For example, writing 2 to $5100 stores 6.
        r.ext_regs[3] = static_cast<uint8_t>((v & 3) | ((a & 0x100) ? 4 : 0));
    }
    mmc3_update_banks(c);
}
static uint8_t mmc3_121_read_low(Console& c, uint16_t a) {
    static const uint8_t kAnswer[8] = {0x83, 0x83, 0x42, 0x00, 0x00, 0x02, 0x02, 0x03};
    // Every read of $5000-$5FFF returns the kAnswer entry selected by the last answer-select
    // write.
    if (a >= 0x5000 && a < 0x6000) return kAnswer[mmc3_regs(c).ext_regs[3] & 7];
    return mmc3_window_read(c, a);
}
static bool mmc3_121_decode(Console& c, uint16_t& a, uint8_t& v) {
    Mmc3Regs& r = mmc3_regs(c);
    // Runs the action for this value first, so "the last $8001 value" is the one already held in
    // ext_regs[2].
    if ((a & 0xE003) == 0x8003) {
        r.ext_regs[1] = v & 0x3F;
        uint8_t k = m121_action(v & 0x3F);
        if (k == 0)
            for (uint8_t& e : r.ext2_regs) e = 0xFF;
        else if (k <= 3)
            r.ext2_regs[k - 1] = r.ext_regs[2];
        else if (k == 4 && r.ext_regs[2])
            r.ext2_regs[2] = r.ext_regs[2];
        // The function returns true, so the chip also takes the full value, bits 6-7 included, as
        // its bank select.
        a = 0x8000;  // and a bank select with the same value
    } else if ((a & 0xE003) == 0x8001) {
        // Stored bit-reversed for later $8003 actions. For indexes 0x26, 0x28 and 0x2A it is also
        // copied into a PRG register right away, and the chip still receives the write.
        r.ext_regs[2] = reverse6(v & 0x3F);
        if (r.ext_regs[1] == 0x26) r.ext2_regs[2] = r.ext_regs[2];
        if (r.ext_regs[1] == 0x28) r.ext2_regs[1] = r.ext_regs[2];
        if (r.ext_regs[1] == 0x2A) r.ext2_regs[0] = r.ext_regs[2];
    }
    return true;
}
// The value that $5180 bit 7 left (0x80 >> 2 = 0x20) becomes bank bit 5. The fixed bank -1 then
// maps to 0x3F.
static int mmc3_121_prg(Console& c, int b) { return (b & 0x1F) | (mmc3_regs(c).ext_regs[0] >> 2); }
static bool mmc3_121_prg_override(Console& c) {
    const Mmc3Regs& r = mmc3_regs(c);
    // Starts from the chip's layout, then lets each non-empty register override slots 1-3 in
    // order.
    mmc3_map_prg_layout(c);
    for (int i = 0; i < 3; i++)
        if (r.ext2_regs[i] != 0xFF) map_prg_8k(c, i + 1, mmc3_121_prg(c, r.ext2_regs[i]));
    return true;
}
static Mmc3ChrBank mmc3_121_chr(Console& c, int slot, int bank) {
    const Cartridge& cart = *c.cart;
    bank &= 0xFF;
    // Small-PRG images with more than 256 KB of CHR ROM give slots 4-7 the second 256 KB.
    // Otherwise the $5180 bit supplies bank bit 8.
    bool split = cart.prg_size <= 256 * 1024 && !cart.chr_is_ram && cart.chr_size > 256 * 1024;
    if (split)
        bank |= slot >= 4 ? 0x100 : 0;
    else
        bank |= mmc3_regs(c).ext_regs[0] << 1;
    return {bank, false};
}

// ---- Mapper 219 ----

// Below $C000 the board takes every write itself: an index register at
// $8000 / $8002 and data at $8001 that maps PRG and CHR banks directly.
static bool mmc3_219_decode(Console& c, uint16_t& a, uint8_t& v) {
    // Writes at $C000-$FFFF go to the chip unchanged.
    if (a >= 0xC000) return true;
    Mmc3Regs& r = mmc3_regs(c);
    uint8_t* e = r.ext_regs;
    switch (a & 0xE003) {
        case 0x8000:
            // Each index write clears the other index, so at most one of the PRG and CHR paths
            // below is active.
            e[1] = v;
            e[0] = 0;
            break;
        case 0x8002:
            e[0] = v;
            e[1] = 0;
            break;
        case 0x8001:
            if (e[0] >= 0x23 && e[0] <= 0x26) {
                // Value bits 5, 4, 3 and 2 become bank bits 0-3. For example, v = 0x24 gives bank
                // 9, and index 0x23 maps it at slot 3.
                int bank = ((v >> 5) & 1) | ((v >> 3) & 2) | ((v >> 1) & 4) | ((v << 1) & 8);
                map_prg_8k(c, 0x26 - e[0], bank);
            } else if (e[1] >= 0x08 && e[1] <= 0x1E) {
                static const uint8_t kChrIndex[8] = {0x09, 0x0B, 0x0D, 0x0F, 0x11, 0x15, 0x19, 0x1D};
                // An even index only latches value bits 0-3 as bits 4-7 for the next odd-index
                // write.
                if (!(e[1] & 1)) {
                    e[2] = static_cast<uint8_t>(v << 4);
                    break;
                }
                for (int slot = 0; slot < 8; slot++) {
                    if (kChrIndex[slot] != e[1]) continue;
                    int low = (e[1] == 0x0B || e[1] == 0x0F) ? 1 : 0;
                    // For example, with e[2] = 0x30, index 0x0B and v = 0x08, the bank is 4 | 0x30
                    // | 1 = 0x35.
                    map_chr_1k(c, slot, (v >> 1) | e[2] | low);
                }
            }
            break;
        default: break;
    }
    // The chip never sees writes below $C000, so its bank registers and $A000 mirroring stay
    // untouched.
    return false;
}

// ---- Mapper 256 ----

static void mmc3_256_write_low(Console& c, uint16_t a, uint8_t v) {
    if (a >= 0x6000) return default_write_low(c, a, v);
    // Only $4100-$410B are registers, so the default case handles only $410B.
    if (a < 0x4100 || a > 0x410B) return;
    Mmc3Regs& r = mmc3_regs(c);
    bool sub2 = c.cart->submapper == 2;
    switch (a & 0xF) {
        case 0x0: r.ob_outer = v; break;
        // The counter registers are forwarded to the chip and return without a bank update.
        case 0x1: return mmc3_write_register(c, 0xC000, v);
        case 0x2: return mmc3_write_register(c, 0xC001, v);
        case 0x3: return mmc3_write_register(c, 0xE000, v);
        case 0x4: return mmc3_write_register(c, 0xE001, v);
        // Only the PRG and CHR mode bits 6-7 are replaced; the register index in bits 0-5 is kept.
        case 0x5: r.bank_select = static_cast<uint8_t>((r.bank_select & 0x3F) | (v & 0xC0)); break;
        case 0x6: return set_mirroring(c, (v & 1) ? MIRROR_HORIZONTAL : MIRROR_VERTICAL);
        // Submapper 2 swaps R6 and R7 here, as mmc3_256_decode does at $8001.
        case 0x7: r.bank_regs[sub2 ? 7 : 6] = v; break;
        case 0x8: r.bank_regs[sub2 ? 6 : 7] = v; break;
        case 0x9: r.ob_prg_extra = v; break;
        case 0xA: r.ob_prg_base = v; break;
        default: r.ob_prg_mode = v; break;
    }
    mmc3_update_banks(c);
}

// CHR registers in the picture unit's address range ($2012-$201A).
static void mmc3_256_ppu_port_write(Console& c, uint16_t a, uint8_t v) {
    Mmc3Regs& r = mmc3_regs(c);
    switch (a & 0x1F) {
        case 0x12: case 0x13: case 0x14: case 0x15: r.bank_regs[2 + (a & 0x1F) - 0x12] = v; break;
        case 0x16: r.bank_regs[0] = v; break;
        case 0x17: r.bank_regs[1] = v; break;
        case 0x18: r.ob_chr_high = v; break;
        case 0x1A: r.ob_chr_mode = v; break;
        // Other offsets are ignored and cause no bank update.
        default: return;
    }
    mmc3_update_banks(c);
}
VELTO_HOOK(HOOK_PPU_PORT_WRITE, mmc3_256_ppu_port_write);

// Installs the CHR port routine so that the picture-unit writes reach it.
static void mmc3_256_setup(Console& c) { set_ppu_port_write(c, mmc3_256_ppu_port_write); }

static bool mmc3_256_decode(Console& c, uint16_t& a, uint8_t& v) {
    Mmc3Regs& r = mmc3_regs(c);
    // Only submapper 2, at $8001 writes, takes over, and only while bank_select picks R6 or R7.
    if (c.cart->submapper != 2 || (a & 0xE001) != 0x8001 || (r.bank_select & 6) != 6) return true;
    // For example, index 6 stores the value in bank_regs[7].
    r.bank_regs[(r.bank_select & 7) ^ 1] = v;  // R6 and R7 trade places
    mmc3_update_banks(c);
    return false;
}
// Inner / outer split by mode; the fixed banks are masked as two's-complement patterns.
static int mmc3_256_prg(Console& c, int b) {
    static const uint8_t kMask[8] = {0x3F, 0x1F, 0x0F, 0x07, 0x03, 0x01, 0x00, 0xFF};
    const Mmc3Regs& r = mmc3_regs(c);
    int mask = kMask[r.ob_prg_mode & 7];
    // The mode picks the inner mask, ob_prg_base fills the bits above it up to bit 7, and ob_outer
    // bits 4-7 become bits 8-11. For example, with mask 0x1F, base 0x40 and ob_outer 0x20, bank -1
    // gives 0x25F.
    return (b & mask) | (r.ob_prg_base & ~mask & 0xFF) | ((r.ob_outer >> 4) << 8);
}
static bool mmc3_256_prg_override(Console& c) {
    const Mmc3Regs& r = mmc3_regs(c);
    mmc3_map_prg_layout(c);
    // The slot that would show bank -2 shows the extra register instead.
    if (r.ob_prg_mode & 0x40) map_prg_8k(c, (r.bank_select & 0x40) ? 0 : 2, mmc3_256_prg(c, r.ob_prg_extra));
    return true;
}
static Mmc3ChrBank mmc3_256_chr(Console& c, int, int bank) {
    static const uint8_t kMask[8] = {0xFF, 0x7F, 0x3F, 0xFF, 0x1F, 0x0F, 0x07, 0xFF};
    const Mmc3Regs& r = mmc3_regs(c);
    int mask = kMask[r.ob_chr_mode & 7];
    // Mode bits 3-7 fill the bits above the mask, ob_chr_high bits 4-6 become bits 8-10 and
    // ob_outer bits 0-3 become bits 11-14. For example, with mask 0x7F, mode 0x81, bank 0x25, high
    // 0x30 and outer 1, the bank is 0xBA5.
    bank = (bank & mask) | (r.ob_chr_mode & 0xF8 & ~mask) | (((r.ob_chr_high >> 4) & 7) << 8) |
           ((r.ob_outer & 0xF) << 11);
    // Games without CHR ROM fetch their patterns from the program ROM.
    if (c.cart->chr_is_ram) return {bank, false, true};
    return {bank, false};
}

// With no decode entry, the chip sees every $8000-$FFFF write unchanged.
static const Mmc3VariantOps k126Ops{.prg_override = mmc3_126_prg_override,
                                    .prg_adjust = mmc3_126_prg,
                                    .chr_override = mmc3_126_chr_override,
                                    .chr_adjust = mmc3_126_chr,
                                    .write_low = mmc3_126_write_low};
static const Mmc3VariantOps k121Ops{.setup = mmc3_121_setup,
                                    .prg_override = mmc3_121_prg_override,
                                    .prg_adjust = mmc3_121_prg,
                                    .chr_adjust = mmc3_121_chr,
                                    .decode = mmc3_121_decode,
                                    .write_low = mmc3_121_write_low,
                                    .read_low = mmc3_121_read_low};
// Mapper 219 sets up no adjusters, so its banks come only from the direct mapping in
// mmc3_219_decode and from the chip's own layout.
static const Mmc3VariantOps k219Ops{.decode = mmc3_219_decode};
static const Mmc3VariantOps k256Ops{.setup = mmc3_256_setup,
                                    .prg_override = mmc3_256_prg_override,
                                    .prg_adjust = mmc3_256_prg,
                                    .chr_adjust = mmc3_256_chr,
                                    .decode = mmc3_256_decode,
                                    .write_low = mmc3_256_write_low};
VELTO_MMC3_VARIANT(MMC3_VARIANT_126, k126Ops);
VELTO_MMC3_VARIANT(MMC3_VARIANT_121, k121Ops);
VELTO_MMC3_VARIANT(MMC3_VARIANT_219, k219Ops);
VELTO_MMC3_VARIANT(MMC3_VARIANT_256, k256Ops);

void board_init_mmc3_licensed(Console& c) {
    static const Mmc3BoardVariant kBoards[] = {
        {121, MMC3_VARIANT_121}, {126, MMC3_VARIANT_126}, {219, MMC3_VARIANT_219}, {256, MMC3_VARIANT_256}};
    // Picks the variant from the cartridge's mapper number through this table.
    mmc3_setup_by_mapper(c, kBoards, sizeof kBoards / sizeof kBoards[0]);
}
