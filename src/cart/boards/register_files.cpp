// Register-file boards: chips whose bank registers each sit at their own
// address (Sunsoft-4, Taito X1-005 / X1-017, Namco 3446, Irem G-101 and
// similar Asian boards). No IRQs.
#include "cart/board_inits.h"
#include "cart/boards/board_helpers.h"

// ---- Mapper 68 (Sunsoft-4): 2 KB CHR banks, nametables from CHR ROM.
struct Sunsoft4Regs {
    // CHR ROM page numbers for the two ROM nametables; each write forces bit 7 on before storing.
    uint8_t nt_regs[2];
    uint8_t control;
};

static void sunsoft4_nametables(Console& c) {
    const auto& r = board_regs<Sunsoft4Regs>(c);
    // Control bits 0-1 pick the layout in both modes; bit 4 chooses between console nametable RAM
    // (plain mirroring from kCodes) and CHR ROM pages.
    const int m = r.control & 3;
    if (!(r.control & 0x10)) {
        static const int kCodes[4] = {MIRROR_VERTICAL, MIRROR_HORIZONTAL, MIRROR_SINGLE_A, MIRROR_SINGLE_B};
        set_mirroring(c, kCodes[m]);
        return;
    }
    // kWhich[m][i] names which of the two nt_regs nametable slot i uses, e.g. m = 1 gives 0, 0, 1,
    // 1 so the top two slots share page nt_regs[0].
    static const uint8_t kWhich[4][4] = {{0, 1, 0, 1}, {0, 0, 1, 1}, {0, 0, 0, 0}, {1, 1, 1, 1}};
    for (int i = 0; i < 4; i++) set_nametable_slot(c, i, chr_page_ref(c, r.nt_regs[kWhich[m][i]]), true);
}

static void sunsoft4_write_high(Console& c, uint16_t address, uint8_t value) {
    auto& r = board_regs<Sunsoft4Regs>(c);
    if (address < 0xC000) {
        // $8000, $9000, $A000 and $B000 each select one 2 KB slot, 0 to 3, by A12-A13.
        map_chr_2k(c, (address >> 12) - 8, value);
    } else if (address < 0xE000) {
        // A12 picks the register, $C000 for nt_regs[0] and $D000 for nt_regs[1]; the nametables
        // are rebuilt since control may already point at ROM pages.
        r.nt_regs[(address >> 12) & 1] = value | 0x80;
        sunsoft4_nametables(c);
    } else if (address < 0xF000) {
        r.control = value;
        sunsoft4_nametables(c);
    } else {
        // At $F000-$FFFF the low nibble banks $8000-$BFFF and bit 4 enables PRG RAM; the upper 16
        // KB keeps its reset layout.
        map_prg_16k(c, 0, value & 0x0F);
        c.m.cart.prg_ram_enabled = (value >> 4) & 1;
    }
}
VELTO_HOOK(HOOK_WRITE_HIGH, sunsoft4_write_high);

void board_init_sunsoft4(Console& c) { set_write_high(c, sunsoft4_write_high); }

// ---- Mappers 80 and 207 (Taito X1-005): registers at $7EF0-$7EFF; 207 wires
// the CHR bank's top bit to the nametables instead of the mirroring register.
static void taito_x1005_write_low(Console& c, uint16_t address, uint8_t value) {
    // Writes below $7EF0 are dropped and never reach the default handler.
    if (address < 0x7EF0) return;
    if (address >= 0x7F00) {
        default_write_low(c, address, value);
        return;
    }
    const bool m207 = c.cart->mapper == 207;
    const int n = address & 0x0F;
    if (n <= 1) {
        // Registers 0 and 1 act as 2 KB banks built from two 1 KB pages: value 0x13 on register 1
        // fills slots 2 and 3 with 0x12 and 0x13.
        map_chr_1k(c, 2 * n, value & 0xFE);
        map_chr_1k(c, 2 * n + 1, value | 1);
        if (m207) {
            // On mapper 207 bit 7 of the same value picks nametable RAM page 0 or 1; register 0
            // drives nametable slots 0-1 and register 1 drives slots 2-3.
            WindowRef page = record_ref(c, c.m.ppu.nametable_ram + (value >> 7) * 0x400);
            set_nametable_slot(c, 2 * n, page, false);
            set_nametable_slot(c, 2 * n + 1, page, false);
        }
    } else if (n <= 5) {
        // Registers 2-5 fill the upper 1 KB slots 4-7.
        map_chr_1k(c, n + 2, value);
    } else if (n <= 7) {
        if (!m207) set_mirroring(c, (value & 1) ? MIRROR_VERTICAL : MIRROR_HORIZONTAL);
    } else if (n >= 0x0A) {
        // Registers $A-$F pair up onto 8 KB slots 0-2 ($A/$B, $C/$D, $E/$F); registers 8 and 9 do
        // nothing here.
        map_prg_8k(c, (n - 0x0A) >> 1, value);
    }
}
VELTO_HOOK(HOOK_WRITE_LOW, taito_x1005_write_low);

void board_init_taito_x1005(Console& c) {
    // No register reaches slot 3, so this assignment holds for as long as the board runs.
    map_prg_8k(c, 3, -1);
    set_write_low(c, taito_x1005_write_low);
}

// ---- Mapper 82 (Taito X1-017): 2 KB and 1 KB CHR banks whose halves swap.
struct TaitoX1017Regs {
    // Entries 0-1 are the 2 KB banks, stored in 1 KB units, and entries 2-5 the 1 KB banks.
    uint8_t chr_regs[6];
    uint8_t control;
};

static void taito_x1017_chr(Console& c) {
    const auto& r = board_regs<TaitoX1017Regs>(c);
    // Control bit 1 swaps halves: clear puts the 2 KB banks in the first 4 KB and the 1 KB banks
    // at slots 4-7; set does the reverse.
    const int half = (r.control & 2) ? 4 : 0;
    // Shifting right converts the 1 KB number to 2 KB units, e.g. 0x0A selects 2 KB bank 5.
    map_chr_2k(c, half / 2, r.chr_regs[0] >> 1);
    map_chr_2k(c, half / 2 + 1, r.chr_regs[1] >> 1);
    for (int i = 0; i < 4; i++) map_chr_1k(c, (half ^ 4) + i, r.chr_regs[2 + i]);
}

static void taito_x1017_write_low(Console& c, uint16_t address, uint8_t value) {
    // Everything outside $7EF0-$7EFF, including registers 7-9 and $D-$F that are ignored below,
    // passes to the default handler only when outside the range.
    if (address < 0x7EF0 || address > 0x7EFF) {
        default_write_low(c, address, value);
        return;
    }
    auto& r = board_regs<TaitoX1017Regs>(c);
    const int n = address & 0x0F;
    if (n <= 5) {
        r.chr_regs[n] = value;
        taito_x1017_chr(c);
    } else if (n == 6) {
        r.control = value;
        // Register 6 carries mirroring in bit 0 and the CHR swap in bit 1, so both are refreshed.
        set_mirroring(c, (value & 1) ? MIRROR_VERTICAL : MIRROR_HORIZONTAL);
        taito_x1017_chr(c);
    } else if (n >= 0x0A && n <= 0x0C) {
        // Registers $A-$C each bank one 8 KB slot; the two low bits are dropped, e.g. 0x14 selects
        // bank 5.
        map_prg_8k(c, n - 0x0A, value >> 2);
    }
}
VELTO_HOOK(HOOK_WRITE_LOW, taito_x1017_write_low);

void board_init_taito_x1017(Console& c) {
    map_prg_8k(c, 3, -1);
    set_write_low(c, taito_x1017_write_low);
}

// ---- Mapper 76 (Namco 3446): a select / data pair at $8000-$9FFF.
struct SelectRegs {
    uint8_t select;
};

static void namco3446_write_high(Console& c, uint16_t address, uint8_t value) {
    // Only $8000-$9FFF decodes.
    if (address >= 0xA000) return;
    auto& r = board_regs<SelectRegs>(c);
    // Even addresses write the selector; odd addresses write data to the selected register.
    if (!(address & 1)) {
        r.select = value & 7;
    } else if (r.select >= 2 && r.select <= 5) {
        map_chr_2k(c, r.select - 2, value & 0x3F);
    } else if (r.select >= 6) {
        map_prg_8k(c, r.select - 6, value & 0x3F);
    }
}
VELTO_HOOK(HOOK_WRITE_HIGH, namco3446_write_high);

void board_init_namco3446(Console& c) {
    map_prg_8k(c, 2, -2);
    map_prg_8k(c, 3, -1);
    set_write_high(c, namco3446_write_high);
}

// ---- Mapper 32 (Irem G-101): two PRG modes; submapper 1 (Major League) has
// its nametables wired one-screen by the header instead of the register.
struct IremG101Regs {
    uint8_t prg0;
    uint8_t prg_mode;
};

static void irem_g101_prg(Console& c) {
    const auto& r = board_regs<IremG101Regs>(c);
    // The mode swaps which of $8000 and $C000 gets prg0 and which gets bank -2; $A000 is set only
    // by its own register and $E000 stays at -1.
    if (r.prg_mode) {
        map_prg_8k(c, 0, -2);
        map_prg_8k(c, 2, r.prg0);
    } else {
        map_prg_8k(c, 0, r.prg0);
        map_prg_8k(c, 2, -2);
    }
    map_prg_8k(c, 3, -1);
}

static void irem_g101_write_high(Console& c, uint16_t address, uint8_t value) {
    auto& r = board_regs<IremG101Regs>(c);
    switch (address & 0xF000) {
        case 0x8000:
            r.prg0 = value & 0x1F;
            irem_g101_prg(c);
            break;
        case 0x9000:
            // Bit 1 is the PRG mode and bit 0 the mirroring, which submapper 1 ignores.
            r.prg_mode = (value >> 1) & 1;
            if (c.cart->submapper != 1) set_mirroring(c, (value & 1) ? MIRROR_HORIZONTAL : MIRROR_VERTICAL);
            irem_g101_prg(c);
            break;
        case 0xA000: map_prg_8k(c, 1, value & 0x1F); break;
        // $B000-$B007 map the eight 1 KB CHR slots by A0-A2.
        case 0xB000: map_chr_1k(c, address & 7, value); break;
        default: break;
    }
}
VELTO_HOOK(HOOK_WRITE_HIGH, irem_g101_write_high);

void board_init_irem_g101(Console& c) {
    // Slot 1 starts at bank 1 until $A000 is written; irem_g101_prg never touches it.
    map_prg_8k(c, 1, 1);
    irem_g101_prg(c);
    set_write_high(c, irem_g101_write_high);
}

// ---- Mapper 112 (NTDEC / Asder): select at $8000, data at $A000.
static void ntdec_112_write_high(Console& c, uint16_t address, uint8_t value) {
    auto& r = board_regs<SelectRegs>(c);
    // The mask keeps A0, so odd addresses fall through to the default case and do nothing.
    switch (address & 0xE001) {
        case 0x8000: r.select = value & 7; break;
        case 0xA000:
            // Selectors 0-1 map 8 KB PRG slots, 2-3 map 2 KB CHR slots 0-1 (value halved), and 4-7
            // map 1 KB CHR slots 4-7 by number.
            if (r.select <= 1) map_prg_8k(c, r.select, value);
            else if (r.select <= 3) map_chr_2k(c, r.select - 2, value >> 1);
            else map_chr_1k(c, r.select, value);
            break;
        case 0xE000: set_mirroring(c, (value & 1) ? MIRROR_HORIZONTAL : MIRROR_VERTICAL); break;
        default: break;
    }
}
VELTO_HOOK(HOOK_WRITE_HIGH, ntdec_112_write_high);

void board_init_ntdec_112(Console& c) {
    map_prg_8k(c, 2, -2);
    map_prg_8k(c, 3, -1);
    set_write_high(c, ntdec_112_write_high);
}

// ---- Mapper 156 (Daou): sixteen-bit CHR bank words written a byte at a time.
struct DaouRegs {
    uint16_t chr_words[8];
};

static void daou_write_high(Console& c, uint16_t address, uint8_t value) {
    auto& r = board_regs<DaouRegs>(c);
    if (address >= 0xC000 && address <= 0xC00F) {
        // A3 picks words 0-3 or 4-7 and A0-A1 the word, while A2 picks the byte: $C00D writes the
        // high byte of word 5.
        const int i = (address & 8) ? (address & 3) + 4 : (address & 3);
        uint16_t& w = r.chr_words[i];
        w = (address & 4) ? static_cast<uint16_t>((w & 0x00FF) | (value << 8))
                          : static_cast<uint16_t>((w & 0xFF00) | value);
        // The slot is remapped after each byte, so between the two writes it shows a half-updated
        // word.
        map_chr_1k(c, i, w);
    } else if (address == 0xC010) {
        map_prg_16k(c, 0, value);
    } else if (address == 0xC014) {
        set_mirroring(c, (value & 1) ? MIRROR_HORIZONTAL : MIRROR_VERTICAL);
    }
}
VELTO_HOOK(HOOK_WRITE_HIGH, daou_write_high);

void board_init_daou(Console& c) {
    // Single-screen until the game writes $C014.
    set_mirroring(c, MIRROR_SINGLE_A);
    set_write_high(c, daou_write_high);
}

// ---- Mapper 246 (Fong Shen Bang): registers at $6000-$67FF, RAM above.
static void fong_shen_bang_write_low(Console& c, uint16_t address, uint8_t value) {
    if (address >= 0x6000 && address < 0x6800) {
        // Only A0-A2 decode, so the eight registers repeat through $6000-$67FF: 0-3 map 8 KB PRG
        // slots, 4-7 map 2 KB CHR slots.
        const int n = address & 7;
        if (n < 4) map_prg_8k(c, n, value);
        else map_chr_2k(c, n - 4, value);
    } else {
        default_write_low(c, address, value);
    }
}
VELTO_HOOK(HOOK_WRITE_LOW, fong_shen_bang_write_low);

void board_init_fong_shen_bang(Console& c) {
    map_prg_8k(c, 3, -1);
    set_write_low(c, fong_shen_bang_write_low);
}

// ---- Mapper 190 (Magic Kid GooGoo): 16 KB PRG from two ranges, 2 KB CHR.
static void magic_kid_write_high(Console& c, uint16_t address, uint8_t value) {
    // $8000-$9FFF gives banks 0-7 and $C000-$DFFF banks 8-15, both into $8000; $A000-$BFFF maps 2
    // KB CHR by A0-A1; $E000-$FFFF is ignored.
    if (address < 0xA000) map_prg_16k(c, 0, value & 7);
    else if (address < 0xC000) map_chr_2k(c, address & 3, value);
    else if (address < 0xE000) map_prg_16k(c, 0, (value & 7) | 8);
}
VELTO_HOOK(HOOK_WRITE_HIGH, magic_kid_write_high);

void board_init_magic_kid(Console& c) {
    map_prg_16k(c, 1, 0);
    set_mirroring(c, MIRROR_VERTICAL);
    set_write_high(c, magic_kid_write_high);
}

// ---- Mapper 193 (NTDEC TC-112): registers at $6000-$7FFF by A AND 3.
static void ntdec_tc112_write_low(Console& c, uint16_t address, uint8_t value) {
    if (address < 0x6000) return;
    // Only A0-A1 decode, so the four registers repeat across $6000-$7FFF; register 0 maps 4 KB,
    // registers 1-2 map 2 KB slots 2-3, register 3 maps PRG.
    switch (address & 3) {
        case 0: map_chr_4k(c, 0, value >> 2); break;
        case 1:
        case 2: map_chr_2k(c, (address & 3) + 1, value >> 1); break;
        default: map_prg_8k(c, 0, value); break;
    }
}
VELTO_HOOK(HOOK_WRITE_LOW, ntdec_tc112_write_low);

void board_init_ntdec_tc112(Console& c) {
    // No register reaches slots 1-3, so they keep these banks.
    map_prg_8k(c, 1, -3);
    map_prg_8k(c, 2, -2);
    map_prg_8k(c, 3, -1);
    set_write_low(c, ntdec_tc112_write_low);
}
