// Sunsoft FME-7 (mapper 69): eight 1 KB CHR banks, three 8 KB PRG banks,
// a $6000 window onto ROM or RAM, a 16-bit down-counter IRQ and, on the
// 5B version, the Sunsoft 5B sound chip at $C000-$FFFF.
#include "cart/board.h"
#include "cart/board_inits.h"
#include "cart/boards/sunsoft5b_audio.h"

namespace {

struct Fme7Regs {
    uint8_t command;
    uint8_t irq_control;   // bit 0 IRQ enable, bit 7 counter enable
    uint16_t irq_counter;
    Sunsoft5bAudio audio;
};

}  // namespace

// Address bits pick the port. $8000-$9FFF latches a register number, $A000-$BFFF writes the
// latched register, and $C000-$FFFF goes to the audio chip, so software writes $8000 first and
// then $A000.
static void fme7_write_high(Console& c, uint16_t address, uint8_t value) {
    Fme7Regs& r = board_regs<Fme7Regs>(c);
    if (address >= 0xC000) {
        fme7_audio_write(r.audio, address, value);
        return;
    }
    if (address < 0xA000) {
        // Only the low nibble is kept, so registers 0-15 cover every case in the switch below.
        r.command = value & 0x0F;
        return;
    }
    switch (r.command) {
        case 8:
            // Bit 6 puts PRG RAM in the $6000 window, and bit 7 then turns it on and makes it
            // writable together. With bit 6 clear, the low six bits choose a ROM bank for the
            // window instead.
            if (value & 0x40) {
                map_prg_ram_8k(c, 0);
                c.m.cart.prg_ram_enabled = value >> 7;
                c.m.cart.prg_ram_writable = value >> 7;
            } else {
                map_rom_window(c, value & 0x3F);
            }
            break;
        case 9:
        case 10:
        // Commands 9, 10 and 11 map PRG slots 0, 1 and 2. Slot 3 is never reached from here, so it
        // keeps the bank set at init.
        case 11: map_prg_8k(c, r.command - 9, value & 0x3F); break;
        case 12: {
            static const uint8_t kMirror[4] = {MIRROR_VERTICAL, MIRROR_HORIZONTAL, MIRROR_SINGLE_A, MIRROR_SINGLE_B};
            set_mirroring(c, kMirror[value & 3]);
            break;
        }
        case 13:
            r.irq_control = value;
            // Any write to the control register also drops a pending IRQ.
            cart_irq(c, false);
            break;
        case 14: r.irq_counter = static_cast<uint16_t>((r.irq_counter & 0xFF00) | value); break;
        case 15: r.irq_counter = static_cast<uint16_t>((r.irq_counter & 0x00FF) | (value << 8)); break;
        // Commands 0-7 are the CHR registers, one per 1 KB slot.
        default: map_chr_1k(c, r.command, value); break;
    }
}
VELTO_HOOK(HOOK_WRITE_HIGH, fme7_write_high);

static void fme7_cpu_cycle(Console& c) {
    Fme7Regs& r = board_regs<Fme7Regs>(c);
    // Bit 7 gates the counting itself; bit 0 only gates the IRQ, so with bit 0 clear the counter
    // still runs and wraps silently.
    if (!(r.irq_control & 0x80)) return;
    // The compare uses the value before the decrement, so the IRQ fires on the cycle that takes
    // the counter from 0 to FFFF. Starting at 2, the cycles give 1, 0 and FFFF, and the third one
    // asserts.
    if (r.irq_counter-- == 0 && (r.irq_control & 1)) cart_irq(c, true);
}
VELTO_HOOK(HOOK_CPU_CYCLE, fme7_cpu_cycle);

static float fme7_expansion_audio(Console& c) { return sunsoft5b_audio_step(board_regs<Fme7Regs>(c).audio); }
VELTO_HOOK(HOOK_EXPANSION_AUDIO, fme7_expansion_audio);

void board_init_fme7(Console& c) {
    Fme7Regs& r = board_regs<Fme7Regs>(c);
    // Zeroing the registers leaves command 0 selected and both counter enables off.
    r = Fme7Regs{};
    sunsoft5b_audio_reset(r.audio);
    set_write_high(c, fme7_write_high);
    set_cpu_cycle(c, fme7_cpu_cycle);
    set_expansion_audio(c, fme7_expansion_audio);
    // Slot 3 gets bank -1 here, and no register write moves it afterwards.
    map_prg_8k(c, 3, -1);
}
