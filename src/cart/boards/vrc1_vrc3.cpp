// Konami VRC1 (mappers 75 and 151): three switchable 8 KB PRG banks and two
// 4 KB CHR banks whose fifth bit sits in the mirroring register.
// Konami VRC3 (mapper 73): one 16 KB PRG bank and a 16-bit IRQ counter
// (or 8-bit, keeping the high byte) clocked every CPU cycle.
#include "cart/board.h"
#include "cart/board_inits.h"

namespace {

// CHR bank numbers are kept as 5-bit values: bits 0-3 come from $E000/$F000 and bit 4 from the
// $9000 register, so both parts are stored and either can be rewritten without losing the other.
struct Vrc1Regs {
    uint8_t chr0;
    uint8_t chr1;
};

// The 16-bit latch is filled one nibble per write, and in 16-bit mode the whole counter reloads
// from it.
struct Vrc3Regs {
    uint16_t irq_latch;
    uint16_t irq_counter;
    uint8_t irq_control;  // bit 0 enable after acknowledge, bit 1 enable, bit 2 8-bit mode
};

}  // namespace

static void vrc1_write_high(Console& c, uint16_t address, uint8_t value) {
    Vrc1Regs& r = board_regs<Vrc1Regs>(c);
    // Only the top address nibble picks the register, so every address in a 4 KB page reaches the
    // same one; pages $B and $D fall to default and return without remapping CHR.
    switch (address >> 12) {
        case 0x8: map_prg_8k(c, 0, value & 0x0F); break;
        case 0xA: map_prg_8k(c, 1, value & 0x0F); break;
        case 0xC: map_prg_8k(c, 2, value & 0x0F); break;
        case 0x9:
            // With a four-screen header the mirroring bit is ignored, but the CHR high bits below
            // are still taken from the same write.
            if (c.cart->header_mirroring != MIRROR_FOUR_SCREEN)
                set_mirroring(c, (value & 1) ? MIRROR_HORIZONTAL : MIRROR_VERTICAL);
            // Bit 1 of the value moves to bit 4 of chr0 and bit 2 to bit 4 of chr1; for example,
            // value 6 with low nibbles 3 and 5 gives chr0 0x13 and chr1 0x15.
            r.chr0 = static_cast<uint8_t>((r.chr0 & 0x0F) | ((value & 2) << 3));
            r.chr1 = static_cast<uint8_t>((r.chr1 & 0x0F) | ((value & 4) << 2));
            break;
        case 0xE: r.chr0 = static_cast<uint8_t>((r.chr0 & 0x10) | (value & 0x0F)); break;
        case 0xF: r.chr1 = static_cast<uint8_t>((r.chr1 & 0x10) | (value & 0x0F)); break;
        default: return;
    }
    // Both CHR slots are remapped after any $9000, $E000 or $F000 write, because a $9000 write can
    // change both banks at once.
    map_chr_4k(c, 0, r.chr0);
    map_chr_4k(c, 1, r.chr1);
}
VELTO_HOOK(HOOK_WRITE_HIGH, vrc1_write_high);

void board_init_vrc1(Console& c) {
    board_regs<Vrc1Regs>(c) = Vrc1Regs{};
    set_write_high(c, vrc1_write_high);
    map_prg_8k(c, 0, 0);
    map_prg_8k(c, 1, 0);
    map_prg_8k(c, 2, 0);
    // Writes reach only slots 0-2, so slot 3 keeps bank -1 for as long as the board runs.
    map_prg_8k(c, 3, -1);
    map_chr_4k(c, 0, 0);
    map_chr_4k(c, 1, 0);
}

static void vrc3_write_high(Console& c, uint16_t address, uint8_t value) {
    Vrc3Regs& r = board_regs<Vrc3Regs>(c);
    const int page = address >> 12;
    // Pages $8-$B each set one nibble of the latch, low to high; a write of 5 at $A000 gives a
    // shift of 8 and puts 5 in latch bits 8-11.
    if (page < 0xC) {
        int shift = (page - 8) * 4;
        r.irq_latch = static_cast<uint16_t>((r.irq_latch & ~(0xF << shift)) | ((value & 0xF) << shift));
    } else if (page == 0xC) {
        // Every control write first drops the pending IRQ line.
        cart_irq(c, false);
        r.irq_control = value;
        // Setting bit 1 starts counting and reloads all 16 counter bits, even in 8-bit mode.
        if (value & 2) r.irq_counter = r.irq_latch;
    } else if (page == 0xD) {
        cart_irq(c, false);
        // Acknowledge copies bit 0 into bit 1, so counting resumes only if bit 0 was set; the
        // counter itself is not reloaded.
        r.irq_control = static_cast<uint8_t>((r.irq_control & ~2u) | ((r.irq_control & 1u) << 1));
    } else if (page == 0xF) {
        // Only three bits select the 16 KB bank; writes to page $E are ignored.
        map_prg_16k(c, 0, value & 7);
    }
}
VELTO_HOOK(HOOK_WRITE_HIGH, vrc3_write_high);

static void vrc3_cpu_cycle(Console& c) {
    Vrc3Regs& r = board_regs<Vrc3Regs>(c);
    if (!(r.irq_control & 2)) return;
    // In 8-bit mode only the low byte counts and reloads, and the high byte is left as it was; for
    // example, counter 0x12FF with latch 0x34F0 becomes 0x12F0.
    if (r.irq_control & 4) {
        uint8_t low = static_cast<uint8_t>(r.irq_counter);
        if (low == 0xFF) {
            r.irq_counter = static_cast<uint16_t>((r.irq_counter & 0xFF00) | (r.irq_latch & 0xFF));
            cart_irq(c, true);
        } else {
            r.irq_counter++;
        }
    } else if (r.irq_counter == 0xFFFF) {
        r.irq_counter = r.irq_latch;
        cart_irq(c, true);
    } else {
        r.irq_counter++;
    }
}
VELTO_HOOK(HOOK_CPU_CYCLE, vrc3_cpu_cycle);

void board_init_vrc3(Console& c) {
    board_regs<Vrc3Regs>(c) = Vrc3Regs{};
    set_write_high(c, vrc3_write_high);
    set_cpu_cycle(c, vrc3_cpu_cycle);
    map_prg_16k(c, 0, 0);
    map_prg_16k(c, 1, -1);
}
