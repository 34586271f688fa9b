// Konami VRC6 (mappers 24 and 26; 26 swaps address lines A0 and A1): a
// 16 KB and an 8 KB PRG bank, eight 1 KB CHR banks, the VRC IRQ counter and
// the VRC6 sound chip.
#include "cart/board.h"
#include "cart/board_inits.h"
#include "cart/boards/vrc6_audio.h"
#include "cart/boards/vrc_irq.h"

namespace {

// Only the IRQ counter and the sound state live here; the bank choices are applied straight to the
// board mapping and are not stored.
struct Vrc6Regs {
    VrcIrq irq;
    Vrc6Audio audio;
};

}  // namespace

static void vrc6_write_high(Console& c, uint16_t address, uint8_t value) {
    Vrc6Regs& r = board_regs<Vrc6Regs>(c);
    int reg = address & 3;
    // Mapper 26 swaps bits 0 and 1, so $x001 reaches register 2 and $x002 reaches register 1.
    if (c.cart->mapper == 26) reg = ((reg & 1) << 1) | (reg >> 1);
    const int page = address >> 12;
    switch (page) {
        // The 16 KB bank fills slots 0-1; the 8 KB bank at $C000 fills slot 2, and slot 3 is fixed
        // by init.
        case 0x8: map_prg_16k(c, 0, value & 0x0F); break;
        case 0xC: map_prg_8k(c, 2, value & 0x1F); break;
        case 0xD:
        // Page $D feeds CHR slots 0-3 and page $E feeds slots 4-7, with reg as the slot within
        // each group.
        case 0xE: map_chr_1k(c, (page - 0xD) * 4 + reg, value); break;
        case 0xB:
            // $B003 is the board control register; $B000-$B002 belong to the saw channel.
            if (reg == 3) {
                static const uint8_t kMirror[4] = {MIRROR_VERTICAL, MIRROR_HORIZONTAL, MIRROR_SINGLE_A,
                                                   MIRROR_SINGLE_B};
                // Bit 7 enables PRG RAM and bits 2-3 select the mirroring.
                c.m.cart.prg_ram_enabled = value >> 7;
                if (c.cart->header_mirroring != MIRROR_FOUR_SCREEN) set_mirroring(c, kMirror[(value >> 2) & 3]);
                break;
            }
            // The index packs page and register, so $B001 gives 0xB*4+1 = 45.
            vrc6_write(r.audio, page * 4 + reg, value);
            break;
        case 0x9:
        case 0xA: vrc6_write(r.audio, page * 4 + reg, value); break;
        case 0xF:
            // $F003 writes are ignored.
            if (reg == 0) vrc_irq_write_latch(r.irq, value);
            else if (reg == 1) vrc_irq_write_control(c, r.irq, value);
            else if (reg == 2) vrc_irq_acknowledge(c, r.irq);
            break;
        default: break;
    }
}
VELTO_HOOK(HOOK_WRITE_HIGH, vrc6_write_high);

static void vrc6_cpu_cycle(Console& c) { vrc_irq_cycle(c, board_regs<Vrc6Regs>(c).irq); }
VELTO_HOOK(HOOK_CPU_CYCLE, vrc6_cpu_cycle);

static float vrc6_expansion_audio(Console& c) { return vrc6_audio_step(board_regs<Vrc6Regs>(c).audio); }
VELTO_HOOK(HOOK_EXPANSION_AUDIO, vrc6_expansion_audio);

void board_init_vrc6(Console& c) {
    Vrc6Regs& r = board_regs<Vrc6Regs>(c);
    r = Vrc6Regs{};
    vrc_irq_reset(r.irq);
    vrc6_audio_reset(r.audio);
    set_write_high(c, vrc6_write_high);
    set_cpu_cycle(c, vrc6_cpu_cycle);
    set_expansion_audio(c, vrc6_expansion_audio);
    map_prg_16k(c, 0, 0);
    map_prg_8k(c, 2, -2);
    map_prg_8k(c, 3, -1);
}
