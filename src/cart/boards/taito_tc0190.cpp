// Taito TC0190 (mapper 33) and TC0690 (mapper 48): two switchable 8 KB PRG
// banks, 2 KB + 1 KB CHR banks. The TC0690 adds an MMC3-like scan-line
// counter clocked by filtered A12 rises, and moves the mirroring bit to
// $E000.
#include "cart/board_inits.h"
#include "cart/boards/irq_board_util.h"

namespace {

// irq_latch holds the reload value, irq_reload makes the next filtered rise reload, and a12 keeps
// the filter's state between PPU calls.
struct TaitoRegs {
    uint8_t irq_latch;
    uint8_t irq_counter;
    uint8_t irq_reload;
    uint8_t irq_enabled;
    uint8_t reserved[4];
    A12Filter a12;
};

TaitoRegs& regs(Console& c) { return board_regs<TaitoRegs>(c); }

}  // namespace

static void taito_tc0190_write_high(Console& c, uint16_t address, uint8_t value) {
    TaitoRegs& r = regs(c);
    const bool tc0690 = c.cart->mapper == 48;
    switch (address & 0xE003) {
        case 0x8000:
            // The TC0190 keeps its mirroring in bit 6 of $8000, while the TC0690 takes it from
            // $E000 instead.
            if (!tc0690) set_mirroring(c, (value & 0x40) ? MIRROR_HORIZONTAL : MIRROR_VERTICAL);
            map_prg_8k(c, 0, value & 0x3F);
            return;
        case 0x8001: map_prg_8k(c, 1, value & 0x3F); return;
        case 0x8002: map_chr_2k(c, 0, value); return;
        case 0x8003: map_chr_2k(c, 1, value); return;
        // $A000-$A003 map the four 1 KB banks at slots 4-7.
        case 0xA000: case 0xA001: case 0xA002: case 0xA003: map_chr_1k(c, 4 + (address & 3), value); return;
        default: break;
    }
    if (!tc0690) return;
    switch (address & 0xE003) {
        // The latch is stored complemented, so writing 0xFE loads 1.
        case 0xC000: r.irq_latch = static_cast<uint8_t>(value ^ 0xFF); break;
        case 0xC001:
            // Clearing the counter and flagging a reload makes the next filtered rise load the
            // latch.
            r.irq_counter = 0;
            r.irq_reload = 1;
            break;
        case 0xC002: r.irq_enabled = 1; break;
        case 0xC003:
            r.irq_enabled = 0;
            // Disabling also drops any IRQ that is already pending.
            irq_release(c);
            break;
        case 0xE000: case 0xE001: case 0xE002: case 0xE003:
            set_mirroring(c, (value & 0x40) ? MIRROR_HORIZONTAL : MIRROR_VERTICAL);
            break;
        default: break;
    }
}
VELTO_HOOK(HOOK_WRITE_HIGH, taito_tc0190_write_high);

static void taito_tc0690_ppu_address_seen(Console& c, uint16_t address) {
    TaitoRegs& r = regs(c);
    if (!a12_filter_rise(r.a12, c.m.ppu.ppu_dot_count, address)) return;
    // Reloads when the counter is zero or a reload is flagged, and otherwise counts down. With a
    // latch of 2 the rises give 2, 1, then 0, and the 0 asserts the IRQ if it is enabled.
    if (r.irq_counter != 0 && !r.irq_reload) {
        r.irq_counter--;
    } else {
        r.irq_counter = r.irq_latch;
        r.irq_reload = 0;
    }
    if (r.irq_counter == 0 && r.irq_enabled) irq_assert(c);
}
VELTO_HOOK(HOOK_PPU_ADDRESS_SEEN, taito_tc0690_ppu_address_seen);

void board_init_taito_tc0190(Console& c) {
    regs(c) = TaitoRegs{};
    // Slots 2 and 3 stay on the second-to-last and last 8 KB banks.
    map_prg_8k(c, 2, -2);
    map_prg_8k(c, 3, -1);
    set_write_high(c, taito_tc0190_write_high);
    if (c.cart->mapper == 48) set_ppu_address_seen(c, taito_tc0690_ppu_address_seen);
}
