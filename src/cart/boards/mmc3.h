// MMC3 core shared by mapper 4 and every board built around the chip. A
// board (a "variant") differs from the plain MMC3 only through the entries
// of its Mmc3VariantOps: extra set-up, PRG / CHR overrides, bank adjusters
// and a few flags. The variant number is kept in the record; the table of
// operations is code, registered once per variant with VELTO_MMC3_VARIANT.
#pragma once
#include <cstddef>
#include <cstdint>

#include "cart/board.h"

// Variant numbers stay fixed: saved states store them.
enum Mmc3VariantId : uint8_t {
    MMC3_VARIANT_MMC3 = 0,    // mapper 4 (and MMC6)
    MMC3_VARIANT_TXSROM = 1,  // 118
    MMC3_VARIANT_N108 = 2,    // 206 (Namco 108 group: 2-5)
    MMC3_VARIANT_N3433 = 3,   // 88
    MMC3_VARIANT_N3425 = 4,   // 95
    MMC3_VARIANT_N3453 = 5,   // 154
    MMC3_VARIANT_TQROM = 6,   // 119
    MMC3_VARIANT_192 = 7,
    MMC3_VARIANT_74 = 8,
    MMC3_VARIANT_191 = 9,
    MMC3_VARIANT_194 = 10,
    MMC3_VARIANT_195 = 11,
    MMC3_VARIANT_245 = 12,
    MMC3_VARIANT_238 = 13,
    MMC3_VARIANT_FK = 14,     // 176 / 199, also reached from mapper 4 (see mmc3.cpp)
    // Boards with registers of their own beside the chip (mmc3_outer*.cpp,
    // mmc3_remap.cpp, mmc3_protect.cpp).
    MMC3_VARIANT_12 = 15,
    MMC3_VARIANT_37 = 16,
    MMC3_VARIANT_47 = 17,
    MMC3_VARIANT_44 = 18,
    MMC3_VARIANT_45 = 19,
    MMC3_VARIANT_49 = 20,
    MMC3_VARIANT_52 = 21,
    MMC3_VARIANT_115 = 22,    // also 248
    MMC3_VARIANT_114 = 23,    // also 182
    MMC3_VARIANT_123 = 24,
    MMC3_VARIANT_134 = 25,
    MMC3_VARIANT_187 = 26,
    MMC3_VARIANT_189 = 27,
    MMC3_VARIANT_196 = 28,
    MMC3_VARIANT_198 = 29,
    MMC3_VARIANT_205 = 30,
    MMC3_VARIANT_262 = 31,
    MMC3_VARIANT_287 = 32,
    MMC3_VARIANT_348 = 33,
    MMC3_VARIANT_513 = 34,
    MMC3_VARIANT_516 = 35,
    MMC3_VARIANT_249 = 36,
    MMC3_VARIANT_197 = 37,
    MMC3_VARIANT_254 = 38,
    MMC3_VARIANT_165 = 39,
    MMC3_VARIANT_250 = 40,
    MMC3_VARIANT_263 = 41,
    MMC3_VARIANT_215 = 42,
    MMC3_VARIANT_217 = 43,
    MMC3_VARIANT_126 = 44,
    MMC3_VARIANT_121 = 45,
    MMC3_VARIANT_219 = 46,
    MMC3_VARIANT_256 = 47,
    MMC3_VARIANT_SWITCHER = 63,  // the MMC3 of the 14/116 switcher (switcher_14_116.cpp)
    MMC3_VARIANT_COUNT = 64,  // room for the boards with extra registers
};

struct Mmc3Regs {
    uint8_t bank_select;
    uint8_t bank_regs[8];
    uint8_t irq_latch;
    uint8_t irq_counter;
    uint8_t irq_reload;
    uint8_t irq_enabled;
    uint8_t a12_high;
    uint8_t old_irq_style;
    uint8_t ram_protect_mode;  // 0 none, 1 $A001 enable/protect, 2 MMC6
    uint8_t mmc6_enable;
    uint8_t mmc6_protect;
    uint8_t variant;
    uint8_t ram_bank_register;  // $A001 also selects the PRG RAM bank
    uint8_t a001_value;         // last $A001 value
    uint8_t reserved[3];
    uint64_t a12_fell_at;       // picture-unit dot count when A12 last went low
    // Registers of the boards that put their own logic beside the chip.
    uint8_t outer_a;
    uint8_t outer_b;
    uint8_t ext_regs[4];
    uint8_t ext_index;
    uint8_t ext2_regs[4];
    uint8_t chr_latch;
    uint8_t pending;
    // Mapper 256's registers.
    uint8_t ob_outer;
    uint8_t ob_prg_extra;
    uint8_t ob_prg_base;
    uint8_t ob_prg_mode;
    uint8_t ob_chr_high;
    uint8_t ob_chr_mode;
    uint8_t extra[43];          // further board-specific bytes
};

// A CHR bank after a variant's adjuster: a CHR bank for map_chr_1k, or a
// 1 KB page of the record's CHR RAM.
struct Mmc3ChrBank {
    int bank;
    bool ram;
    bool prg_rom = false;  // 1 KB of PRG ROM (bank taken modulo the PRG size)
};

enum Mmc3VariantFlags : uint8_t {
    MMC3V_NO_IRQ = 0x01,            // no A12 counter hook (Namco 108 group)
    MMC3V_NO_CHR_EXCHANGE = 0x02,   // bank_select bit 7 does not swap the CHR halves
    MMC3V_NO_MIRRORING = 0x04,      // $A000 does nothing
    MMC3V_OLD_IRQ = 0x08,           // old-style counter (fires once per $C001 at latch 0)
};

struct Mmc3VariantOps {
    uint8_t flags = 0;
    // After the core set-up, before the first bank update: hooks of the
    // board's own registers and their power-on values. The FK variant's
    // routine also runs when an iNES 1.0 mapper-4 game changes over to it
    // (mmc3.cpp); it must then leave the core registers alone.
    void (*setup)(Console& c) = nullptr;
    // Maps the PRG itself and returns true, or returns false for the MMC3 layout.
    bool (*prg_override)(Console& c) = nullptr;
    // Each 8 KB bank number of the MMC3 layout (-2 and -1 for the fixed
    // slots). Adjusters apply their masks and outer bits to negative numbers
    // as two's-complement bit operations (-1 AND F = F, -2 AND 1F = 1E):
    // the chip drives all-ones bank lines for its last banks.
    int (*prg_adjust)(Console& c, int bank) = nullptr;
    // Fills the eight 1 KB bank numbers itself and returns true, or false.
    bool (*chr_override)(Console& c, int banks[8]) = nullptr;
    // Each 1 KB bank number, with the slot it is for.
    Mmc3ChrBank (*chr_adjust)(Console& c, int slot, int bank) = nullptr;
    // After PRG and CHR are mapped (nametables that follow CHR registers).
    void (*after_update)(Console& c) = nullptr;
    // Register decode of the board's own registers. decode sees every CPU
    // write to $8000-$FFFF first: it may take it (false) or change the
    // address and value the chip then sees (true). write_low and read_low
    // take the $4020-$7FFF range (the core installs them as hooks).
    bool (*decode)(Console& c, uint16_t& address, uint8_t& value) = nullptr;
    void (*write_low)(Console& c, uint16_t address, uint8_t value) = nullptr;
    uint8_t (*read_low)(Console& c, uint16_t address) = nullptr;
};

bool mmc3_register_variant(uint8_t id, const Mmc3VariantOps* ops);
#define VELTO_MMC3_VARIANT(id, ops) \
    [[maybe_unused]] static const bool velto_mmc3_variant_##id = mmc3_register_variant(id, &(ops))

inline Mmc3Regs& mmc3_regs(Console& c) { return board_regs<Mmc3Regs>(c); }

// Full set-up of an MMC3-based board: the core registers and hooks, then the
// variant's set-up, then the bank update.
void mmc3_setup(Console& c, uint8_t variant);
// Boards that share one set-up routine: the variant of each mapper number.
struct Mmc3BoardVariant {
    uint16_t mapper;
    uint8_t variant;
};
// Puts the chip back in charge of $8000-$FFFF and its counter with the
// registers it has, and maps its banks again (a board that switches chips).
void mmc3_resume(Console& c);
void mmc3_setup_by_mapper(Console& c, const Mmc3BoardVariant* boards, size_t count);
// The chip's register write (address decoded by AND E001).
void mmc3_write_register(Console& c, uint16_t address, uint8_t value);
// PRG then CHR mapping from the registers, through the variant's operations.
void mmc3_update_banks(Console& c);
// The chip's own 8 KB bank number for a PRG slot (-2 and -1 for the fixed
// banks), and the MMC3 PRG layout through the variant's PRG adjuster (for
// overrides that start from it).
int mmc3_prg_layout_bank(const Mmc3Regs& r, int slot);
void mmc3_map_prg_layout(Console& c);
// The variant's PRG adjuster applied to one bank number (unchanged without one).
int mmc3_adjust_prg(Console& c, int bank);
// The NROM-style PRG modes of the multicart boards: 32 KB bank p >> 1, or
// the 16 KB bank p at both $8000 and $C000.
inline void mmc3_map_prg_nrom(Console& c, int p, bool whole_32k) {
    if (whole_32k)
        map_prg_32k(c, p >> 1);
    else
        map_prg_16k_twice(c, p);
}
// One clock of the scanline counter (A12 rise that passed the filter).
void mmc3_clock_counter(Console& c);
// The counter's A12 watcher, installed as ppu_address_seen. The fast line
// renderer recognises the board by this routine.
void mmc3_ppu_address_seen(Console& c, uint16_t address);
bool mmc3_counter_hook_installed(const Console& c);
// The level of A12 the watcher last saw: addresses at that level leave the
// counter and its filter exactly as they are.
bool mmc3_a12_high(const Console& c);
// The plain $6000-$7FFF read: the PRG RAM window when enabled, else open bus
// (and open bus below $6000).
uint8_t mmc3_window_read(Console& c, uint16_t address);
