// Konami VRC7 (mapper 85): three 8 KB PRG banks, eight 1 KB CHR banks, the
// VRC IRQ counter and the VRC7 FM sound chip. The two boards wire the
// second register of each pair to A3 (VRC7b) or A4 (VRC7a); either selects it.
#include "cart/board.h"
#include "cart/board_inits.h"
#include "cart/boards/vrc7_audio.h"
#include "cart/boards/vrc_irq.h"

namespace {

struct Vrc7Regs {
    VrcIrq irq;
    Vrc7Audio audio;
};

}  // namespace

static void vrc7_write_high(Console& c, uint16_t address, uint8_t value) {
    Vrc7Regs& r = board_regs<Vrc7Regs>(c);
    const int second = (address & 0x18) ? 1 : 0;
    const int page = address >> 12;
    switch (page) {
        case 0x8: map_prg_8k(c, second, value & 0x3F); break;
        case 0x9:
            if (!second)
                map_prg_8k(c, 2, value & 0x3F);
            else
                vrc7_write(r.audio, (address & 0x20) ? 1 : 0, value);
            break;
        case 0xE:
            if (second) {
                vrc_irq_write_latch(r.irq, value);
            } else {
                static const uint8_t kMirror[4] = {MIRROR_VERTICAL, MIRROR_HORIZONTAL, MIRROR_SINGLE_A,
                                                   MIRROR_SINGLE_B};
                c.m.cart.prg_ram_enabled = value >> 7;
                if (c.cart->header_mirroring != MIRROR_FOUR_SCREEN) set_mirroring(c, kMirror[value & 3]);
            }
            break;
        case 0xF:
            if (second)
                vrc_irq_acknowledge(c, r.irq);
            else
                vrc_irq_write_control(c, r.irq, value);
            break;
        default: map_chr_1k(c, (page - 0xA) * 2 + second, value); break;  // $A000-$DFFF
    }
}
VELTO_HOOK(HOOK_WRITE_HIGH, vrc7_write_high);

static void vrc7_cpu_cycle(Console& c) { vrc_irq_cycle(c, board_regs<Vrc7Regs>(c).irq); }
VELTO_HOOK(HOOK_CPU_CYCLE, vrc7_cpu_cycle);

static float vrc7_expansion_audio(Console& c) { return vrc7_audio_step(board_regs<Vrc7Regs>(c).audio); }
VELTO_HOOK(HOOK_EXPANSION_AUDIO, vrc7_expansion_audio);

void board_init_vrc7(Console& c) {
    Vrc7Regs& r = board_regs<Vrc7Regs>(c);
    r = Vrc7Regs{};
    vrc_irq_reset(r.irq);
    vrc7_audio_reset(r.audio);
    set_write_high(c, vrc7_write_high);
    set_cpu_cycle(c, vrc7_cpu_cycle);
    set_expansion_audio(c, vrc7_expansion_audio);
    map_prg_8k(c, 3, -1);
}
