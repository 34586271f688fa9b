// TXC chips (mappers 132, 173, 136, 172, 36): a small accumulator at
// $4100-$4103 that the game loads, inverts or counts and reads back as a
// protection check; a write to $8000-$FFFF latches the accumulator as the
// bank output. Mapper 172's board has the data lines 0-5 wired in reverse.
#include "cart/board_inits.h"
#include "cart/boards/board_helpers.h"

namespace {

enum TxcVariant : uint8_t {
    TXC_22211A = 0,  // 132
    TXC_22211B = 1,  // 173
    TXC_22211C = 2,  // 136
    TXC_172 = 3,     // 172: 136 with reversed data bits
    TXC_01_22000 = 4,  // 36
};

// reg is staged at $4102 and acc is loaded from it at $4100 and read back. invert and increase
// choose how $4100 changes acc. output is acc as latched by a $8000-$FFFF write. reg_bit3 matters
// only for the 132/173 read-back.
struct TxcRegs {
    uint8_t variant;
    uint8_t reg;
    uint8_t acc;
    uint8_t invert;
    uint8_t increase;
    uint8_t reg_bit3;
    uint8_t output;
};

// Bit 0 <-> 5, 1 <-> 4, 2 <-> 3; bits 6-7 pass unchanged.
uint8_t reverse6(uint8_t v) {
    // For example 0x01 becomes 0x20 and 0xC3 becomes 0xF0.
    uint8_t r = v & 0xC0;
    for (int i = 0; i < 6; i++)
        if (v & (1 << i)) r |= static_cast<uint8_t>(1 << (5 - i));
    return r;
}

void txc_banks(Console& c) {
    const auto& r = board_regs<TxcRegs>(c);
    switch (r.variant) {
        case TXC_22211A:
            map_prg_32k(c, (r.output >> 2) & 1);
            map_chr_8k(c, r.output & 3);
            break;
        case TXC_22211B:
            map_prg_32k(c, 0);
            // On 173, CHR bit 1 is the inverse of the invert flag rather than an output bit.
            map_chr_8k(c, (r.output & 1) | ((r.invert ^ 1) << 1));
            break;
        case TXC_22211C:
            map_prg_32k(c, (r.output >> 4) & 1);
            map_chr_8k(c, r.output & 7);
            break;
        case TXC_172:
            map_prg_32k(c, 0);
            map_chr_8k(c, r.output & 3);
            break;
        // Mapper 36 uses its whole latched output as the 32 KB PRG bank.
        default: map_prg_32k(c, r.output); break;
    }
}

void txc_register(Console& c, TxcRegs& r, int index, uint8_t v) {
    // 132 and 173 keep a 3-bit accumulator and 136 and 172 a 6-bit one; mapper 36 uses the value's
    // high nibble, shifted down.
    const bool small = r.variant <= TXC_22211B;
    const bool wide = r.variant == TXC_22211C || r.variant == TXC_172;
    if (wide) v &= 0x3F;
    if (r.variant == TXC_01_22000) v >>= 4;
    switch (index) {
        // On 132 with invert set and reg 5, acc becomes ~5 & 7 = 2. On 136, increase wraps only
        // the low nibble, so 0x3F becomes 0x30.
        case 0:
            if (small)
                r.acc = (r.increase ? r.acc + 1 : r.invert ? ~r.reg : r.reg) & 7;
            else if (wide)
                r.acc = r.increase ? (r.acc & 0x30) | ((r.acc + 1) & 0x0F) : r.invert ? r.reg ^ 0x0F : r.reg;
            else
                r.acc = (r.increase ? r.acc + 1 : r.invert ? ~r.reg : r.reg) & 3;
            break;
        case 1:
            r.invert = v & 1;
            // The 173's CHR bank depends on invert, so the banks are remapped at once.
            if (small) txc_banks(c);
            break;
        case 2:
            if (small) {
                r.reg = v & 7;
                r.reg_bit3 = (v >> 3) & 1;
            } else {
                // Mapper 36 keeps two bits, which after the shift are value bits 4-5.
                r.reg = wide ? v : v & 3;
            }
            break;
        default: r.increase = v & 1; break;
    }
}

}  // namespace

static void txc_write_low(Console& c, uint16_t address, uint8_t value) {
    if (address >= 0x6000) {
        default_write_low(c, address, value);
        return;
    }
    auto& r = board_regs<TxcRegs>(c);
    if (r.variant == TXC_172) value = reverse6(value);
    // This matches $4100-$41FF and its mirrors (A13-A15 = 010 with A8 set); the low two address
    // bits pick the register.
    if ((address & 0xE100) == 0x4100) txc_register(c, r, address & 3, value);
    // Mapper 36 also sets CHR directly from writes with A9 set.
    if (r.variant == TXC_01_22000 && (address & 0xE200) == 0x4200) map_chr_8k(c, value & 0x0F);
}
VELTO_HOOK(HOOK_WRITE_LOW, txc_write_low);

// Any address and any value latch acc.
static void txc_write_high(Console& c, uint16_t, uint8_t) {
    auto& r = board_regs<TxcRegs>(c);
    r.output = r.acc;
    if (r.variant == TXC_172) set_mirroring(c, r.invert ? MIRROR_VERTICAL : MIRROR_HORIZONTAL);
    txc_banks(c);
}
VELTO_HOOK(HOOK_WRITE_HIGH, txc_write_high);

static uint8_t txc_read_low(Console& c, uint16_t address) {
    if (address >= 0x6000) return window_byte(c, address);
    if ((address & 0xE100) != 0x4100) return c.m.open_bus;
    const auto& r = board_regs<TxcRegs>(c);
    const uint8_t ob = c.m.open_bus;
    switch (r.variant) {
        case TXC_22211A:
        case TXC_22211B:
            // Bits 0-2 are acc, bit 3 is reg_bit3 xor invert, and the high nibble is open bus.
            return static_cast<uint8_t>(((r.reg_bit3 ^ r.invert) << 3) | r.acc | (ob & 0xF0));
        case TXC_22211C:
        case TXC_172: {
            // Invert toggles bits 4-5 on read, e.g. acc 0x05 reads 0x35.
            uint8_t v = r.invert ? r.acc ^ 0x30 : r.acc;
            if (r.variant == TXC_172) v = reverse6(v) & 0x3F;
            return static_cast<uint8_t>(v | (ob & 0xC0));
        }
        // acc shows in bits 4-5, e.g. acc 2 reads 0x20 plus the open-bus bits.
        default: return static_cast<uint8_t>((r.acc << 4) | (ob & 0xCF));
    }
}
VELTO_HOOK(HOOK_READ_LOW, txc_read_low);

void board_init_txc(Console& c) {
    auto& r = board_regs<TxcRegs>(c);
    switch (c.cart->mapper) {
        case 173: r.variant = TXC_22211B; break;
        case 136: r.variant = TXC_22211C; break;
        case 172: r.variant = TXC_172; break;
        case 36: r.variant = TXC_01_22000; break;
        // Mapper 132 and any unlisted number fall back to 22211A.
        default: r.variant = TXC_22211A; break;
    }
    set_write_low(c, txc_write_low);
    set_write_high(c, txc_write_high);
    set_read_low(c, txc_read_low);
    txc_banks(c);
}
