// Cartridge conversions of Disk System games (mappers 40, 42, 50, 303,
// 304): fixed PRG layouts with one switchable bank, ROM in the $6000 window
// where the disk's RAM used to be, and a CPU-cycle counter standing in for
// the drive's timer interrupt. The counters are wider than 8 bits: each
// board counts as far as its interval needs (4096, 24576, 4096, 65536 and
// 5750 cycles).
#include "cart/board_inits.h"
#include "cart/boards/irq_board_util.h"

namespace {

struct DiskConversionRegs {
    uint8_t irq_enabled;
    uint8_t latch;     // 303: $4A00 latch
    uint8_t regs[4];   // 42: the $E000-$FFFF registers
    uint16_t irq_counter;
};

DiskConversionRegs& regs(Console& c) { return board_regs<DiskConversionRegs>(c); }

}  // namespace

static void disk_conversion_ignore_low(Console&, uint16_t, uint8_t) {}
VELTO_HOOK(HOOK_WRITE_LOW, disk_conversion_ignore_low);

// Mapper 40 (NTDEC 2722): a 12-bit counter that fires once per 4096 cycles.
static void disk_40_write_high(Console& c, uint16_t address, uint8_t value) {
    DiskConversionRegs& r = regs(c);
    switch (address & 0xE000) {
        case 0x8000:
            r.irq_enabled = 0;
            r.irq_counter = 0xFFF;
            irq_release(c);
            break;
        case 0xA000: r.irq_enabled = 1; break;
        case 0xE000: map_prg_8k(c, 2, value & 7); break;
        default: break;
    }
}
VELTO_HOOK(HOOK_WRITE_HIGH, disk_40_write_high);

static void disk_40_cpu_cycle(Console& c) {
    DiskConversionRegs& r = regs(c);
    if (!r.irq_enabled) return;
    if (r.irq_counter == 0) {
        r.irq_counter = 0xFFF;
        r.irq_enabled = 0;
        irq_assert(c);
    } else {
        r.irq_counter--;
    }
}
VELTO_HOOK(HOOK_CPU_CYCLE, disk_40_cpu_cycle);

void board_init_disk_40(Console& c) {
    regs(c) = DiskConversionRegs{};
    regs(c).irq_counter = 0xFFF;
    map_rom_window(c, 6);
    map_prg_8k(c, 0, 4);
    map_prg_8k(c, 1, 5);
    map_prg_8k(c, 2, 0);
    map_prg_8k(c, 3, 7);
    set_write_low(c, disk_conversion_ignore_low);
    set_write_high(c, disk_40_write_high);
    set_cpu_cycle(c, disk_40_cpu_cycle);
}

// Mapper 42: a 15-bit counter whose top two bits drive the IRQ line.
static void disk_42_update(Console& c) {
    const DiskConversionRegs& r = regs(c);
    map_rom_window(c, r.regs[0] & 0x0F);
    set_mirroring(c, (r.regs[1] & 0x08) ? MIRROR_HORIZONTAL : MIRROR_VERTICAL);
}

static void disk_42_write_high(Console& c, uint16_t address, uint8_t value) {
    DiskConversionRegs& r = regs(c);
    if (address < 0xA000) {
        map_chr_8k(c, value);
    } else if (address >= 0xE000) {
        r.regs[address & 3] = value;
        if ((address & 3) == 2 && !(value & 2)) {
            r.irq_counter = 0;
            irq_release(c);
        }
        disk_42_update(c);
    }
}
VELTO_HOOK(HOOK_WRITE_HIGH, disk_42_write_high);

static void disk_42_cpu_cycle(Console& c) {
    DiskConversionRegs& r = regs(c);
    if (!(r.regs[2] & 2)) return;
    r.irq_counter = (r.irq_counter + 1) & 0x7FFF;
    cart_irq(c, r.irq_counter >= 0x6000);
}
VELTO_HOOK(HOOK_CPU_CYCLE, disk_42_cpu_cycle);

void board_init_disk_42(Console& c) {
    regs(c) = DiskConversionRegs{};
    for (int i = 0; i < 4; i++) map_prg_8k(c, i, i - 4);
    set_write_high(c, disk_42_write_high);
    set_cpu_cycle(c, disk_42_cpu_cycle);
    disk_42_update(c);
}

// Mapper 50 (N-32 conversion of Super Mario Bros. 2): the bank numbers are
// the decimal 8, 9, 11 and 15 of a 16-bank ROM; the $C000 bank number's bits
// are wired in a scrambled order.
static void disk_50_write_low(Console& c, uint16_t address, uint8_t value) {
    if (address >= 0x6000) return;
    DiskConversionRegs& r = regs(c);
    switch (address & 0x4120) {
        case 0x4020: map_prg_8k(c, 2, (value & 8) | ((value & 1) << 2) | ((value >> 1) & 3)); break;
        case 0x4120:
            r.irq_enabled = value & 1;
            if (!r.irq_enabled) {
                r.irq_counter = 0;
                irq_release(c);
            }
            break;
        default: break;
    }
}
VELTO_HOOK(HOOK_WRITE_LOW, disk_50_write_low);

static void disk_50_cpu_cycle(Console& c) {
    DiskConversionRegs& r = regs(c);
    if (!r.irq_enabled) return;
    if (++r.irq_counter == 0x1000) {
        r.irq_enabled = 0;
        irq_assert(c);
    }
}
VELTO_HOOK(HOOK_CPU_CYCLE, disk_50_cpu_cycle);

void board_init_disk_50(Console& c) {
    regs(c) = DiskConversionRegs{};
    map_prg_8k(c, 0, 8);
    map_prg_8k(c, 1, 9);
    map_prg_8k(c, 2, 0);
    map_prg_8k(c, 3, 11);
    map_chr_8k(c, 0);
    map_rom_window(c, 15);
    set_write_low(c, disk_50_write_low);
    set_cpu_cycle(c, disk_50_cpu_cycle);
}

// Mapper 303: a 16 KB bank chosen through an address latch, and a 16-bit
// down-counter whose interrupt a read of $4030 reports and acknowledges.
static void disk_303_write_low(Console& c, uint16_t address, uint8_t value) {
    DiskConversionRegs& r = regs(c);
    if (address >= 0x6000) {
        default_write_low(c, address, value);
    } else if ((address & 0xFF00) == 0x4A00) {
        r.latch = static_cast<uint8_t>(((address >> 2) & 3) | ((address >> 4) & 4));
    } else if ((address & 0xFF00) == 0x5100) {
        map_prg_16k(c, 0, r.latch);
    } else if (address == 0x4020) {
        r.irq_counter = static_cast<uint16_t>((r.irq_counter & 0xFF00) | value);
        irq_release(c);
    } else if (address == 0x4021) {
        r.irq_counter = static_cast<uint16_t>((r.irq_counter & 0x00FF) | (value << 8));
        r.irq_enabled = 1;
        irq_release(c);
    } else if (address == 0x4025) {
        set_mirroring(c, (value & 8) ? MIRROR_HORIZONTAL : MIRROR_VERTICAL);
    }
}
VELTO_HOOK(HOOK_WRITE_LOW, disk_303_write_low);

static uint8_t disk_303_read_low(Console& c, uint16_t address) {
    if (address >= 0x6000) return c.m.cart.prg_ram[address & 0x1FFF];
    if (address == 0x4030) {
        uint8_t v = (c.m.irq_lines & IRQ_CART) ? 1 : 0;
        irq_release(c);
        return v;
    }
    return c.m.open_bus;
}
VELTO_HOOK(HOOK_READ_LOW, disk_303_read_low);

static void disk_303_cpu_cycle(Console& c) {
    DiskConversionRegs& r = regs(c);
    if (!r.irq_enabled) return;
    r.irq_counter--;
    if (r.irq_counter == 0 || r.irq_counter == 0xFFFF) {
        r.irq_enabled = 0;
        irq_assert(c);
    }
}
VELTO_HOOK(HOOK_CPU_CYCLE, disk_303_cpu_cycle);

void board_init_disk_303(Console& c) {
    regs(c) = DiskConversionRegs{};
    map_prg_16k(c, 0, 0);
    map_prg_16k(c, 1, 2);
    set_write_low(c, disk_303_write_low);
    set_read_low(c, disk_303_read_low);
    set_cpu_cycle(c, disk_303_cpu_cycle);
}

// Mapper 304 (SMB2J conversion with a $6000 window pair): a counter that
// fires 5750 cycles after it is started and holds the IRQ until restarted.
static void disk_304_write_low(Console& c, uint16_t address, uint8_t value) {
    DiskConversionRegs& r = regs(c);
    if (address == 0x4027) {
        map_rom_window(c, 4 | (value & 1));
    } else if (address == 0x4068) {
        r.irq_enabled = value & 1;
        r.irq_counter = 0;
        irq_release(c);
    }
}
VELTO_HOOK(HOOK_WRITE_LOW, disk_304_write_low);

static uint8_t disk_304_read_low(Console& c, uint16_t address) {
    if (address >= 0x6000) return c.m.cart.prg_ram_enabled ? c.links.prg_ram_window[address & 0x1FFF] : c.m.open_bus;
    if (address >= 0x4042 && address <= 0x4055) return 0xFF;
    return c.m.open_bus;
}
VELTO_HOOK(HOOK_READ_LOW, disk_304_read_low);

static void disk_304_cpu_cycle(Console& c) {
    DiskConversionRegs& r = regs(c);
    if (!r.irq_enabled) return;
    if (++r.irq_counter == 0x1676) irq_assert(c);
}
VELTO_HOOK(HOOK_CPU_CYCLE, disk_304_cpu_cycle);

void board_init_disk_304(Console& c) {
    regs(c) = DiskConversionRegs{};
    map_prg_32k(c, 0);
    map_rom_window(c, 4);
    set_write_low(c, disk_304_write_low);
    set_read_low(c, disk_304_read_low);
    set_cpu_cycle(c, disk_304_cpu_cycle);
}
