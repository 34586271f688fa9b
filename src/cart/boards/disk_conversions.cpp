// Cartridge conversions of Disk System games: the disk's RAM image becomes
// ROM, so these boards put an 8 KB ROM bank or extra RAM where the Disk
// System had RAM ($6000-$7FFF, and sometimes a stretch of $8000-$DFFF).
// The extra RAM is the second 8 KB of the record's PRG RAM.
#include "cart/board_inits.h"
#include "cart/boards/board_helpers.h"

namespace {

constexpr uint32_t kOverlay = 0x2000;  // second 8 KB of prg_ram

struct DiskRegs {
    uint8_t rom_bank;
    uint8_t ram_mode;
    uint8_t select;
};

}  // namespace

// ---- Mapper 103 (Doki Doki Panic, Kaiser): RAM or ROM at $6000, a RAM
// overlay at $B800-$D7FF while RAM mode is on.
static void ks7030_103_write_low(Console& c, uint16_t address, uint8_t value) {
    if (address >= 0x6000) c.m.cart.prg_ram[address & 0x1FFF] = value;
}
VELTO_HOOK(HOOK_WRITE_LOW, ks7030_103_write_low);

static uint8_t ks7030_103_read_low(Console& c, uint16_t address) {
    if (address < 0x6000) return c.m.open_bus;
    const auto& r = board_regs<DiskRegs>(c);
    if (r.ram_mode == 0) return c.m.cart.prg_ram[address & 0x1FFF];
    const uint32_t banks = prg_bank_count_8k(c);
    return c.cart->image[c.cart->prg_offset + (r.rom_bank % banks) * 0x2000 + (address & 0x1FFF)];
}
VELTO_HOOK(HOOK_READ_LOW, ks7030_103_read_low);

static void ks7030_103_write_high(Console& c, uint16_t address, uint8_t value) {
    auto& r = board_regs<DiskRegs>(c);
    if (address >= 0xB800 && address < 0xD800) c.m.cart.prg_ram[kOverlay + (address - 0xB800)] = value;
    if (address < 0x9000) r.rom_bank = value & 0x0F;
    else if (address >= 0xE000 && address < 0xF000) set_mirroring(c, (value & 8) ? MIRROR_HORIZONTAL : MIRROR_VERTICAL);
    else if (address >= 0xF000) r.ram_mode = value & 0x10;
}
VELTO_HOOK(HOOK_WRITE_HIGH, ks7030_103_write_high);

static uint8_t ks7030_103_prg_read_filter(Console& c, uint16_t address, uint8_t value) {
    if (address >= 0xB800 && address < 0xD800 && board_regs<DiskRegs>(c).ram_mode == 0)
        return c.m.cart.prg_ram[kOverlay + (address - 0xB800)];
    return value;
}
VELTO_HOOK(HOOK_PRG_READ_FILTER, ks7030_103_prg_read_filter);

void board_init_dokidoki_103(Console& c) {
    map_prg_32k(c, 3);
    set_write_low(c, ks7030_103_write_low);
    set_read_low(c, ks7030_103_read_low);
    set_write_high(c, ks7030_103_write_high);
    set_prg_read_filter(c, ks7030_103_prg_read_filter);
}

// ---- Mapper 125 (Monty no Doki Doki Daisassou, LH32): ROM bank at $6000,
// RAM at $C000-$DFFF.
static void lh32_write_low(Console& c, uint16_t address, uint8_t value) {
    if (address >= 0x6000) map_rom_window(c, value & 0x0F);
}
VELTO_HOOK(HOOK_WRITE_LOW, lh32_write_low);

static void lh32_write_high(Console& c, uint16_t address, uint8_t value) {
    if (address >= 0xC000 && address < 0xE000) c.m.cart.prg_ram[kOverlay + (address & 0x1FFF)] = value;
}
VELTO_HOOK(HOOK_WRITE_HIGH, lh32_write_high);

void board_init_lh32(Console& c) {
    map_prg_8k(c, 0, 0x0C);
    map_prg_8k(c, 1, 0x0D);
    map_prg_8k(c, 3, 0x0F);
    set_prg_slot(c, 2, record_ref(c, c.m.cart.prg_ram + kOverlay));
    map_rom_window(c, 0);
    set_mirroring(c, MIRROR_VERTICAL);
    set_write_low(c, lh32_write_low);
    set_write_high(c, lh32_write_high);
}

// ---- Mapper 120 (Tobidase Daisakusen): ROM bank at $6000 from $41xx.
static void tobidase_write_low(Console& c, uint16_t address, uint8_t value) {
    if ((address & 0xE100) == 0x4100) map_rom_window(c, value & 7);
}
VELTO_HOOK(HOOK_WRITE_LOW, tobidase_write_low);

void board_init_tobidase(Console& c) {
    map_prg_32k(c, 2);
    map_rom_window(c, 0);
    set_write_low(c, tobidase_write_low);
}

// ---- Mapper 108 (Meikyuu Jiin Dababa and others, UNL-BB): ROM at $6000.
static void bb_108_write_high(Console& c, uint16_t address, uint8_t value) {
    if ((address & 0x9000) == 0x8000 || address >= 0xF000) {
        map_rom_window(c, value);
        map_chr_8k(c, value);
    } else {
        map_chr_8k(c, value & 1);
    }
}
VELTO_HOOK(HOOK_WRITE_HIGH, bb_108_write_high);

void board_init_bb_108(Console& c) {
    map_prg_32k(c, -1);
    map_rom_window(c, 0);
    set_write_high(c, bb_108_write_high);
}

// ---- Mapper 283 (GS-2004 / GS-2013): 32 KB latch; the $6000 ROM bank is the
// last 8 KB of an extra chip after a power-of-two PRG, or bank 31.
static void gs2004_write_high(Console& c, uint16_t, uint8_t value) { map_prg_32k(c, value); }
VELTO_HOOK(HOOK_WRITE_HIGH, gs2004_write_high);

void board_init_gs2004(Console& c) {
    const uint32_t rest = c.cart->prg_size > 0x4000 ? c.cart->prg_size - 0x4000 : 0;
    const bool extra_chip = rest != 0 && (rest & (rest - 1)) == 0;
    map_rom_window(c, extra_chip ? -1 : 31);
    map_prg_32k(c, 0);
    set_write_high(c, gs2004_write_high);
}

// ---- Mapper 522 (LH10): ROM bank at $6000, RAM overlay at $C000-$DFFF.
static void lh10_write_high(Console& c, uint16_t address, uint8_t value) {
    if (address >= 0xC000 && address < 0xE000) {
        c.m.cart.prg_ram[kOverlay + (address & 0x1FFF)] = value;
        return;
    }
    auto& r = board_regs<DiskRegs>(c);
    switch (address & 0xE001) {
        case 0x8000: r.select = value & 7; break;
        case 0x8001:
            if (r.select >= 6) map_prg_8k(c, r.select - 6, value);
            break;
        default: break;
    }
}
VELTO_HOOK(HOOK_WRITE_HIGH, lh10_write_high);

static uint8_t lh10_prg_read_filter(Console& c, uint16_t address, uint8_t value) {
    if (address >= 0xC000 && address < 0xE000) return c.m.cart.prg_ram[kOverlay + (address & 0x1FFF)];
    return value;
}
VELTO_HOOK(HOOK_PRG_READ_FILTER, lh10_prg_read_filter);

void board_init_lh10(Console& c) {
    map_prg_8k(c, 3, -1);
    map_rom_window(c, static_cast<int>(prg_bank_count_8k(c)) - 2);
    set_write_high(c, lh10_write_high);
    set_prg_read_filter(c, lh10_prg_read_filter);
}

// ---- Mapper 329 (UNL-EDU2000): 32 KB PRG and the 8 KB PRG RAM bank.
static void edu2000_write_high(Console& c, uint16_t, uint8_t value) {
    map_prg_ram_8k(c, value >> 6);
    map_prg_32k(c, value & 0x1F);
}
VELTO_HOOK(HOOK_WRITE_HIGH, edu2000_write_high);

void board_init_edu2000(Console& c) {
    set_mirroring(c, MIRROR_SINGLE_A);
    set_write_high(c, edu2000_write_high);
    edu2000_write_high(c, 0x8000, 0);
}

// ---- Mapper 312 (Kaiser KS7013B): PRG latch at $6000, mirroring at $8000.
static void ks7013b_write_low(Console& c, uint16_t address, uint8_t value) {
    if (address >= 0x6000) map_prg_16k(c, 0, value & 7);
}
VELTO_HOOK(HOOK_WRITE_LOW, ks7013b_write_low);

static void ks7013b_write_high(Console& c, uint16_t, uint8_t value) {
    set_mirroring(c, (value & 1) ? MIRROR_HORIZONTAL : MIRROR_VERTICAL);
}
VELTO_HOOK(HOOK_WRITE_HIGH, ks7013b_write_high);

void board_init_ks7013b(Console& c) {
    map_prg_16k(c, 1, -1);
    map_prg_16k(c, 0, 0);
    set_mirroring(c, MIRROR_VERTICAL);
    set_write_low(c, ks7013b_write_low);
    set_write_high(c, ks7013b_write_high);
}

// ---- Mapper 346 (Kaiser KS7012): two magic addresses switch the 32 KB bank.
static void ks7012_write_high(Console& c, uint16_t address, uint8_t) {
    if (address == 0xE0A0) map_prg_32k(c, 0);
    else if (address == 0xEE36) map_prg_32k(c, 1);
}
VELTO_HOOK(HOOK_WRITE_HIGH, ks7012_write_high);

void board_init_ks7012(Console& c) {
    map_prg_32k(c, 1);
    set_write_high(c, ks7012_write_high);
}
