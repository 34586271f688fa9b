// Boards with VRC-like registers and a counter of emulated scan lines
// (mappers 298 and 529): a prescaler of 341 picture-unit dots that loses 3
// per CPU cycle, and an 8-bit counter it steps.
#include "cart/board_inits.h"
#include "cart/boards/irq_board_util.h"

namespace {

// Mappers 298 and 529 share this record, and some fields are used by only one of them.
struct VrcLikeRegs {
    uint8_t prg0;     // 298 (529: prg)
    uint8_t prg1;
    uint8_t swap;
    uint8_t irq_latch;
    uint8_t irq_counter;
    uint8_t irq_enabled;  // 298
    uint8_t irq_control;  // 529
    uint8_t reserved;
    // Counts picture-unit dots; the enable write sets it to 341 before it is used.
    int16_t prescaler;
    // Mapper 298 keeps 8-bit values here, while 529 keeps 9-bit values.
    uint16_t chr[8];
};

VrcLikeRegs& regs(Console& c) { return board_regs<VrcLikeRegs>(c); }

// Slot 1 always gets the second bank and slot 3 the fixed bank -1; the swap flag decides whether
// the first bank or bank -2 sits in slot 0, with the other in slot 2.
void map_swappable(Console& c, int first, int second, bool swap) {
    map_prg_8k(c, 1, second);
    map_prg_8k(c, 3, -1);
    if (swap) {
        map_prg_8k(c, 2, first);
        map_prg_8k(c, 0, -2);
    } else {
        map_prg_8k(c, 0, first);
        map_prg_8k(c, 2, -2);
    }
}

// Replaces one nibble and keeps the other; for example, reg 0x3A with a high write of 7 becomes
// 0x7A.
void set_nibble(uint16_t& reg, bool high, uint8_t value) {
    if (high)
        reg = static_cast<uint16_t>((reg & 0x0F) | ((value & 0x0F) << 4));
    else
        reg = static_cast<uint16_t>((reg & 0xF0) | (value & 0x0F));
}

void prg_update_298(Console& c) {
    const VrcLikeRegs& r = regs(c);
    map_swappable(c, r.prg0, r.prg1, r.swap != 0);
}

// Here prg0 is a 16 KB bank number, split into two 8 KB halves; prg0 = 3 puts bank 6 in the first
// position and bank 7 in slot 1.
void prg_update_529(Console& c) {
    const VrcLikeRegs& r = regs(c);
    map_swappable(c, 2 * r.prg0, 2 * r.prg0 + 1, r.swap != 0);
}

}  // namespace

// Mapper 298 (TF1201): address lines 2 and 3 double as lines 0 and 1.
static void vrc_like_298_write_high(Console& c, uint16_t address, uint8_t value) {
    VrcLikeRegs& r = regs(c);
    const uint16_t a = static_cast<uint16_t>((address & 0xF003) | ((address & 0x0C) >> 2));
    switch (a & 0xF000) {
        case 0x8000:
            r.prg0 = value;
            prg_update_298(c);
            return;
        case 0xA000:
            r.prg1 = value;
            prg_update_298(c);
            return;
        case 0x9000:
            if (a & 1) {
                // Any nonzero value in the low two bits selects the swapped layout.
                r.swap = value & 3;
                prg_update_298(c);
            } else {
                // Only horizontal and vertical mirroring are available here, and there is no
                // four-screen check.
                set_mirroring(c, (value & 1) ? MIRROR_HORIZONTAL : MIRROR_VERTICAL);
            }
            return;
        case 0xF000:
            switch (a & 3) {
                case 0: r.irq_latch = static_cast<uint8_t>((r.irq_latch & 0xF0) | (value & 0x0F)); break;
                case 2: r.irq_latch = static_cast<uint8_t>((r.irq_latch & 0x0F) | ((value & 0x0F) << 4)); break;
                case 1:
                    irq_release(c);
                    // Enabling reloads the counter and restarts the prescaler; clearing the bit
                    // only stops counting.
                    r.irq_enabled = (value >> 1) & 1;
                    if (r.irq_enabled) {
                        r.irq_counter = r.irq_latch;
                        r.prescaler = 341;
                    }
                    break;
                // $F003 only drops the IRQ line and leaves the enable bit unchanged.
                default: irq_release(c); break;
            }
            return;
        default: {  // $B000-$E003
            // The page and bit 0 pick the slot, and bit 1 picks the nibble; $C002 writes the high
            // nibble of slot 2.
            const int reg = ((a >> 12) - 0x0B) * 2 + (a & 1);
            set_nibble(r.chr[reg], a & 2, value);
            map_chr_1k(c, reg, r.chr[reg]);
            return;
        }
    }
}
VELTO_HOOK(HOOK_WRITE_HIGH, vrc_like_298_write_high);

// Starting from 341, the prescaler drops to 0 or below after 114 cycles and then carries its
// remainder, so a line lasts 113 or 114 cycles.
static void vrc_like_298_cpu_cycle(Console& c) {
    VrcLikeRegs& r = regs(c);
    if (!r.irq_enabled) return;
    r.prescaler -= 3;
    if (r.prescaler > 0) return;
    r.prescaler += 341;
    // The counter does not reload when it wraps; after the first IRQ it runs on from 0, so later
    // IRQs come every 256 lines.
    if (++r.irq_counter == 0) irq_assert(c);
}
VELTO_HOOK(HOOK_CPU_CYCLE, vrc_like_298_cpu_cycle);

void board_init_vrc_like_298(Console& c) {
    regs(c) = VrcLikeRegs{};
    set_write_high(c, vrc_like_298_write_high);
    set_cpu_cycle(c, vrc_like_298_cpu_cycle);
    // Maps PRG with all registers at zero; no CHR is mapped until a CHR write arrives.
    prg_update_298(c);
}

// Mapper 529 (YY0807 / T-230): the register select comes from any of the
// address lines 1, 3 and 5 (bit 1) and 0, 2 and 4 (bit 0); 9-bit CHR banks.
static void vrc_like_529_write_high(Console& c, uint16_t address, uint8_t value) {
    VrcLikeRegs& r = regs(c);
    const uint16_t a =
        static_cast<uint16_t>((address & 0xF000) | ((address & 0x2A) ? 2 : 0) | ((address & 0x15) ? 1 : 0));
    switch (a & 0xF000) {
        case 0x9000:
            if (a & 2) {
                // Swap stores value bit 1 unshifted, so it is either 0 or 2.
                r.swap = value & 2;
                prg_update_529(c);
            } else {
                set_mirroring_vhab(c, value);
            }
            return;
        case 0xA000:
            // Page $A holds the only PRG register; $8000 writes fall to default and are ignored.
            r.prg0 = value & 0x1F;
            prg_update_529(c);
            return;
        case 0xF000:
            switch (a & 3) {
                case 0: r.irq_latch = static_cast<uint8_t>((r.irq_latch & 0xF0) | (value & 0x0F)); break;
                case 1: r.irq_latch = static_cast<uint8_t>((r.irq_latch & 0x0F) | ((value & 0x0F) << 4)); break;
                case 2:
                    irq_release(c);
                    r.irq_control = value & 7;
                    if (r.irq_control & 2) {
                        r.irq_counter = r.irq_latch;
                        r.prescaler = 341;
                    }
                    break;
                default:
                    irq_release(c);
                    // Bit 1 comes from bit 0 of the written value, not from the stored control,
                    // and the counter is not reloaded.
                    r.irq_control = static_cast<uint8_t>((r.irq_control & ~2) | ((value & 1) << 1));
                    break;
            }
            return;
        case 0xB000: case 0xC000: case 0xD000: case 0xE000: {
            // Bit 1 picks the slot of the pair and bit 0 the part: the high write of 0x13 sets
            // bits 4-8 to 0x130.
            const int reg = ((a >> 12) - 0x0B) * 2 + ((a >> 1) & 1);
            uint16_t& v = r.chr[reg];
            if (a & 1)
                v = static_cast<uint16_t>((v & 0x0F) | ((value & 0x1F) << 4));
            else
                v = static_cast<uint16_t>((v & 0x1F0) | (value & 0x0F));
            map_chr_1k(c, reg, v);
            return;
        }
        default: return;
    }
}
VELTO_HOOK(HOOK_WRITE_HIGH, vrc_like_529_write_high);

static void vrc_like_529_cpu_cycle(Console& c) {
    VrcLikeRegs& r = regs(c);
    if (!(r.irq_control & 2)) return;
    // With bit 2 set, every CPU cycle clocks the counter and the prescaler is skipped.
    if (!(r.irq_control & 4)) {
        r.prescaler -= 3;
        if (r.prescaler > 0) return;
        r.prescaler += 341;
    }
    // The time to the IRQ is 256 minus the latch in clocks; latch 0xFC counts FD, FE, FF and then
    // fires on the fourth clock.
    if (r.irq_counter == 0xFF) {
        r.irq_counter = r.irq_latch;
        irq_assert(c);
    } else {
        r.irq_counter++;
    }
}
VELTO_HOOK(HOOK_CPU_CYCLE, vrc_like_529_cpu_cycle);

void board_init_vrc_like_529(Console& c) {
    regs(c) = VrcLikeRegs{};
    set_write_high(c, vrc_like_529_write_high);
    set_cpu_cycle(c, vrc_like_529_cpu_cycle);
    // PRG is set up as for mapper 298, with the first 16 KB bank mapped and CHR left untouched.
    prg_update_529(c);
}
