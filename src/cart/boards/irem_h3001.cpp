// Irem H3001 (mapper 65): three switchable 8 KB PRG banks, eight 1 KB CHR
// banks and a 16-bit CPU-cycle down-counter that stops at 0.
#include "cart/board_inits.h"
#include "cart/boards/irq_board_util.h"

namespace {

// The latch only holds the reload value. It reaches the live counter only through a $9004 write.
struct H3001Regs {
    uint8_t irq_enabled;
    uint8_t reserved;
    uint16_t irq_counter;
    uint16_t irq_latch;
};

H3001Regs& regs(Console& c) { return board_regs<H3001Regs>(c); }

}  // namespace

static void irem_h3001_write_high(Console& c, uint16_t address, uint8_t value) {
    H3001Regs& r = regs(c);
    // Only bits 12-15 and 0-2 are decoded, so each register repeats throughout its 4 KB range.
    const uint16_t a = address & 0xF007;
    if (a >= 0xB000 && a <= 0xB007) {
        map_chr_1k(c, a & 7, value);
        return;
    }
    switch (a) {
        case 0x8000: map_prg_8k(c, 0, value); break;
        case 0xA000: map_prg_8k(c, 1, value); break;
        case 0xC000: map_prg_8k(c, 2, value); break;
        case 0x9001: set_mirroring(c, (value & 0x80) ? MIRROR_HORIZONTAL : MIRROR_VERTICAL); break;
        case 0x9003:
            // Bit 7 is the enable. Writing this register also acknowledges a pending IRQ.
            r.irq_enabled = value >> 7;
            irq_release(c);
            break;
        case 0x9004:
            r.irq_counter = r.irq_latch;
            irq_release(c);
            break;
        // $9005 sets the high byte and $9006 the low byte of the latch. Neither touches the
        // running counter.
        case 0x9005: r.irq_latch = static_cast<uint16_t>((r.irq_latch & 0x00FF) | (value << 8)); break;
        case 0x9006: r.irq_latch = static_cast<uint16_t>((r.irq_latch & 0xFF00) | value); break;
        default: break;
    }
}
VELTO_HOOK(HOOK_WRITE_HIGH, irem_h3001_write_high);

static void irem_h3001_cpu_cycle(Console& c) {
    H3001Regs& r = regs(c);
    // A counter already at 0 stays there and never fires again until a $9004 reload.
    if (!r.irq_enabled || r.irq_counter == 0) return;
    // Reaching 0 also clears the enable, so each enable gives at most one IRQ. With a latch of 3,
    // the third enabled cycle after the reload asserts it.
    if (--r.irq_counter == 0) {
        r.irq_enabled = 0;
        irq_assert(c);
    }
}
VELTO_HOOK(HOOK_CPU_CYCLE, irem_h3001_cpu_cycle);

void board_init_irem_h3001(Console& c) {
    regs(c) = H3001Regs{};
    // Slots 0-2 get these values only until their registers are written. Slot 3 has no register
    // and keeps bank -1.
    map_prg_8k(c, 0, 0);
    map_prg_8k(c, 1, 1);
    map_prg_8k(c, 2, -2);
    map_prg_8k(c, 3, -1);
    set_write_high(c, irem_h3001_write_high);
    set_cpu_cycle(c, irem_h3001_cpu_cycle);
}
