// Tengen RAMBO-1 (mappers 64, 158): an MMC3-like bank select with three
// switchable PRG banks and an optional 1 KB mode for the 2 KB CHR banks,
// and a counter clocked either by filtered A12 rises or every fourth CPU
// cycle. Mapper 158 (TLSROM-style) takes each nametable page from bit 7 of
// the CHR bank in the matching slot.
#include "cart/board_inits.h"
#include "cart/boards/irq_board_util.h"

namespace {

struct Rambo1Regs {
    uint8_t bank_select;
    uint8_t regs[16];
    uint8_t irq_latch;
    uint8_t irq_counter;
    uint8_t irq_reload;
    uint8_t irq_cycle_mode;
    uint8_t irq_enabled;
    uint8_t prescaler;
    uint8_t reserved;
    A12Filter a12;
};

Rambo1Regs& regs(Console& c) { return board_regs<Rambo1Regs>(c); }

void bank_update(Console& c) {
    const Rambo1Regs& r = regs(c);
    const uint8_t* R = r.regs;
    if (r.bank_select & 0x40) {
        map_prg_8k(c, 0, R[15]);
        map_prg_8k(c, 1, R[6]);
        map_prg_8k(c, 2, R[7]);
    } else {
        map_prg_8k(c, 0, R[6]);
        map_prg_8k(c, 1, R[7]);
        map_prg_8k(c, 2, R[15]);
    }
    map_prg_8k(c, 3, -1);

    int chr[8];
    const int base = (r.bank_select & 0x80) ? 4 : 0;
    if (r.bank_select & 0x20) {
        chr[base + 0] = R[0];
        chr[base + 1] = R[8];
        chr[base + 2] = R[1];
        chr[base + 3] = R[9];
    } else {
        chr[base + 0] = R[0] & 0xFE;
        chr[base + 1] = (R[0] & 0xFE) + 1;
        chr[base + 2] = R[1] & 0xFE;
        chr[base + 3] = (R[1] & 0xFE) + 1;
    }
    for (int i = 0; i < 4; i++) chr[(base ^ 4) + i] = R[2 + i];
    for (int i = 0; i < 8; i++) map_chr_1k(c, i, chr[i]);
    if (c.cart->mapper == 158)
        for (int i = 0; i < 4; i++)
            set_nametable_slot(c, i, record_ref(c, c.m.ppu.nametable_ram + ((chr[i] & 0x80) ? 0x400 : 0)), false);
}

void clock_counter(Console& c) {
    Rambo1Regs& r = regs(c);
    if (r.irq_reload) {
        r.irq_reload = 0;
        r.irq_counter = r.irq_latch <= 1 ? r.irq_latch : static_cast<uint8_t>(r.irq_latch + 1);
    } else if (r.irq_counter == 0) {
        r.irq_counter = r.irq_latch;
    } else {
        r.irq_counter--;
    }
    if (r.irq_counter == 0 && r.irq_enabled) irq_assert(c);
}

}  // namespace

static void rambo1_write_high(Console& c, uint16_t address, uint8_t value) {
    Rambo1Regs& r = regs(c);
    switch (address & 0xE001) {
        case 0x8000:
            r.bank_select = value;
            bank_update(c);
            break;
        case 0x8001:
            r.regs[r.bank_select & 0x0F] = value;
            bank_update(c);
            break;
        case 0xA000:
            if (c.cart->mapper == 64) set_mirroring(c, (value & 1) ? MIRROR_HORIZONTAL : MIRROR_VERTICAL);
            break;
        case 0xC000: r.irq_latch = value; break;
        case 0xC001:
            r.irq_cycle_mode = value & 1;
            r.irq_reload = 1;
            r.prescaler = 0;
            break;
        case 0xE000:
            r.irq_enabled = 0;
            irq_release(c);
            break;
        default: r.irq_enabled = 1; break;  // $E001
    }
}
VELTO_HOOK(HOOK_WRITE_HIGH, rambo1_write_high);

static void rambo1_ppu_address_seen(Console& c, uint16_t address) {
    Rambo1Regs& r = regs(c);
    // The filter keeps following A12 in cycle mode so that a switch back
    // starts from the true line state.
    if (a12_filter_rise(r.a12, c.m.ppu.ppu_dot_count, address) && !r.irq_cycle_mode) clock_counter(c);
}
VELTO_HOOK(HOOK_PPU_ADDRESS_SEEN, rambo1_ppu_address_seen);

static void rambo1_cpu_cycle(Console& c) {
    Rambo1Regs& r = regs(c);
    if (!r.irq_cycle_mode) return;
    if (++r.prescaler == 4) {
        r.prescaler = 0;
        clock_counter(c);
    }
}
VELTO_HOOK(HOOK_CPU_CYCLE, rambo1_cpu_cycle);

void board_init_tengen_rambo1(Console& c) {
    regs(c) = Rambo1Regs{};
    set_write_high(c, rambo1_write_high);
    set_ppu_address_seen(c, rambo1_ppu_address_seen);
    set_cpu_cycle(c, rambo1_cpu_cycle);
    bank_update(c);
}
