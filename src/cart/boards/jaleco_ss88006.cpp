// Jaleco SS88006 (mapper 18): PRG and CHR bank numbers written a nibble at a
// time, and a 16-bit CPU-cycle counter that can be cut down to its low 12,
// 8 or 4 bits (the upper bits then stay as they are).
#include "cart/board_inits.h"
#include "cart/boards/irq_board_util.h"

namespace {

// Bank numbers are assembled a nibble at a time in prg and chr, and update() maps them all again
// after each such write.
struct Ss88006Regs {
    uint8_t prg[3];
    uint8_t chr[8];
    uint8_t irq_control;
    uint16_t irq_latch;
    uint16_t irq_counter;
};

Ss88006Regs& regs(Console& c) { return board_regs<Ss88006Regs>(c); }

// An odd address writes the high nibble and an even one the low nibble. With reg 0x12, writing 5
// at an odd address gives 0x52.
void set_nibble(uint8_t& reg, uint16_t address, uint8_t value) {
    if (address & 1)
        reg = static_cast<uint8_t>((reg & 0x0F) | ((value & 0x0F) << 4));
    else
        reg = static_cast<uint8_t>((reg & 0xF0) | (value & 0x0F));
}

void update(Console& c) {
    const Ss88006Regs& r = regs(c);
    // PRG numbers are cut to six bits when mapped; CHR numbers go through whole.
    for (int i = 0; i < 3; i++) map_prg_8k(c, i, r.prg[i] & 0x3F);
    for (int i = 0; i < 8; i++) map_chr_1k(c, i, r.chr[i]);
}

}  // namespace

static void ss88006_write_high(Console& c, uint16_t address, uint8_t value) {
    Ss88006Regs& r = regs(c);
    // Only bits 12-15 and 0-1 are decoded, so each group of four registers repeats through its 4
    // KB range.
    const uint16_t a = address & 0xF003;
    if (a < 0xE000) {
        if (a <= 0x8003) {
            // Address bit 1 picks the register: $8000/$8001 fill prg[0] and $8002/$8003 fill
            // prg[1].
            set_nibble(r.prg[(a >> 1) & 1], a, value);
        } else if (a <= 0x9001) {
            set_nibble(r.prg[2], a, value);
        } else if (a >= 0xA000) {
            // Each 4 KB range from $A000 to $D000 holds two CHR registers. For $D003 the index is
            // (0xD - 0xA) * 2 + 1 = 7, and the odd address makes it the high nibble.
            set_nibble(r.chr[((a >> 12) - 0x0A) * 2 + ((a & 3) >> 1)], a, value);
        } else {
            return;  // $9002, $9003
        }
        update(c);
        return;
    }
    switch (a) {
        case 0xE000: case 0xE001: case 0xE002: case 0xE003: {
            // $E000-$E003 fill the latch from the low nibble up. $E002 gives shift 8, which writes
            // bits 8-11.
            int shift = 4 * (a & 3);
            r.irq_latch = static_cast<uint16_t>((r.irq_latch & ~(0x0F << shift)) | ((value & 0x0F) << shift));
            break;
        }
        case 0xF000:
            irq_release(c);
            // Reloading the whole counter from the latch is the only way the bits above the active
            // width change.
            r.irq_counter = r.irq_latch;
            break;
        case 0xF001:
            irq_release(c);
            // Bit 0 enables counting; bits 1, 2 and 3 narrow the counter, and the cycle code
            // checks them from bit 3 down.
            r.irq_control = value;
            break;
        case 0xF002: {
            // This decode puts horizontal first, the reverse of the FME-7 and of
            // set_mirroring_vhab.
            static const uint8_t kCodes[4] = {MIRROR_HORIZONTAL, MIRROR_VERTICAL, MIRROR_SINGLE_A, MIRROR_SINGLE_B};
            set_mirroring(c, kCodes[value & 3]);
            break;
        }
        default: break;
    }
}
VELTO_HOOK(HOOK_WRITE_HIGH, ss88006_write_high);

static void ss88006_cpu_cycle(Console& c) {
    Ss88006Regs& r = regs(c);
    const uint8_t k = r.irq_control;
    if (!(k & 1)) return;
    // Bit 3 wins over bit 2 and bit 2 over bit 1, so the widths are 4, 8, 12 or 16 bits.
    const uint16_t mask = (k & 8) ? 0x000F : (k & 4) ? 0x00FF : (k & 2) ? 0x0FFF : 0xFFFF;
    // Only the masked low bits count down and wrap. With an 8-bit width, 0x1201 becomes 0x1200 and
    // asserts, and the next cycle gives 0x12FF, not 0x11FF.
    const uint16_t low = static_cast<uint16_t>((r.irq_counter - 1) & mask);
    r.irq_counter = static_cast<uint16_t>((r.irq_counter & ~mask) | low);
    if (low == 0) irq_assert(c);
}
VELTO_HOOK(HOOK_CPU_CYCLE, ss88006_cpu_cycle);

void board_init_jaleco_ss88006(Console& c) {
    Ss88006Regs& r = regs(c);
    r = Ss88006Regs{};
    // Only the first three PRG slots have registers here; the CHR registers all start at 0.
    r.prg[0] = 0;
    r.prg[1] = 1;
    r.prg[2] = 2;
    set_write_high(c, ss88006_write_high);
    set_cpu_cycle(c, ss88006_cpu_cycle);
    update(c);
}
