// Discrete-logic boards whose register sits below $8000: in the expansion
// area ($4100 decodes) or in the PRG RAM range. Where the board also has
// PRG RAM the write still reaches it.
#include "cart/board.h"
#include "cart/board_inits.h"

// Mapper 34: BNROM (32 KB PRG latch at $8000) and NINA-001 (registers at
// $7FFD-$7FFF beside 8 KB of PRG RAM). Submapper 0 tells them apart by the
// CHR: CHR RAM or at most 8 KB of CHR ROM is BNROM.
static bool bnrom_nina_is_nina(const Console& c) {
    uint8_t sub = c.cart->submapper;
    if (sub == 1) return true;
    if (sub == 2) return false;
    return !c.cart->chr_is_ram && c.cart->chr_size > 0x2000;
}

static void bnrom_write_high(Console& c, uint16_t, uint8_t value) { map_prg_32k(c, value); }
VELTO_HOOK(HOOK_WRITE_HIGH, bnrom_write_high);

static void nina001_write_low(Console& c, uint16_t address, uint8_t value) {
    default_write_low(c, address, value);
    switch (address) {
        case 0x7FFD: map_prg_32k(c, value & 1); break;
        case 0x7FFE: map_chr_4k(c, 0, value & 0x0F); break;
        case 0x7FFF: map_chr_4k(c, 1, value & 0x0F); break;
        default: break;
    }
}
VELTO_HOOK(HOOK_WRITE_LOW, nina001_write_low);

void board_init_bnrom_nina001(Console& c) {
    map_prg_32k(c, 0);
    if (!bnrom_nina_is_nina(c)) {
        set_write_high(c, bnrom_write_high);
        return;
    }
    set_write_low(c, nina001_write_low);
    // Without a submapper the board is only a guess from the CHR size, so the
    // $8000 latch stays wired as well.
    if (c.cart->submapper != 1) set_write_high(c, bnrom_write_high);
}

// Mappers 79 and 146 (AVE NINA-03 / NINA-06, Sachen SA-016-1M): a register
// decoded at $4100 (address AND E100 = 4100).
static void nina03_write_low(Console& c, uint16_t address, uint8_t value) {
    if (address >= 0x6000) {
        default_write_low(c, address, value);
    } else if ((address & 0xE100) == 0x4100) {
        map_prg_32k(c, (value >> 3) & 1);
        map_chr_8k(c, value & 7);
    }
}
VELTO_HOOK(HOOK_WRITE_LOW, nina03_write_low);

void board_init_nina03(Console& c) {
    map_prg_32k(c, 0);
    set_write_low(c, nina03_write_low);
}

// Mapper 113 (HES NTD-8 / Sachen multi-boards): the $4100 register also
// carries a CHR high bit and the mirroring.
static void hes_write_low(Console& c, uint16_t address, uint8_t value) {
    if (address >= 0x6000) {
        default_write_low(c, address, value);
    } else if ((address & 0xE100) == 0x4100) {
        map_prg_32k(c, (value >> 3) & 7);
        map_chr_8k(c, (value & 7) | ((value >> 3) & 8));
        set_mirroring(c, (value & 0x80) ? MIRROR_VERTICAL : MIRROR_HORIZONTAL);
    }
}
VELTO_HOOK(HOOK_WRITE_LOW, hes_write_low);

void board_init_hes(Console& c) {
    map_prg_32k(c, 0);
    set_write_low(c, hes_write_low);
}

// Mapper 86 (Jaleco JF-13): register at $6000-$6FFF; $7000 is the speech
// chip's port, which is not emulated, so it keeps the plain RAM write.
static void jaleco_jf13_write_low(Console& c, uint16_t address, uint8_t value) {
    if (address >= 0x6000 && address < 0x7000) {
        map_prg_32k(c, (value >> 4) & 3);
        map_chr_8k(c, (value & 3) | ((value >> 4) & 4));
    } else {
        default_write_low(c, address, value);
    }
}
VELTO_HOOK(HOOK_WRITE_LOW, jaleco_jf13_write_low);

void board_init_jaleco_jf13(Console& c) {
    map_prg_32k(c, 0);
    set_write_low(c, jaleco_jf13_write_low);
}

// Mapper 87 (Jaleco / Konami CHR latch at $6000-$7FFF, data bits 0 and 1 wired crossed).
static void jaleco_87_write_low(Console& c, uint16_t address, uint8_t value) {
    if (address < 0x6000) return;
    map_chr_8k(c, ((value & 1) << 1) | ((value >> 1) & 1));
}
VELTO_HOOK(HOOK_WRITE_LOW, jaleco_87_write_low);

void board_init_jaleco_87(Console& c) { set_write_low(c, jaleco_87_write_low); }

// Mapper 101 (mapper 87 with the bits in order).
static void jaleco_101_write_low(Console& c, uint16_t address, uint8_t value) {
    if (address < 0x6000) return;
    map_chr_8k(c, value);
}
VELTO_HOOK(HOOK_WRITE_LOW, jaleco_101_write_low);

void board_init_jaleco_101(Console& c) { set_write_low(c, jaleco_101_write_low); }

// Mapper 140 (Jaleco JF-11 / JF-14): 32 KB PRG and 8 KB CHR from $6000-$7FFF.
static void jaleco_jf11_write_low(Console& c, uint16_t address, uint8_t value) {
    if (address < 0x6000) return;
    map_prg_32k(c, (value >> 4) & 3);
    map_chr_8k(c, value & 0x0F);
}
VELTO_HOOK(HOOK_WRITE_LOW, jaleco_jf11_write_low);

void board_init_jaleco_jf11(Console& c) {
    map_prg_32k(c, 0);
    set_write_low(c, jaleco_jf11_write_low);
}

// Mapper 184 (Sunsoft-1): two 4 KB CHR banks from $6000-$7FFF; the upper one
// always comes from the second half of the CHR.
static void sunsoft1_write_low(Console& c, uint16_t address, uint8_t value) {
    if (address < 0x6000) return;
    map_chr_4k(c, 0, value & 7);
    map_chr_4k(c, 1, ((value >> 4) & 7) | 4);
}
VELTO_HOOK(HOOK_WRITE_LOW, sunsoft1_write_low);

void board_init_sunsoft1(Console& c) {
    map_prg_32k(c, 0);
    map_chr_4k(c, 1, 4);
    set_write_low(c, sunsoft1_write_low);
}
