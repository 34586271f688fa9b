// Sachen 8259A-D and 74LS374N chips (mappers 135/141, 138, 139, 137, 150,
// 243): a register file at $4100/$4101 (A AND C101): $4100 selects one of
// eight registers, $4101 writes it. The select register reads back inverted.
// The chips differ only in how the registers form the banks.
#include "cart/board_inits.h"
#include "cart/boards/board_helpers.h"

namespace {

// The order of the enumerators matters: sachen_update sends every value up to SACHEN_8259D down
// the 8259 path with a single <= test, and the two 74LS374N values down their own formulas.
enum SachenVariant : uint8_t {
    SACHEN_8259A = 0,  // 135, 141
    SACHEN_8259B = 1,  // 138
    SACHEN_8259C = 2,  // 139
    SACHEN_8259D = 3,  // 137
    SACHEN_74LS374N = 4,   // 150
    SACHEN_74LS374NA = 5,  // 243
};

// This record is shared by the write hook, the read hook and sachen_update. Only a write to $4100
// changes select, which holds 0-7, and only a write to $4101 changes regs[select].
struct SachenRegs {
    uint8_t variant;
    uint8_t select;
    uint8_t regs[8];
};

void sachen_8259_chr(Console& c, const SachenRegs& r) {
    if (c.cart->chr_is_ram) return;
    for (int i = 0; i < 4; i++) {
        // When bit 0 of register 7 is set, all four slots take register 0's bank. Otherwise slot i
        // takes register i. Either way only the low three bits are used.
        int bank = ((r.regs[7] & 1) ? r.regs[0] : r.regs[i]) & 7;
        if (r.variant == SACHEN_8259D) {
            // On the 8259D, reg 4 and reg 6 add high bits to the 1 KB banks of slots 1-3. For
            // example, with regs[4] = 2 and a base of 5, slot 2 gets 5 + (2 << 3) = 21.
            if (i == 1) bank += (r.regs[4] & 1) << 4;
            if (i == 2) bank += (r.regs[4] & 2) << 3;
            if (i == 3) bank += (((r.regs[4] >> 2) & 1) << 4) | ((r.regs[6] & 1) << 3);
            map_chr_1k(c, i, bank);
            continue;
        }
        // The other chips place reg 4's low three bits as bank bits 3-5. 8259A then doubles the
        // bank and adds i & 1: bank 3 in slot 1 gives 2 KB bank 7. 8259B uses the bank as it is.
        // 8259C multiplies by four and adds i & 3.
        bank |= (r.regs[4] & 7) << 3;
        if (r.variant == SACHEN_8259A) map_chr_2k(c, i, (bank << 1) | (i & 1));
        else if (r.variant == SACHEN_8259B) map_chr_2k(c, i, bank);
        else map_chr_2k(c, i, (bank << 2) | (i & 3));
    }
    // After the four 1 KB slots are set, the 8259D maps CHR 4 KB slot 1 to bank -1.
    if (r.variant == SACHEN_8259D) map_chr_4k(c, 1, -1);
}

void sachen_update(Console& c) {
    const auto& r = board_regs<SachenRegs>(c);
    map_prg_32k(c, r.regs[5] & 7);
    // Bits 1-2 of register 7 pick the mirroring mode. The two chip families assign the four values
    // differently.
    const int m = (r.regs[7] >> 1) & 3;
    if (r.variant <= SACHEN_8259D) {
        sachen_8259_chr(c, r);
        // Simple mode (register 7 bit 0) forces vertical mirroring whatever m holds.
        if (r.regs[7] & 1) {
            set_mirroring(c, MIRROR_VERTICAL);
            return;
        }
        switch (m) {
            case 0: set_mirroring(c, MIRROR_VERTICAL); break;
            case 1: set_mirroring(c, MIRROR_HORIZONTAL); break;
            case 2: set_three_and_one(c); break;
            default: set_mirroring(c, MIRROR_SINGLE_A); break;
        }
        return;
    }
    if (r.variant == SACHEN_74LS374N) {
        // Register 2 bit 0 becomes bank bit 3, register 4 bit 0 becomes bit 2, and register 6 bits
        // 0-1 become the low bits. With reg2 = 1, reg4 = 0 and reg6 = 2 the 8 KB bank is 10.
        map_chr_8k(c, ((r.regs[2] & 1) << 3) | ((r.regs[4] & 1) << 2) | (r.regs[6] & 3));
        switch (m) {
            case 0: set_three_and_one(c); break;
            case 1: set_mirroring(c, MIRROR_HORIZONTAL); break;
            case 2: set_mirroring(c, MIRROR_VERTICAL); break;
            default: set_mirroring(c, MIRROR_SINGLE_B); break;
        }
    } else {
        // This variant reverses the order of the bits. The same registers (reg2 = 1, reg4 = 0,
        // reg6 = 2) give bank 1 | 8 = 9.
        map_chr_8k(c, (r.regs[2] & 1) | ((r.regs[4] & 1) << 1) | ((r.regs[6] & 3) << 2));
        switch (m) {
            case 0: set_mirroring(c, MIRROR_HORIZONTAL); break;
            case 1: set_mirroring(c, MIRROR_VERTICAL); break;
            case 2: set_three_and_one(c); break;
            default: set_mirroring(c, MIRROR_SINGLE_B); break;
        }
    }
}

}  // namespace

static void sachen_write_low(Console& c, uint16_t address, uint8_t value) {
    // Addresses from $6000 up go to the default handler, so only $4020-$5FFF is decoded here.
    if (address >= 0x6000) {
        default_write_low(c, address, value);
        return;
    }
    auto& r = board_regs<SachenRegs>(c);
    // The mask keeps A15, A14, A8 and A0, so mirrors such as $5101 or $4F01 also reach the
    // registers.
    if ((address & 0xC101) == 0x4100) {
        // Writing the select register changes no banks. Only a data write (the branch below)
        // rebuilds them, from all eight registers.
        r.select = value & 7;
    } else if ((address & 0xC101) == 0x4101) {
        r.regs[r.select] = value;
        sachen_update(c);
    }
}
VELTO_HOOK(HOOK_WRITE_LOW, sachen_write_low);

static uint8_t sachen_read_low(Console& c, uint16_t address) {
    if (address >= 0x6000) return window_byte(c, address);
    // Any address below $6000 with A8 set reads the inverted select value in bits 0-5, with bits
    // 6-7 taken from open bus. A select of 5 reads as 0x3A in the low bits.
    if (address & 0x100)
        return static_cast<uint8_t>((~board_regs<SachenRegs>(c).select & 0x3F) | (c.m.open_bus & 0xC0));
    return c.m.open_bus;
}
VELTO_HOOK(HOOK_READ_LOW, sachen_read_low);

void board_init_sachen_8259(Console& c) {
    auto& r = board_regs<SachenRegs>(c);
    switch (c.cart->mapper) {
        case 138: r.variant = SACHEN_8259B; break;
        case 139: r.variant = SACHEN_8259C; break;
        case 137: r.variant = SACHEN_8259D; break;
        case 150: r.variant = SACHEN_74LS374N; break;
        case 243: r.variant = SACHEN_74LS374NA; break;
        // Mappers 135, 141 and any other number fall through to the 8259A.
        default: r.variant = SACHEN_8259A; break;
    }
    set_write_low(c, sachen_write_low);
    set_read_low(c, sachen_read_low);
    // The banks are mapped from the register contents before any write arrives.
    sachen_update(c);
}
