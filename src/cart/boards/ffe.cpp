// Front Fareast (FFE) copier boards (mappers 6, 8, 17): games copied from
// disks and cartridges, started from a trainer at $7000. Mappers 6 and 17
// have mirroring and a 16-bit CPU-cycle up-counter at $42FE-$4503; mapper 17
// also has 8 KB PRG and 1 KB CHR registers there.
#include "cart/board_inits.h"
#include "cart/boards/irq_board_util.h"

namespace {

// Both fields are shared by the low-write handler, which loads and arms the counter, and the
// per-cycle hook, which counts and raises the IRQ.
struct FfeRegs {
    uint8_t irq_enabled;
    uint8_t reserved;
    uint16_t irq_counter;
};

FfeRegs& regs(Console& c) { return board_regs<FfeRegs>(c); }

}  // namespace

// A copied game whose ROM has no reset vector (0000 or FFFF) starts at the
// trainer loaded at $7000.
static uint8_t ffe_trainer_vector_filter(Console& c, uint16_t address, uint8_t value) {
    if (address != 0xFFFC && address != 0xFFFD) return value;
    // Slot 3 is the 8 KB bank at $E000-$FFFF, so offsets 1FFC-1FFD hold the reset vector the CPU
    // would fetch.
    const uint8_t* bank = c.links.prg[3];
    const uint16_t vector = static_cast<uint16_t>(bank[0x1FFC] | (bank[0x1FFD] << 8));
    if (vector != 0x0000 && vector != 0xFFFF) return value;
    // Returning 00 then 70 makes the CPU start at $7000.
    return address == 0xFFFC ? 0x00 : 0x70;
}
VELTO_HOOK(HOOK_PRG_READ_FILTER, ffe_trainer_vector_filter);

// Value 0x2B maps 16 KB bank 5 at $8000 and 8 KB CHR bank 3.
static void ffe_8_write_high(Console& c, uint16_t, uint8_t value) {
    map_prg_16k(c, 0, value >> 3);
    map_chr_8k(c, value & 7);
}
VELTO_HOOK(HOOK_WRITE_HIGH, ffe_8_write_high);

// Bits 2-7 choose the $8000 bank; $C000 is set back to bank 7 on every write.
static void ffe_6_write_high(Console& c, uint16_t, uint8_t value) {
    map_prg_16k(c, 0, (value >> 2) & 0x3F);
    map_prg_16k(c, 1, 7);
    map_chr_8k(c, value & 3);
}
VELTO_HOOK(HOOK_WRITE_HIGH, ffe_6_write_high);

static void ffe_write_low(Console& c, uint16_t address, uint8_t value) {
    // Writes at $6000 and up keep the normal PRG RAM path, so the trainer area stays writable.
    if (address >= 0x6000) {
        default_write_low(c, address, value);
        return;
    }
    FfeRegs& r = regs(c);
    switch (address) {
        case 0x42FE: set_mirroring(c, (value & 0x10) ? MIRROR_SINGLE_B : MIRROR_SINGLE_A); return;
        case 0x42FF: set_mirroring(c, (value & 0x10) ? MIRROR_HORIZONTAL : MIRROR_VERTICAL); return;
        case 0x4501:
            r.irq_enabled = value & 1;
            irq_release(c);
            return;
        case 0x4502:
            r.irq_counter = static_cast<uint16_t>((r.irq_counter & 0xFF00) | value);
            irq_release(c);
            return;
        // Writing the high byte also starts the counter, so write $4502 before $4503.
        case 0x4503:
            r.irq_counter = static_cast<uint16_t>((r.irq_counter & 0x00FF) | (value << 8));
            r.irq_enabled = 1;
            irq_release(c);
            return;
        default: break;
    }
    // For mapper 17, $4504-$4507 and $4510-$4517 map onto PRG slots 0-3 and CHR slots 0-7 by their
    // offset from the base address.
    if (c.cart->mapper != 17) return;
    if (address >= 0x4504 && address <= 0x4507) map_prg_8k(c, address - 0x4504, value);
    if (address >= 0x4510 && address <= 0x4517) map_chr_1k(c, address - 0x4510, value);
}
VELTO_HOOK(HOOK_WRITE_LOW, ffe_write_low);

static void ffe_cpu_cycle(Console& c) {
    FfeRegs& r = regs(c);
    if (!r.irq_enabled) return;
    // The IRQ fires on the wrap from FFFF to 0, so a loaded FF00 fires after 256 cycles; the
    // counter then stops until re-armed.
    if (++r.irq_counter == 0) {
        r.irq_enabled = 0;
        irq_assert(c);
    }
}
VELTO_HOOK(HOOK_CPU_CYCLE, ffe_cpu_cycle);

void board_init_ffe(Console& c) {
    regs(c) = FfeRegs{};
    // Bit 2 of header byte 6 is the iNES trainer flag.
    if (c.cart->header[6] & 0x04) set_prg_read_filter(c, ffe_trainer_vector_filter);
    switch (c.cart->mapper) {
        case 8:
            map_prg_16k(c, 1, 31);
            ffe_8_write_high(c, 0x8000, 0);
            set_write_high(c, ffe_8_write_high);
            // Returning here leaves mapper 8 with no low-register writes and no cycle counter.
            return;
        case 6:
            ffe_6_write_high(c, 0x8000, 0);
            set_write_high(c, ffe_6_write_high);
            break;
        default:  // 17
            for (int i = 0; i < 8; i++) map_chr_1k(c, i, 0);
            map_prg_8k(c, 0, 0);
            map_prg_8k(c, 1, 1);
            map_prg_8k(c, 2, -2);
            map_prg_8k(c, 3, -1);
            break;
    }
    set_write_low(c, ffe_write_low);
    set_cpu_cycle(c, ffe_cpu_cycle);
}
