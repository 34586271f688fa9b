// Sunsoft-3 (mapper 67): four 2 KB CHR banks, a 16 KB PRG bank at $8000 and a
// 16-bit CPU-cycle down-counter loaded a byte at a time through one port
// (high byte first).
#include "cart/board_inits.h"
#include "cart/boards/irq_board_util.h"

namespace {

struct Sunsoft3Regs {
    uint8_t irq_toggle;
    uint8_t irq_enabled;
    uint16_t irq_counter;
};

Sunsoft3Regs& regs(Console& c) { return board_regs<Sunsoft3Regs>(c); }

}  // namespace

static void sunsoft3_write_high(Console& c, uint16_t address, uint8_t value) {
    Sunsoft3Regs& r = regs(c);
    switch (address & 0xF800) {
        // A12-A13 pick CHR 2 KB slots 0-3 for writes at $8800, $9800, $A800 and $B800.
        case 0x8800: case 0x9800: case 0xA800: case 0xB800: map_chr_2k(c, (address >> 12) - 8, value); break;
        case 0xC800:
            // The toggle flips on every write, so writes alternate between the high byte and the
            // low byte, starting with the high byte.
            r.irq_toggle ^= 1;
            if (r.irq_toggle)
                r.irq_counter = static_cast<uint16_t>((r.irq_counter & 0x00FF) | (value << 8));
            else
                r.irq_counter = static_cast<uint16_t>((r.irq_counter & 0xFF00) | value);
            break;
        case 0xD800:
            // Writing $D800 resets the toggle, so the next $C800 write is the high byte again.
            // Value bit 4 enables the counter.
            r.irq_toggle = 0;
            r.irq_enabled = (value >> 4) & 1;
            irq_release(c);
            break;
        case 0xE800: set_mirroring_vhab(c, value); break;
        case 0xF800: map_prg_16k(c, 0, value & 0x0F); break;
        default: break;
    }
}
VELTO_HOOK(HOOK_WRITE_HIGH, sunsoft3_write_high);

static void sunsoft3_cpu_cycle(Console& c) {
    Sunsoft3Regs& r = regs(c);
    if (!r.irq_enabled) return;
    // The interrupt fires when the counter passes from 0 to 0xFFFF, which then disables it. A load
    // of 2 fires on the third enabled cycle.
    if (--r.irq_counter == 0xFFFF) {
        r.irq_enabled = 0;
        irq_assert(c);
    }
}
VELTO_HOOK(HOOK_CPU_CYCLE, sunsoft3_cpu_cycle);

void board_init_sunsoft3(Console& c) {
    regs(c) = Sunsoft3Regs{};
    set_write_high(c, sunsoft3_write_high);
    set_cpu_cycle(c, sunsoft3_cpu_cycle);
}
