// Value-latch boards: one register, loaded with the written value, selects
// the banks (and sometimes the mirroring). Most listen at $8000-$FFFF; a few
// decode a register below $8000; mapper 143 only answers a protection read.
#include "cart/board_inits.h"
#include "cart/boards/board_helpers.h"

namespace {

void mirror_by_two_bits(Console& c, int code_index, const int (&codes)[4]) { set_mirroring(c, codes[code_index & 3]); }

constexpr int kAHVB[4] = {MIRROR_SINGLE_A, MIRROR_HORIZONTAL, MIRROR_VERTICAL, MIRROR_SINGLE_B};
constexpr int kAVHB[4] = {MIRROR_SINGLE_A, MIRROR_VERTICAL, MIRROR_HORIZONTAL, MIRROR_SINGLE_B};

}  // namespace

// ---- Mappers 72 and 92 (Jaleco JF-17 / JF-19): banks load on a rising
// command bit; 72 switches $8000, 92 switches $C000.
static void jaleco_jf17_write_high(Console& c, uint16_t, uint8_t value) {
    if (value & 0x80) map_prg_16k(c, c.cart->mapper == 92 ? 1 : 0, value & 0x0F);
    if (value & 0x40) map_chr_8k(c, value & 0x0F);
}
VELTO_HOOK(HOOK_WRITE_HIGH, jaleco_jf17_write_high);

void board_init_jaleco_jf17(Console& c) { set_write_high(c, jaleco_jf17_write_high); }

// ---- Mapper 77 (Irem Napoleon Senki): 2 KB of CHR ROM, 6 KB of CHR RAM.
static void irem_77_write_high(Console& c, uint16_t, uint8_t value) {
    map_prg_32k(c, value & 0x0F);
    map_chr_2k(c, 0, value >> 4);
}
VELTO_HOOK(HOOK_WRITE_HIGH, irem_77_write_high);

void board_init_irem_77(Console& c) {
    map_prg_32k(c, 0);
    map_chr_2k(c, 0, 0);
    for (int i = 2; i < 8; i++) set_chr_slot(c, i, record_ref(c, c.m.cart.chr_ram + (i - 2) * 0x400));
    set_write_high(c, irem_77_write_high);
}

// ---- Mapper 78 (Irem Holy Diver / Jaleco JF-16): submapper 3 (and a
// four-screen header without submapper) switches H/V, the others one-screen.
static void irem_78_write_high(Console& c, uint16_t, uint8_t value) {
    map_prg_16k(c, 0, value & 7);
    map_chr_8k(c, value >> 4);
    const uint8_t sub = c.cart->submapper;
    const bool hv = sub == 3 || (sub == 0 && (c.cart->header[6] & 8));
    if (hv) set_mirroring(c, (value & 8) ? MIRROR_VERTICAL : MIRROR_HORIZONTAL);
    else set_mirroring(c, (value & 8) ? MIRROR_SINGLE_B : MIRROR_SINGLE_A);
}
VELTO_HOOK(HOOK_WRITE_HIGH, irem_78_write_high);

void board_init_irem_78(Console& c) { set_write_high(c, irem_78_write_high); }

// ---- Mapper 97 (Irem TAM-S1): $8000 fixed to the last bank.
static void irem_tams1_write_high(Console& c, uint16_t, uint8_t value) {
    map_prg_16k(c, 1, value & 0x1F);
    mirror_by_two_bits(c, value >> 6, kAHVB);
}
VELTO_HOOK(HOOK_WRITE_HIGH, irem_tams1_write_high);

void board_init_irem_tams1(Console& c) {
    map_prg_16k(c, 0, -1);
    map_prg_16k(c, 1, 0);
    set_write_high(c, irem_tams1_write_high);
}

// ---- Mapper 30 (UNROM 512): 16 KB PRG, CHR RAM banks, and either a
// mirroring bit or four-screen nametables kept in the last 8 KB of CHR RAM.
static bool unrom512_four_screen(const Console& c) { return (c.cart->header[6] & 8) != 0; }

static void unrom512_write_high(Console& c, uint16_t address, uint8_t value) {
    const uint8_t sub = c.cart->submapper;
    if (sub == 2) value = bus_conflict(c, address, value);
    if (c.cart->prg_size > 512 * 1024) {
        map_prg_16k(c, 0, value & 0x7F);
        return;
    }
    map_prg_16k(c, 0, value & 0x1F);
    map_chr_8k(c, (value >> 5) & 3);
    if (sub == 3) set_mirroring(c, (value & 0x80) ? MIRROR_VERTICAL : MIRROR_HORIZONTAL);
    else if (unrom512_four_screen(c) && !(c.cart->header[6] & 1))
        set_mirroring(c, (value & 0x80) ? MIRROR_SINGLE_B : MIRROR_SINGLE_A);
}
VELTO_HOOK(HOOK_WRITE_HIGH, unrom512_write_high);

void board_init_unrom512(Console& c) {
    if (c.cart->submapper == 3) {
        set_mirroring(c, MIRROR_HORIZONTAL);
    } else if (unrom512_four_screen(c)) {
        if (!(c.cart->header[6] & 1)) {
            set_mirroring(c, MIRROR_SINGLE_A);
        } else if (c.cart->chr_is_ram && c.cart->chr_size >= 0x2000) {
            const uint32_t base = c.cart->chr_size - 0x2000;
            for (int i = 0; i < 4; i++)
                set_nametable_slot(c, i, record_ref(c, c.m.cart.chr_ram + base + i * 0x400), false);
        }
    }
    set_write_high(c, unrom512_write_high);
}

// ---- Mapper 188 (Bandai Karaoke Studio): 16 KB banks from the built-in ROM
// or the expansion cartridge; $6000-$7FFF reads the microphone (idle: 3).
static void karaoke_write_high(Console& c, uint16_t, uint8_t value) {
    if (value == 0) map_prg_16k(c, 0, static_cast<int>(c.cart->prg_size / (256 * 1024)) + 7);
    else if (value & 0x10) map_prg_16k(c, 0, value & 7);
    else map_prg_16k(c, 0, (value & 7) | 8);
}
VELTO_HOOK(HOOK_WRITE_HIGH, karaoke_write_high);

static uint8_t karaoke_read_low(Console& c, uint16_t address) { return address >= 0x6000 ? 3 : c.m.open_bus; }
VELTO_HOOK(HOOK_READ_LOW, karaoke_read_low);

void board_init_karaoke(Console& c) {
    map_prg_16k(c, 1, 7);
    set_write_high(c, karaoke_write_high);
    set_read_low(c, karaoke_read_low);
    karaoke_write_high(c, 0x8000, 0);
}

// ---- Mapper 177 (Hengedianzi): 32 KB PRG and the mirroring.
static void hengedianzi_write_high(Console& c, uint16_t, uint8_t value) {
    map_prg_32k(c, value & 0x1F);
    set_mirroring(c, (value & 0x20) ? MIRROR_HORIZONTAL : MIRROR_VERTICAL);
}
VELTO_HOOK(HOOK_WRITE_HIGH, hengedianzi_write_high);

void board_init_hengedianzi(Console& c) {
    map_prg_32k(c, 0);
    set_write_high(c, hengedianzi_write_high);
}

// ---- Mapper 241 (BxROM-like pirate boards with PRG RAM).
static void bxrom_241_write_high(Console& c, uint16_t, uint8_t value) { map_prg_32k(c, value); }
VELTO_HOOK(HOOK_WRITE_HIGH, bxrom_241_write_high);

void board_init_bxrom_241(Console& c) {
    map_prg_32k(c, 0);
    set_write_high(c, bxrom_241_write_high);
}

// ---- Mapper 107 (Magic Dragon): 32 KB PRG and 8 KB CHR from one value.
static void magic_dragon_write_high(Console& c, uint16_t, uint8_t value) {
    map_prg_32k(c, value >> 1);
    map_chr_8k(c, value & 7);
}
VELTO_HOOK(HOOK_WRITE_HIGH, magic_dragon_write_high);

void board_init_magic_dragon(Console& c) {
    set_write_high(c, magic_dragon_write_high);
    magic_dragon_write_high(c, 0x8000, 0);
}

// ---- Mapper 203 (35-in-1): one 16 KB bank in both halves.
static void multi_203_write_high(Console& c, uint16_t, uint8_t value) {
    map_prg_16k_twice(c, value >> 2);
    map_chr_8k(c, value & 3);
}
VELTO_HOOK(HOOK_WRITE_HIGH, multi_203_write_high);

void board_init_multi_203(Console& c) {
    set_write_high(c, multi_203_write_high);
    multi_203_write_high(c, 0x8000, 0);
}

// ---- Mapper 233 (42-in-1 reset-based): 16 or 32 KB by bit 5.
static void multi_233_write_high(Console& c, uint16_t, uint8_t value) {
    const int p = value & 0x1F;
    if (value & 0x20) map_prg_16k_twice(c, p);
    else map_prg_32k(c, p >> 1);
    mirror_by_two_bits(c, value >> 6, kAVHB);
}
VELTO_HOOK(HOOK_WRITE_HIGH, multi_233_write_high);

void board_init_multi_233(Console& c) {
    set_write_high(c, multi_233_write_high);
    multi_233_write_high(c, 0x8000, 0);
}

// ---- Mapper 104 (Golden Five / Pegasus 5-in-1): outer and inner 16 KB banks.
struct GoldenFiveRegs {
    uint8_t outer;
    uint8_t inner;
};

static void golden_five_update(Console& c) {
    const auto& r = board_regs<GoldenFiveRegs>(c);
    map_prg_16k(c, 0, (r.outer << 4) | r.inner);
    map_prg_16k(c, 1, (r.outer << 4) | 0x0F);
}

static void golden_five_write_high(Console& c, uint16_t address, uint8_t value) {
    auto& r = board_regs<GoldenFiveRegs>(c);
    if (address < 0xC000) {
        if (value & 8) r.outer = value & 7;
    } else {
        r.inner = value & 0x0F;
    }
    golden_five_update(c);
}
VELTO_HOOK(HOOK_WRITE_HIGH, golden_five_write_high);

void board_init_golden_five(Console& c) {
    set_write_high(c, golden_five_write_high);
    golden_five_update(c);
}

// ---- Mappers 149 and 533 (Sachen SA-0036, Sachen 3014): one CHR bit.
static void sachen_149_write_high(Console& c, uint16_t, uint8_t value) { map_chr_8k(c, value >> 7); }
VELTO_HOOK(HOOK_WRITE_HIGH, sachen_149_write_high);

void board_init_sachen_149(Console& c) { set_write_high(c, sachen_149_write_high); }

static void sachen_533_write_high(Console& c, uint16_t, uint8_t value) { map_chr_8k(c, (value >> 4) & 1); }
VELTO_HOOK(HOOK_WRITE_HIGH, sachen_533_write_high);

void board_init_sachen_533(Console& c) { set_write_high(c, sachen_533_write_high); }

// ---- Mapper 60 (Reset-based 4-in-1): the board is a plain NROM-128 whose
// first game shows at every reset.
void board_init_reset_4in1(Console& c) {
    map_prg_16k_twice(c, 0);
    map_chr_8k(c, 0);
}

// ---- Mapper 38 (Bit Corp. Crime Busters): register at $7000-$7FFF.
static void bitcorp_38_write_low(Console& c, uint16_t address, uint8_t value) {
    if (address < 0x7000) return;  // nothing answers below $7000, not even RAM
    map_prg_32k(c, value & 3);
    map_chr_8k(c, (value >> 2) & 3);
}
VELTO_HOOK(HOOK_WRITE_LOW, bitcorp_38_write_low);

void board_init_bitcorp_38(Console& c) {
    map_prg_32k(c, 0);
    set_write_low(c, bitcorp_38_write_low);
}

// ---- Mapper 240 (C&E): register at $4020-$5FFF.
static void ce_240_write_low(Console& c, uint16_t address, uint8_t value) {
    if (address >= 0x6000) {
        default_write_low(c, address, value);
        return;
    }
    map_prg_32k(c, value >> 4);
    map_chr_8k(c, value & 0x0F);
}
VELTO_HOOK(HOOK_WRITE_LOW, ce_240_write_low);

void board_init_ce_240(Console& c) {
    map_prg_32k(c, 0);
    set_write_low(c, ce_240_write_low);
}

// ---- Mapper 111 (GTROM / Cheapocabra): register at $5000-$5FFF and
// $7000-$7FFF, CHR RAM.
static void gtrom_write_low(Console& c, uint16_t address, uint8_t value) {
    if ((address >= 0x5000 && address < 0x6000) || address >= 0x7000) {
        map_prg_32k(c, value & 0x0F);
        map_chr_8k(c, (value >> 4) & 1);
    }
}
VELTO_HOOK(HOOK_WRITE_LOW, gtrom_write_low);

void board_init_gtrom(Console& c) {
    map_prg_32k(c, 0);
    set_write_low(c, gtrom_write_low);
}

// ---- Mapper 521 (Dreamtech01): 16 KB PRG at $8000 from $5020, CHR RAM.
static void dreamtech_write_low(Console& c, uint16_t address, uint8_t value) {
    if (address >= 0x6000) default_write_low(c, address, value);
    else if ((address & 0xF030) == 0x5020) map_prg_16k(c, 0, value & 0x0F);
}
VELTO_HOOK(HOOK_WRITE_LOW, dreamtech_write_low);

void board_init_dreamtech(Console& c) {
    set_write_low(c, dreamtech_write_low);
}

// ---- Mappers 133 and 145 (Sachen SA72008, SA72007): register at $41xx
// (any address below $6000 with A bit 8 set).
static void sachen_133_write_low(Console& c, uint16_t address, uint8_t value) {
    if (address >= 0x6000) {
        default_write_low(c, address, value);
    } else if (address & 0x100) {
        map_prg_32k(c, (value >> 2) & 1);
        map_chr_8k(c, value & 3);
    }
}
VELTO_HOOK(HOOK_WRITE_LOW, sachen_133_write_low);

void board_init_sachen_133(Console& c) { set_write_low(c, sachen_133_write_low); }

static void sachen_145_write_low(Console& c, uint16_t address, uint8_t value) {
    if (address >= 0x6000) default_write_low(c, address, value);
    else if (address & 0x100) map_chr_8k(c, value >> 7);
}
VELTO_HOOK(HOOK_WRITE_LOW, sachen_145_write_low);

void board_init_sachen_145(Console& c) { set_write_low(c, sachen_145_write_low); }

// ---- Mapper 147 (Sachen TC-U01-1.5M): register at A AND 4103 = 4102.
static void sachen_147_write_low(Console& c, uint16_t address, uint8_t value) {
    if (address >= 0x6000) {
        default_write_low(c, address, value);
    } else if ((address & 0x4103) == 0x4102) {
        map_prg_32k(c, ((value >> 2) & 1) | ((value >> 6) & 2));
        map_chr_8k(c, (value >> 3) & 0x0F);
    }
}
VELTO_HOOK(HOOK_WRITE_LOW, sachen_147_write_low);

void board_init_sachen_147(Console& c) {
    map_prg_32k(c, 0);
    set_write_low(c, sachen_147_write_low);
}

// ---- Mapper 143 (Sachen SA-NROM): NROM with a protection read at $41xx.
static uint8_t sachen_nrom_read_low(Console& c, uint16_t address) {
    if (address >= 0x6000) return window_byte(c, address);
    if (address & 0x100) return static_cast<uint8_t>((~address & 0x3F) | 0x40);
    return c.m.open_bus;
}
VELTO_HOOK(HOOK_READ_LOW, sachen_nrom_read_low);

void board_init_sachen_nrom(Console& c) { set_read_low(c, sachen_nrom_read_low); }
