// Kaiser KS7032 (mapper 142) and KS202 (mapper 56): cartridge conversions of
// disk games with 8 KB PRG banks (one of them in the $6000 window on the
// KS7032) and a CPU-cycle up-counter that reloads from a 16-bit latch at
// 10000 hex. The KS202 adds PRG RAM, a high PRG bit per slot, 1 KB CHR banks
// and mirroring.
#include "cart/board_inits.h"
#include "cart/boards/irq_board_util.h"

namespace {

struct KaiserRegs {
    uint8_t irq_enabled;
    uint8_t select;
    uint16_t irq_latch;
    uint32_t irq_counter;
    // KS202 only.
    uint8_t ks202_select;
    uint8_t prg_lo[4];
    uint8_t prg_hi[4];
};

KaiserRegs& regs(Console& c) { return board_regs<KaiserRegs>(c); }

void ks202_prg_update(Console& c) {
    const KaiserRegs& r = regs(c);
    for (int i = 0; i < 4; i++) map_prg_8k(c, i, r.prg_lo[i] | r.prg_hi[i]);
}

// The KS7032 registers below $E000 (the KS202 shares them).
void ks7032_counter_write(Console& c, uint16_t address, uint8_t value) {
    KaiserRegs& r = regs(c);
    if (address < 0xC000) {
        const int shift = 4 * ((address - 0x8000) >> 12);
        r.irq_latch = static_cast<uint16_t>((r.irq_latch & ~(0x0F << shift)) | ((value & 0x0F) << shift));
    } else if (address < 0xD000) {
        r.irq_enabled = (value & 7) != 0;
        r.irq_counter = r.irq_latch;
        irq_release(c);
    } else if (address < 0xE000) {
        irq_release(c);
    }
}

}  // namespace

static void kaiser_ks7032_write_high(Console& c, uint16_t address, uint8_t value) {
    KaiserRegs& r = regs(c);
    if (address < 0xE000) {
        ks7032_counter_write(c, address, value);
    } else if (address < 0xF000) {
        r.select = value & 7;
    } else if (r.select == 4) {
        map_rom_window(c, value & 0x0F);
    } else if (r.select >= 1 && r.select <= 3) {
        map_prg_8k(c, r.select - 1, value & 0x0F);
    }
}
VELTO_HOOK(HOOK_WRITE_HIGH, kaiser_ks7032_write_high);

static void kaiser_ks202_write_high(Console& c, uint16_t address, uint8_t value) {
    KaiserRegs& r = regs(c);
    if (address < 0xE000) {
        ks7032_counter_write(c, address, value);
    } else if (address < 0xF000) {
        r.ks202_select = value & 7;
    } else if (address < 0xF400) {
        r.prg_hi[address & 3] = value & 0x10;
        if (r.ks202_select >= 1 && r.ks202_select <= 3) r.prg_lo[r.ks202_select - 1] = value & 0x0F;
        ks202_prg_update(c);
    } else if (address >= 0xFC00) {
        map_chr_1k(c, address & 7, value & 0x7F);
    } else if (address >= 0xF800) {
        set_mirroring(c, (value & 1) ? MIRROR_VERTICAL : MIRROR_HORIZONTAL);
    }
}
VELTO_HOOK(HOOK_WRITE_HIGH, kaiser_ks202_write_high);

static void kaiser_cpu_cycle(Console& c) {
    KaiserRegs& r = regs(c);
    if (!r.irq_enabled) return;
    if (++r.irq_counter == 0x10000) {
        r.irq_counter = r.irq_latch;
        irq_assert(c);
    }
}
VELTO_HOOK(HOOK_CPU_CYCLE, kaiser_cpu_cycle);

void board_init_kaiser_ks7032(Console& c) {
    regs(c) = KaiserRegs{};
    map_prg_8k(c, 3, -1);
    map_rom_window(c, 0);
    set_write_high(c, kaiser_ks7032_write_high);
    set_cpu_cycle(c, kaiser_cpu_cycle);
}

void board_init_kaiser_ks202(Console& c) {
    board_init_kaiser_ks7032(c);
    set_prg_ram_window(c, record_ref(c, c.m.cart.prg_ram));
    c.m.cart.prg_ram_enabled = 1;
    c.m.cart.prg_ram_writable = 1;
    KaiserRegs& r = regs(c);
    const uint8_t lo[4] = {0, 1, 2, 0x0F};
    for (int i = 0; i < 4; i++) {
        r.prg_lo[i] = lo[i];
        r.prg_hi[i] = 0x10;
    }
    set_write_high(c, kaiser_ks202_write_high);
    ks202_prg_update(c);
}
