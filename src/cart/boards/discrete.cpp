// Discrete-logic boards with their one register at $8000-$FFFF: a latch
// (74x161 / 74x377 and the like) that selects PRG and CHR banks, sometimes
// the mirroring. No IRQs. Boards whose chips do not drive the data bus
// against the ROM (submapper 2 of UxROM, CNROM, AxROM and mapper 96) see the
// written value ANDed with the ROM byte at the written address.
#include "cart/board.h"
#include "cart/board_inits.h"

namespace {

uint8_t conflicted(Console& c, uint16_t address, uint8_t value) {
    return c.cart->submapper == 2 ? bus_conflict(c, address, value) : value;
}

}  // namespace

// Mapper 2 (UxROM): 16 KB at $8000 switchable, last 16 KB fixed.
static void uxrom_write_high(Console& c, uint16_t address, uint8_t value) {
    map_prg_16k(c, 0, conflicted(c, address, value));
}
VELTO_HOOK(HOOK_WRITE_HIGH, uxrom_write_high);

void board_init_uxrom(Console& c) { set_write_high(c, uxrom_write_high); }

// Mapper 3 (CNROM): 8 KB CHR switchable.
static void cnrom_write_high(Console& c, uint16_t address, uint8_t value) {
    map_chr_8k(c, conflicted(c, address, value));
}
VELTO_HOOK(HOOK_WRITE_HIGH, cnrom_write_high);

void board_init_cnrom(Console& c) { set_write_high(c, cnrom_write_high); }

// Mapper 7 (AxROM): 32 KB PRG, one-screen mirroring page from bit 4.
static void axrom_write_high(Console& c, uint16_t address, uint8_t value) {
    uint8_t v = conflicted(c, address, value);
    map_prg_32k(c, v & 0x0F);
    set_mirroring(c, (v & 0x10) ? MIRROR_SINGLE_B : MIRROR_SINGLE_A);
}
VELTO_HOOK(HOOK_WRITE_HIGH, axrom_write_high);

void board_init_axrom(Console& c) {
    map_prg_32k(c, 0);
    set_mirroring(c, MIRROR_SINGLE_A);
    set_write_high(c, axrom_write_high);
}

// Mapper 11 (Color Dreams): 32 KB PRG in the low bits, 8 KB CHR in the high nibble.
static void color_dreams_write_high(Console& c, uint16_t, uint8_t value) {
    map_prg_32k(c, value & 3);
    map_chr_8k(c, value >> 4);
}
VELTO_HOOK(HOOK_WRITE_HIGH, color_dreams_write_high);

void board_init_color_dreams(Console& c) {
    map_prg_32k(c, 0);
    set_write_high(c, color_dreams_write_high);
}

// Mapper 144 (AGCI 50282): Color Dreams whose bit 0 always comes from the ROM.
static void agci_50282_write_high(Console& c, uint16_t address, uint8_t value) {
    uint8_t rom = c.links.prg[(address >> 13) & 3][address & 0x1FFF];
    uint8_t v = static_cast<uint8_t>((value & 0xFE) | (rom & 1));
    map_prg_32k(c, v & 3);
    map_chr_8k(c, v >> 4);
}
VELTO_HOOK(HOOK_WRITE_HIGH, agci_50282_write_high);

void board_init_agci_50282(Console& c) {
    map_prg_32k(c, 0);
    set_write_high(c, agci_50282_write_high);
}

// Mapper 13 (CPROM): fixed 32 KB PRG; CHR RAM with the upper 4 KB switchable.
static void cprom_write_high(Console& c, uint16_t, uint8_t value) { map_chr_4k(c, 1, value & 3); }
VELTO_HOOK(HOOK_WRITE_HIGH, cprom_write_high);

void board_init_cprom(Console& c) {
    map_prg_32k(c, 0);
    map_chr_4k(c, 0, 0);
    set_write_high(c, cprom_write_high);
}

// Mapper 66 (GxROM): 32 KB PRG from bits 4-5, 8 KB CHR from bits 0-1.
static void gxrom_write_high(Console& c, uint16_t, uint8_t value) {
    map_prg_32k(c, (value >> 4) & 3);
    map_chr_8k(c, value & 3);
}
VELTO_HOOK(HOOK_WRITE_HIGH, gxrom_write_high);

void board_init_gxrom(Console& c) {
    map_prg_32k(c, 0);
    set_write_high(c, gxrom_write_high);
}

// Mapper 70 (Bandai 74161): 16 KB PRG from the high nibble, 8 KB CHR from the low.
static void bandai_74161_write_high(Console& c, uint16_t, uint8_t value) {
    map_prg_16k(c, 0, value >> 4);
    map_chr_8k(c, value & 0x0F);
}
VELTO_HOOK(HOOK_WRITE_HIGH, bandai_74161_write_high);

void board_init_bandai_74161(Console& c) { set_write_high(c, bandai_74161_write_high); }

// Mapper 152 (Bandai 74161 with one-screen mirroring).
static void bandai_152_write_high(Console& c, uint16_t, uint8_t value) {
    map_prg_16k(c, 0, (value >> 4) & 7);
    map_chr_8k(c, value & 0x0F);
    set_mirroring(c, (value & 0x80) ? MIRROR_SINGLE_B : MIRROR_SINGLE_A);
}
VELTO_HOOK(HOOK_WRITE_HIGH, bandai_152_write_high);

void board_init_bandai_152(Console& c) {
    set_mirroring(c, MIRROR_SINGLE_A);
    set_write_high(c, bandai_152_write_high);
}

// Mapper 71 (Camerica BF909x): PRG bank at $C000-$FFFF, one-screen select at $9000.
static void camerica_write_high(Console& c, uint16_t address, uint8_t value) {
    if (address >= 0xC000)
        map_prg_16k(c, 0, value);
    else if ((address & 0xF000) == 0x9000)
        set_mirroring(c, (value & 0x10) ? MIRROR_SINGLE_B : MIRROR_SINGLE_A);
}
VELTO_HOOK(HOOK_WRITE_HIGH, camerica_write_high);

void board_init_camerica(Console& c) { set_write_high(c, camerica_write_high); }

// Mapper 89 (Sunsoft-2 on the Sunsoft-3 board): PRG, CHR and one-screen page.
static void sunsoft2_89_write_high(Console& c, uint16_t, uint8_t value) {
    map_prg_16k(c, 0, (value >> 4) & 7);
    map_chr_8k(c, (value & 7) | ((value >> 4) & 8));
    set_mirroring(c, (value & 0x08) ? MIRROR_SINGLE_B : MIRROR_SINGLE_A);
}
VELTO_HOOK(HOOK_WRITE_HIGH, sunsoft2_89_write_high);

void board_init_sunsoft2_89(Console& c) { set_write_high(c, sunsoft2_89_write_high); }

// Mapper 93 (Sunsoft-2 on the Sunsoft-3R board): PRG from bits 4-6.
static void sunsoft2_93_write_high(Console& c, uint16_t, uint8_t value) {
    map_prg_16k(c, 0, (value >> 4) & 7);
}
VELTO_HOOK(HOOK_WRITE_HIGH, sunsoft2_93_write_high);

void board_init_sunsoft2_93(Console& c) { set_write_high(c, sunsoft2_93_write_high); }

// Mapper 94 (UN1ROM): PRG from bits 2-4.
static void un1rom_write_high(Console& c, uint16_t, uint8_t value) { map_prg_16k(c, 0, (value >> 2) & 7); }
VELTO_HOOK(HOOK_WRITE_HIGH, un1rom_write_high);

void board_init_un1rom(Console& c) { set_write_high(c, un1rom_write_high); }

// Mapper 148 (Sachen SA-008-A / Tengen 800008).
static void sachen_148_write_high(Console& c, uint16_t, uint8_t value) {
    map_prg_32k(c, (value >> 3) & 1);
    map_chr_8k(c, value & 7);
}
VELTO_HOOK(HOOK_WRITE_HIGH, sachen_148_write_high);

void board_init_sachen_148(Console& c) {
    map_prg_32k(c, 0);
    set_write_high(c, sachen_148_write_high);
}

// Mapper 180 (UNROM with the fixed bank at $8000): bank 0 fixed, $C000 switchable.
static void unrom_180_write_high(Console& c, uint16_t, uint8_t value) { map_prg_16k(c, 1, value & 7); }
VELTO_HOOK(HOOK_WRITE_HIGH, unrom_180_write_high);

void board_init_unrom_180(Console& c) {
    map_prg_16k(c, 0, 0);
    map_prg_16k(c, 1, 0);
    set_write_high(c, unrom_180_write_high);
}

// Mapper 232 (Camerica BF9096 / Quattro): a 64 KB outer block and a 16 KB
// inner bank; $C000 shows the last bank of the outer block. Until the first
// write the power-on layout (last 16 KB at $C000) stands.
struct Camerica232Regs {
    uint8_t outer;
    uint8_t inner;
};

static void camerica_232_update(Console& c) {
    const auto& r = board_regs<Camerica232Regs>(c);
    map_prg_16k(c, 0, r.outer * 4 + r.inner);
    map_prg_16k(c, 1, r.outer * 4 + 3);
}

static void camerica_232_write_high(Console& c, uint16_t address, uint8_t value) {
    auto& r = board_regs<Camerica232Regs>(c);
    if (address < 0xC000)
        r.outer = (value >> 3) & 3;
    else
        r.inner = value & 3;
    camerica_232_update(c);
}
VELTO_HOOK(HOOK_WRITE_HIGH, camerica_232_write_high);

void board_init_camerica_232(Console& c) {
    auto& r = board_regs<Camerica232Regs>(c);
    r.outer = 0;
    r.inner = 0;
    set_write_high(c, camerica_232_write_high);
}

// Mapper 185 (CNROM with a CHR enable): a copy-protection check that the
// game passes by reading pattern data; when the CHR is disabled every pattern
// read gives FF. The FF bytes live in the board area so a saved state keeps
// the window valid.
struct Cnrom185Regs {
    uint8_t fill[0x400];
};

static bool cnrom_185_enabled(const Console& c, uint8_t value) {
    uint8_t sub = c.cart->submapper;
    if (sub >= 4 && sub <= 7) return (value & 3) == sub - 4;
    return (value & 0x0F) != 0 && value != 0x13;
}

static void cnrom_185_write_high(Console& c, uint16_t, uint8_t value) {
    if (cnrom_185_enabled(c, value)) {
        map_chr_8k(c, 0);
        return;
    }
    auto& r = board_regs<Cnrom185Regs>(c);
    for (int slot = 0; slot < 8; slot++) set_chr_slot(c, slot, record_ref(c, r.fill));
}
VELTO_HOOK(HOOK_WRITE_HIGH, cnrom_185_write_high);

void board_init_cnrom_185(Console& c) {
    auto& r = board_regs<Cnrom185Regs>(c);
    for (uint8_t& b : r.fill) b = 0xFF;
    set_write_high(c, cnrom_185_write_high);
}

// Mapper 96 (Bandai Oeka Kids): 32 KB PRG; the lower 4 KB of CHR RAM follows
// the nametable row being fetched (address bits 8-9 of the tile fetch), the
// upper 4 KB is the last one of the block chosen by bit 2 of the register.
// The first write or row change sets that layout up.
struct OekaKidsRegs {
    uint8_t outer;
    uint8_t inner;
};

static void oeka_kids_update_chr(Console& c) {
    const auto& r = board_regs<OekaKidsRegs>(c);
    map_chr_4k(c, 0, (r.outer & 4) | r.inner);
    map_chr_4k(c, 1, (r.outer & 4) | 3);
}

static void oeka_kids_write_high(Console& c, uint16_t address, uint8_t value) {
    uint8_t v = conflicted(c, address, value);
    board_regs<OekaKidsRegs>(c).outer = v;
    map_prg_32k(c, v & 3);
    oeka_kids_update_chr(c);
}
VELTO_HOOK(HOOK_WRITE_HIGH, oeka_kids_write_high);

static void oeka_kids_nametable_seen(Console& c, uint16_t address) {
    if ((address & 0x3C0) == 0x3C0) return;  // attribute fetch
    auto& r = board_regs<OekaKidsRegs>(c);
    uint8_t inner = (address >> 8) & 3;
    if (inner == r.inner) return;
    r.inner = inner;
    oeka_kids_update_chr(c);
}
VELTO_HOOK(HOOK_NAMETABLE_SEEN, oeka_kids_nametable_seen);

void board_init_oeka_kids(Console& c) {
    auto& r = board_regs<OekaKidsRegs>(c);
    r.outer = 0;
    r.inner = 0;
    map_prg_32k(c, 0);
    set_write_high(c, oeka_kids_write_high);
    set_nametable_seen(c, oeka_kids_nametable_seen);
}
