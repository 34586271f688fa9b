// Pirate and multicart boards with a few registers of their own (outer and
// inner banks, modes, locks), and the odd single-game boards of the same
// kind. No IRQs.
#include "cart/board_inits.h"
#include "cart/boards/board_helpers.h"

namespace {

struct FourRegs {
    uint8_t regs[4];
};

// If the two bits differ both are flipped, which exchanges them: v = 0x02 with a = 1, b = 3 gives
// 0x08; equal bits leave v unchanged.
uint8_t swap_bits(uint8_t v, int a, int b) {
    const int x = ((v >> a) ^ (v >> b)) & 1;
    return static_cast<uint8_t>(v ^ ((x << a) | (x << b)));
}

}  // namespace

// ---- Mapper 167 (Subor): four registers by A bits 13-14.
static void subor_update(Console& c) {
    const uint8_t* R = board_regs<FourRegs>(c).regs;
    // Bank bits 0-4 come from R2 XOR R3 and bit 5 from bit 4 of R0 XOR R1, e.g. R2 = 0x05, R3 =
    // 0x01 gives 0x04.
    const int b = ((R[2] ^ R[3]) & 0x1F) | (((R[0] ^ R[1]) & 0x10) << 1);
    // R1 bits 2-3 pick the mode: 0 fixes $8000 at 0x20, 1 fixes it at 0x1F, and 2-3 map the pair
    // b|1, b&~1 with the odd bank first.
    switch ((R[1] >> 2) & 3) {
        case 0:
            map_prg_16k(c, 0, 0x20);
            map_prg_16k(c, 1, b);
            break;
        case 1:
            map_prg_16k(c, 0, 0x1F);
            map_prg_16k(c, 1, b);
            break;
        default:
            map_prg_16k(c, 0, b | 1);
            map_prg_16k(c, 1, b & ~1);
            break;
    }
    set_mirroring_hv(c, R[0] & 1);
}

static void subor_write_high(Console& c, uint16_t address, uint8_t value) {
    // A13-A14 pick the register: $8000 writes R0, $A000 R1, $C000 R2, $E000 R3.
    board_regs<FourRegs>(c).regs[(address >> 13) & 3] = value;
    subor_update(c);
}
VELTO_HOOK(HOOK_WRITE_HIGH, subor_write_high);

void board_init_subor(Console& c) {
    set_write_high(c, subor_write_high);
    // Applied at once so the power-on register values set the layout before any write.
    subor_update(c);
}

// ---- Mapper 530 (AX5705): PRG and CHR registers with some data lines swapped.
struct Ax5705Regs {
    uint8_t chr[8];
};

static void ax5705_write_high(Console& c, uint16_t address, uint8_t value) {
    static const uint16_t kChrAddresses[8] = {0xA008, 0xA00A, 0xC000, 0xC002, 0xC008, 0xC00A, 0xE000, 0xE002};
    // Dropping A0 and A4-A11 lets odd addresses reach the same register; A0 is read again below to
    // pick the nibble.
    const uint16_t a = address & 0xF00E;
    if (a == 0x8008) {
        set_mirroring(c, (value & 1) ? MIRROR_HORIZONTAL : MIRROR_VERTICAL);
        return;
    }
    if (a == 0x8000 || a == 0xA000) {
        // PRG values have bits 1 and 3 exchanged, e.g. 0x02 selects bank 0x08.
        map_prg_8k(c, a == 0x8000 ? 0 : 1, swap_bits(value, 1, 3));
        return;
    }
    auto& r = board_regs<Ax5705Regs>(c);
    // The eight addresses are distinct, so at most one register matches; the high nibble's bits 1
    // and 2 are exchanged before storing, e.g. 0x02 becomes 0x40.
    for (int i = 0; i < 8; i++) {
        if (a != kChrAddresses[i]) continue;
        // A bit 0 (outside the decode) picks the nibble.
        if (!(address & 1))
            r.chr[i] = static_cast<uint8_t>((r.chr[i] & 0xF0) | (value & 0x0F));
        else
            r.chr[i] = static_cast<uint8_t>((r.chr[i] & 0x0F) | (swap_bits(value & 0x0F, 1, 2) << 4));
        map_chr_1k(c, i, r.chr[i]);
    }
}
VELTO_HOOK(HOOK_WRITE_HIGH, ax5705_write_high);

void board_init_ax5705(Console& c) {
    // No register reaches slots 2 and 3.
    map_prg_8k(c, 2, -2);
    map_prg_8k(c, 3, -1);
    set_write_high(c, ax5705_write_high);
}

// ---- Mapper 331 (12-in-1): three registers by range.
struct TwelveInOneRegs {
    uint8_t reg_a;
    uint8_t reg_c;
    uint8_t reg_e;
};

static void twelve_in_one_update(Console& c) {
    const auto& r = board_regs<TwelveInOneRegs>(c);
    // reg_e bits 0-1 choose an outer block of eight 16 KB banks.
    const int outer = (r.reg_e & 3) << 3;
    // reg_e bit 3 picks 32 KB mode using reg_a bits 1-2; otherwise reg_a bits 0-2 bank $8000 and
    // $C000 holds the block's last bank, e.g. reg_e = 2, reg_a = 3 give 0x13 and 0x17.
    if (r.reg_e & 8) {
        map_prg_32k(c, ((r.reg_a & 6) | outer) >> 1);
    } else {
        map_prg_16k(c, 0, (r.reg_a & 7) | outer);
        map_prg_16k(c, 1, outer | 7);
    }
    // Each 4 KB CHR half takes bits 3-7 of its register plus the outer block at bit 5.
    map_chr_4k(c, 0, (r.reg_a >> 3) | ((r.reg_e & 3) << 5));
    map_chr_4k(c, 1, (r.reg_c >> 3) | ((r.reg_e & 3) << 5));
    set_mirroring_hv(c, r.reg_e & 4);
}

static void twelve_in_one_write_high(Console& c, uint16_t address, uint8_t value) {
    auto& r = board_regs<TwelveInOneRegs>(c);
    if (address >= 0xE000) r.reg_e = value & 0x0F;
    else if (address >= 0xC000) r.reg_c = value;
    else if (address >= 0xA000) r.reg_a = value;
    else return;
    twelve_in_one_update(c);
}
VELTO_HOOK(HOOK_WRITE_HIGH, twelve_in_one_write_high);

void board_init_twelve_in_one(Console& c) {
    set_write_high(c, twelve_in_one_write_high);
    twelve_in_one_update(c);
}

// ---- Mapper 178 (Education / Waixing): registers at $4800-$4803, CHR RAM.
static void edu_178_update(Console& c) {
    const uint8_t* R = board_regs<FourRegs>(c).regs;
    set_mirroring_hv(c, R[0] & 1);
    // The 16 KB base joins R2 above R1's low three bits, e.g. R2 = 1, R1 = 5 give 13.
    const int b = (R[2] << 3) | (R[1] & 7);
    // R0 bits 1-2 pick the mode; with b = 13, mode 0 maps 12 and 13, mode 2 maps 13 twice, modes 1
    // and 3 map 13 and 15.
    switch ((R[0] >> 1) & 3) {
        case 0:
            map_prg_16k(c, 0, b & ~1);
            map_prg_16k(c, 1, b | 1);
            break;
        case 2: map_prg_16k_twice(c, b); break;
        default:
            map_prg_16k(c, 0, b);
            map_prg_16k(c, 1, b | 7);
            break;
    }
}

static void edu_178_write_low(Console& c, uint16_t address, uint8_t value) {
    // Only $4800-$4803 are registers; every other address goes to the default handler.
    if ((address & 0xFFFC) == 0x4800) {
        board_regs<FourRegs>(c).regs[address & 3] = value;
        edu_178_update(c);
    } else {
        default_write_low(c, address, value);
    }
}
VELTO_HOOK(HOOK_WRITE_LOW, edu_178_write_low);

void board_init_edu_178(Console& c) {
    set_write_low(c, edu_178_write_low);
    edu_178_update(c);
}

// ---- Mapper 162 (Waixing FS304): registers at $5000-$53FF.
static void fs304_update(Console& c) {
    const uint8_t* R = board_regs<FourRegs>(c).regs;
    // R3 bit 2 lets R0 bit 1 drive bank bit 1; otherwise it is held at 1.
    const int b1 = (R[3] & 4) ? (R[0] >> 1) & 1 : 1;
    int b0;
    // With R3 bit 0 set, bank bit 0 follows R0 bit 0 when R3 bit 2 is set and is 1 otherwise; with
    // it clear, R1 bit 1 supplies it.
    if (R[3] & 1) b0 = (R[3] & 4) ? R[0] & 1 : 1;
    else b0 = (R[1] >> 1) & 1;
    // Bits 2-3 come from R0 bits 2-3 and bits 4-5 from R2; with all registers zero the bank is 2,
    // since bit 1 is held at 1.
    map_prg_32k(c, (b1 << 1) | b0 | (((R[0] >> 2) & 3) << 2) | ((R[2] & 3) << 4));
}

static void fs304_write_low(Console& c, uint16_t address, uint8_t value) {
    if (address >= 0x5000 && address < 0x5400) {
        // A8-A9 pick the register, so each one fills a 256-byte page: $5000-$50FF is R0 up to
        // $5300-$53FF for R3.
        board_regs<FourRegs>(c).regs[(address >> 8) & 3] = value;
        fs304_update(c);
    } else {
        default_write_low(c, address, value);
    }
}
VELTO_HOOK(HOOK_WRITE_LOW, fs304_write_low);

void board_init_fs304(Console& c) {
    set_write_low(c, fs304_write_low);
    fs304_update(c);
}

// ---- Mapper 164 (Waixing / Dongda): registers at $5000, $5100 and $5300.
static void dongda_update(Console& c) {
    const uint8_t* R = board_regs<FourRegs>(c).regs;
    // R1 bits 0-1 give the outer block, placed at bit 5 in 16 KB units.
    const int hi = (R[1] & 3) << 5;
    // R0 bit 4 picks 32 KB mode, where hi is halved into 32 KB units and R3 bit 7 sets mirroring.
    if (R[0] & 0x10) {
        map_prg_32k(c, (R[0] & 0x0F) | (hi >> 1));
        set_mirroring(c, (R[3] & 0x80) ? MIRROR_VERTICAL : MIRROR_HORIZONTAL);
    } else {
        map_prg_16k(c, 0, (R[0] & 0x0F) | ((R[0] >> 1) & 0x10) | hi);
        // $C000 gets 0x1C or 0x1E, by R0 bit 0, when R0 bit 6 is set, and 0x1F otherwise, plus the
        // outer block.
        map_prg_16k(c, 1, ((R[0] & 0x40) ? ((R[0] & 1) << 1) | 0x1C : 0x1F) | hi);
        set_mirroring(c, MIRROR_VERTICAL);
    }
}

static void dongda_write_low(Console& c, uint16_t address, uint8_t value) {
    auto& R = board_regs<FourRegs>(c).regs;
    // $5200 has no register and goes to the default handler, so R[2] is never written.
    switch (address & 0xFF00) {
        case 0x5000: R[0] = value; break;
        case 0x5100: R[1] = value; break;
        case 0x5300: R[3] = value; break;
        default: default_write_low(c, address, value); return;
    }
    dongda_update(c);
}
VELTO_HOOK(HOOK_WRITE_LOW, dongda_write_low);

void board_init_dongda(Console& c) {
    set_write_low(c, dongda_write_low);
    dongda_update(c);
}

// ---- Mapper 53 (Supervision 16-in-1): outer register at $6000-$7FFF that
// locks itself, 8 KB of the outer block at $6000; submapper 1 has the 32 KB
// menu EPROM at the end of the PRG instead of the start.
struct SupervisionRegs {
    // reg0 is the outer register at $6000, reg1 the inner bank at $8000, base the first 8 KB bank
    // of the menu, and offset the shift that skips or keeps the menu.
    uint8_t reg0;
    uint8_t reg1;
    int32_t base;
    int32_t offset;
};

static void supervision_update(Console& c) {
    const auto& r = board_regs<SupervisionRegs>(c);
    // Each outer step is 16 banks of 8 KB, e.g. reg0 = 3 with offset 4 gives o = 52.
    const int o = ((r.reg0 & 0x0F) << 4) + r.offset;
    // The $6000-$7FFF window shows the block's last 8 KB in both modes.
    map_rom_window(c, o + 0x0F);
    // With reg0 bit 4 clear the 32 KB menu fills $8000-$FFFF; once set, reg1 bits 0-2 pick a 16 KB
    // bank and the block's last 16 KB sits at $C000.
    if (!(r.reg0 & 0x10)) {
        for (int i = 0; i < 4; i++) map_prg_8k(c, i, r.base + i);
    } else {
        const int b = ((r.reg1 & 7) << 1) + o;
        map_prg_8k(c, 0, b);
        map_prg_8k(c, 1, b + 1);
        map_prg_8k(c, 2, o + 0x0E);
        map_prg_8k(c, 3, o + 0x0F);
    }
    set_mirroring_hv(c, r.reg0 & 0x20);
}

static void supervision_write_low(Console& c, uint16_t address, uint8_t value) {
    if (address < 0x6000) return;
    auto& r = board_regs<SupervisionRegs>(c);
    // Once bit 4 is set, further $6000-$7FFF writes are ignored; nothing here clears it.
    if (r.reg0 & 0x10) return;
    r.reg0 = value;
    supervision_update(c);
}
VELTO_HOOK(HOOK_WRITE_LOW, supervision_write_low);

static void supervision_write_high(Console& c, uint16_t, uint8_t value) {
    board_regs<SupervisionRegs>(c).reg1 = value;
    supervision_update(c);
}
VELTO_HOOK(HOOK_WRITE_HIGH, supervision_write_high);

void board_init_supervision(Console& c) {
    auto& r = board_regs<SupervisionRegs>(c);
    if (c.cart->submapper == 1) {
        // On submapper 1 the menu is the last four 8 KB banks, e.g. 544 KB gives 68 banks and base
        // 64; elsewhere games sit 32 KB past the menu.
        r.base = static_cast<int32_t>(c.cart->prg_size / 0x2000) - 4;
        r.offset = 0;
    } else {
        r.base = 0;
        r.offset = 4;
    }
    map_chr_8k(c, 0);
    set_write_low(c, supervision_write_low);
    set_write_high(c, supervision_write_high);
    supervision_update(c);
}

// ---- Mapper 51 (11-in-1 Ball Games): bank and mode, 8 KB of ROM at $6000.
struct BallGamesRegs {
    uint8_t mode;
    uint8_t bank;
};

static void ball_games_update(Console& c) {
    const auto& r = board_regs<BallGamesRegs>(c);
    // Region 0 is the $6000 window and regions 1-4 are 8 KB slots 0-3.
    for (int region = 0; region < 5; region++) {
        const uint16_t a = static_cast<uint16_t>(0x6000 + region * 0x2000);
        // The low bit follows A13. With bank 1, mode 1 gives 4, 5, 6, 7; mode 0 gives 4, 5, 0x0E,
        // 0x0F; mode 3 gives 6, 7, 6, 7.
        int b = (r.bank << 2) | ((a >> 13) & 1);
        // $6000 also has A14 set, so its bank takes 0x0C here too in modes 0 and 2.
        if ((a & 0x4000) && !(r.mode & 1)) b |= 0x0C;
        if (a == 0x6000) b |= 0x20;
        // Mode 2 forces bit 1 everywhere; otherwise bit 1 follows A14, so $6000 always has it:
        // bank 1 in mode 1 gives 0x27 there.
        b |= r.mode == 2 ? 2 : (a >> 13) & 2;
        if (a == 0x6000) map_rom_window(c, b);
        else map_prg_8k(c, region - 1, b);
    }
    set_mirroring_hv(c, r.mode == 3);
}

static void ball_games_write_low(Console& c, uint16_t address, uint8_t value) {
    if (address < 0x6000) return;
    auto& r = board_regs<BallGamesRegs>(c);
    // Mode bit 0 comes from value bit 1 and mode bit 1 from value bit 4.
    r.mode = ((value >> 1) & 1) | ((value >> 3) & 2);
    ball_games_update(c);
}
VELTO_HOOK(HOOK_WRITE_LOW, ball_games_write_low);

static void ball_games_write_high(Console& c, uint16_t address, uint8_t value) {
    auto& r = board_regs<BallGamesRegs>(c);
    r.bank = value & 0x0F;
    // Only $C000-$FFFF writes update mode bit 1; $8000-$BFFF writes keep both mode bits.
    if (address >= 0xC000) r.mode = (r.mode & 1) | ((value >> 3) & 2);
    ball_games_update(c);
}
VELTO_HOOK(HOOK_WRITE_HIGH, ball_games_write_high);

void board_init_ball_games(Console& c) {
    // Mode 1 before any write gives plain 32 KB banking.
    board_regs<BallGamesRegs>(c).mode = 1;
    map_chr_8k(c, 0);
    set_write_low(c, ball_games_write_low);
    set_write_high(c, ball_games_write_high);
    ball_games_update(c);
}

// ---- Mapper 228 (Active Enterprises Action 52 / Cheetahmen II): the bank
// comes from the written address; chip 3 does not exist and decodes as chip 2.
// Four nibbles of RAM at $5FF0-$5FFF.
struct Action52Regs {
    uint8_t nibbles[4];
};

static void action52_write_high(Console& c, uint16_t address, uint8_t value) {
    set_mirroring_hv(c, address & 0x2000);
    // CHR bank puts A0-A3 above the value's low two bits, e.g. address $8005 with value 2 gives
    // bank 22.
    map_chr_8k(c, ((address & 0x0F) << 2) | (value & 3));
    int chip = (address >> 11) & 3;
    if (chip == 3) chip = 2;
    // At $9840 A11-A12 read chip 3, which becomes 2, and A6-A10 give 1, so b = 0x41; A5 clear then
    // maps 32 KB bank 0x20.
    const int b = (chip << 5) | ((address >> 6) & 0x1F);
    if (address & 0x20) map_prg_16k_twice(c, b);
    else map_prg_32k(c, b >> 1);
}
VELTO_HOOK(HOOK_WRITE_HIGH, action52_write_high);

static void action52_write_low(Console& c, uint16_t address, uint8_t value) {
    // Only the low nibble is stored and only A0-A1 select, so $5FF0, $5FF4, $5FF8 and $5FFC share
    // one cell.
    if (address >= 0x5FF0 && address <= 0x5FFF) board_regs<Action52Regs>(c).nibbles[address & 3] = value & 0x0F;
}
VELTO_HOOK(HOOK_WRITE_LOW, action52_write_low);

static uint8_t action52_read_low(Console& c, uint16_t address) {
    if (address >= 0x5FF0 && address <= 0x5FFF) return board_regs<Action52Regs>(c).nibbles[address & 3];
    return c.m.open_bus;
}
VELTO_HOOK(HOOK_READ_LOW, action52_read_low);

void board_init_action52(Console& c) {
    set_write_high(c, action52_write_high);
    set_write_low(c, action52_write_low);
    set_read_low(c, action52_read_low);
    // Power-on acts as a write of 0 to $8000: PRG 32 KB bank 0, CHR bank 0, and mirroring from a
    // clear A13.
    action52_write_high(c, 0x8000, 0);
}

// ---- Mapper 234 (Maxi 15): the registers latch the value the CPU reads at
// two address ranges; a write there reads the ROM first (bus conflict).
struct Maxi15Regs {
    uint8_t reg0;
    uint8_t reg1;
};

static void maxi15_update(Console& c) {
    const auto& r = board_regs<Maxi15Regs>(c);
    set_mirroring_hv(c, r.reg0 & 0x80);
    // reg0 bit 6 clear takes PRG and CHR from reg0's nibble with two CHR bits from reg1; set lets
    // reg1 bit 0 supply PRG bit 0 and three CHR bits.
    if (!(r.reg0 & 0x40)) {
        map_prg_32k(c, r.reg0 & 0x0F);
        map_chr_8k(c, ((r.reg0 & 0x0F) << 2) | ((r.reg1 >> 4) & 3));
    } else {
        map_prg_32k(c, (r.reg0 & 0x0E) | (r.reg1 & 1));
        map_chr_8k(c, ((r.reg0 & 0x0E) << 2) | ((r.reg1 >> 4) & 7));
    }
}

static uint8_t maxi15_prg_read_filter(Console& c, uint16_t address, uint8_t value) {
    auto& r = board_regs<Maxi15Regs>(c);
    if (address >= 0xFF80 && address <= 0xFF9F) {
        // reg0 latches only while its low six bits are zero, e.g. a read of 0x40 latches and keeps
        // it open, while 0x05 locks it.
        if (r.reg0 & 0x3F) return value;
        r.reg0 = value;
    } else if (address >= 0xFFE8 && address <= 0xFFF7) {
        // reg1 latches on every read in this range.
        r.reg1 = value;
    } else {
        return value;
    }
    maxi15_update(c);
    return value;
}
VELTO_HOOK(HOOK_PRG_READ_FILTER, maxi15_prg_read_filter);

static void maxi15_write_high(Console& c, uint16_t address, uint8_t value) {
    // A write latches the value bus_conflict returns, through the same path as a read at that
    // address.
    maxi15_prg_read_filter(c, address, bus_conflict(c, address, value));
}
VELTO_HOOK(HOOK_WRITE_HIGH, maxi15_write_high);

void board_init_maxi15(Console& c) {
    set_prg_read_filter(c, maxi15_prg_read_filter);
    set_write_high(c, maxi15_write_high);
    maxi15_update(c);
}

// ---- Mapper 186 (Fukutake Study Box): registers at $4200, 2816 bytes of
// board RAM at $4400-$4EFF, 32 KB of PRG RAM banked at $6000.
struct StudyBoxRegs {
    uint8_t regs[4];
    // 0x4F00 - 0x4400 = 2816 bytes for $4400-$4EFF.
    uint8_t ram[0x4F00 - 0x4400];
};

static void study_box_update(Console& c) {
    const auto& r = board_regs<StudyBoxRegs>(c);
    // reg0 bits 6-7 pick one of four 8 KB PRG RAM banks for $6000, enabled and writable after
    // every update.
    map_prg_ram_8k(c, r.regs[0] >> 6);
    c.m.cart.prg_ram_enabled = 1;
    c.m.cart.prg_ram_writable = 1;
    // reg1 banks $8000 and $C000 is fixed at bank 0.
    map_prg_16k(c, 0, r.regs[1]);
    map_prg_16k(c, 1, 0);
}

static void study_box_write_low(Console& c, uint16_t address, uint8_t value) {
    auto& r = board_regs<StudyBoxRegs>(c);
    if (address >= 0x4200 && address <= 0x42FF) {
        // Only A0-A1 decode, so four registers repeat across $4200-$42FF.
        r.regs[address & 3] = value;
        study_box_update(c);
    } else if (address >= 0x4400 && address <= 0x4EFF) {
        r.ram[address - 0x4400] = value;
    } else {
        default_write_low(c, address, value);
    }
}
VELTO_HOOK(HOOK_WRITE_LOW, study_box_write_low);

static uint8_t study_box_read_low(Console& c, uint16_t address) {
    if (address >= 0x6000) return window_byte(c, address);
    if (address >= 0x4400 && address <= 0x4EFF) return board_regs<StudyBoxRegs>(c).ram[address - 0x4400];
    // Register reads return fixed values, never the values written.
    if (address == 0x4202) return 0x40;
    if (address >= 0x4200 && address <= 0x4203) return 0;
    if (address >= 0x4204 && address <= 0x42FF) return 0xFF;
    return c.m.open_bus;
}
VELTO_HOOK(HOOK_READ_LOW, study_box_read_low);

void board_init_study_box(Console& c) {
    set_write_low(c, study_box_write_low);
    set_read_low(c, study_box_read_low);
    study_box_update(c);
}

// ---- Mapper 302 (Kaiser KS7057): 2 KB PRG pages at $6000-$9FFF from eight
// nibble registers; $A000-$FFFF fixed.
struct Ks7057Regs {
    uint8_t regs[8];
};

static uint8_t ks7057_page_byte(Console& c, int reg, uint16_t address) {
    // Page count in 2 KB units; the modulo wraps register values and an empty PRG reads open bus,
    // e.g. 128 KB gives 64 pages and value 0x45 selects page 5.
    const uint32_t pages = c.cart->prg_size / 0x800;
    if (pages == 0) return c.m.open_bus;
    const uint32_t page = board_regs<Ks7057Regs>(c).regs[reg] % pages;
    return c.cart->image[c.cart->prg_offset + page * 0x800 + (address & 0x7FF)];
}

static void ks7057_write_high(Console& c, uint16_t address, uint8_t value) {
    if (address < 0xA000) {
        set_mirroring(c, (value & 1) ? MIRROR_HORIZONTAL : MIRROR_VERTICAL);
    } else if (address >= 0xB000 && address < 0xF000) {
        auto& r = board_regs<Ks7057Regs>(c);
        // A11 steps from $B000 and A1 adds one, so $C802 gives register 4; $E802 gives 8 and is
        // dropped.
        const int i = ((address - 0xB000) >> 11) + ((address >> 1) & 1);
        if (i > 7) return;
        // A0 picks the nibble: odd writes the high nibble, even the low one.
        if (address & 1)
            r.regs[i] = static_cast<uint8_t>((r.regs[i] & 0x0F) | ((value & 0x0F) << 4));
        else
            r.regs[i] = static_cast<uint8_t>((r.regs[i] & 0xF0) | (value & 0x0F));
    }
}
VELTO_HOOK(HOOK_WRITE_HIGH, ks7057_write_high);

static uint8_t ks7057_read_low(Console& c, uint16_t address) {
    if (address < 0x6000) return c.m.open_bus;
    // $6000-$7FFF uses registers 4-7 by A11-A12: $6000 reads through register 4, $7800 through
    // register 7.
    return ks7057_page_byte(c, 4 + ((address >> 11) & 3), address);
}
VELTO_HOOK(HOOK_READ_LOW, ks7057_read_low);

static uint8_t ks7057_prg_read_filter(Console& c, uint16_t address, uint8_t value) {
    if (address >= 0xA000) return value;
    // $8000-$9FFF bytes are replaced from registers 0-3 by A11-A12, so the mapped bank there is
    // never seen.
    return ks7057_page_byte(c, (address >> 11) & 3, address);
}
VELTO_HOOK(HOOK_PRG_READ_FILTER, ks7057_prg_read_filter);

void board_init_ks7057(Console& c) {
    // Only $A000-$FFFF shows these banks; the read filter covers $8000-$9FFF.
    map_prg_8k(c, 1, 0x0D);
    map_prg_16k(c, 1, 7);
    set_mirroring(c, MIRROR_HORIZONTAL);
    set_write_high(c, ks7057_write_high);
    set_read_low(c, ks7057_read_low);
    set_prg_read_filter(c, ks7057_prg_read_filter);
}

// ---- Mapper 218 (Magic Floor): no CHR memory; the pattern tables are the
// console's own nametable RAM, wired by the header's mirroring bits.
void board_init_magic_floor(Console& c) {
    const uint8_t h6 = c.cart->header[6];
    int mirroring;
    for (int i = 0; i < 8; i++) {
        int page;
        // Header byte 6 bits 0 and 3 pick the wiring: 0 gives pages 0,0,1,1,... by slot bit 1, 1
        // alternates pages, 8 gives page 0 for the first 4 KB and page 1 for the second, and 9
        // uses page 0 throughout.
        switch (h6 & 9) {
            case 0: page = (i >> 1) & 1; break;
            case 1: page = i & 1; break;
            case 8: page = (i >> 2) & 1; break;
            default: page = 0; break;
        }
        // Each 1 KB CHR slot points into console nametable RAM, so tile writes to nametables
        // change the patterns.
        set_chr_slot(c, i, record_ref(c, c.m.ppu.nametable_ram + page * 0x400));
    }
    switch (h6 & 9) {
        case 0: mirroring = MIRROR_HORIZONTAL; break;
        case 1: mirroring = MIRROR_VERTICAL; break;
        case 8: mirroring = MIRROR_SINGLE_A; break;
        default: mirroring = MIRROR_SINGLE_B; break;
    }
    set_mirroring(c, mirroring);
}

// ---- Mapper 175 (Kaiser KS-122): the bank register takes effect when the
// CPU reads the reset vector.
struct Ks122Regs {
    uint8_t reg;
};

static void ks122_update(Console& c) {
    const int r = board_regs<Ks122Regs>(c).reg;
    map_prg_16k_twice(c, r);
    map_chr_8k(c, r);
}

static void ks122_write_high(Console& c, uint16_t address, uint8_t value) {
    // $8000-$8FFF sets mirroring from bit 2; $A000-$AFFF only stores the bank, which shows at the
    // next $FFFC read.
    if (address < 0x9000) set_mirroring(c, (value & 4) ? MIRROR_HORIZONTAL : MIRROR_VERTICAL);
    else if (address >= 0xA000 && address < 0xB000) board_regs<Ks122Regs>(c).reg = value & 0x0F;
}
VELTO_HOOK(HOOK_WRITE_HIGH, ks122_write_high);

static uint8_t ks122_prg_read_filter(Console& c, uint16_t address, uint8_t value) {
    // Each read of $FFFC maps the stored bank into both PRG halves and as the 8 KB CHR bank.
    if (address == 0xFFFC) ks122_update(c);
    return value;
}
VELTO_HOOK(HOOK_PRG_READ_FILTER, ks122_prg_read_filter);

void board_init_ks122(Console& c) {
    set_write_high(c, ks122_write_high);
    set_prg_read_filter(c, ks122_prg_read_filter);
    ks122_update(c);
}

// ---- Mapper 170 (Fujiya): a one-bit protection latch.
struct FujiyaRegs {
    uint8_t latch;
};

static void fujiya_write_low(Console& c, uint16_t address, uint8_t value) {
    // Only value bit 6 is kept, moved to bit 7, e.g. 0x40 stores 0x80; other addresses are
    // ignored.
    if (address == 0x6502 || address == 0x7000) board_regs<FujiyaRegs>(c).latch = (value << 1) & 0x80;
}
VELTO_HOOK(HOOK_WRITE_LOW, fujiya_write_low);

static uint8_t fujiya_read_low(Console& c, uint16_t address) {
    // The latch is ORed with 0x77, so reads give 0xF7 or 0x77.
    if (address == 0x7777 || address == 0x7001) return board_regs<FujiyaRegs>(c).latch | 0x77;
    return c.m.open_bus;
}
VELTO_HOOK(HOOK_READ_LOW, fujiya_read_low);

void board_init_fujiya(Console& c) {
    map_prg_32k(c, 0);
    map_chr_8k(c, 0);
    set_write_low(c, fujiya_write_low);
    set_read_low(c, fujiya_read_low);
}

// ---- Mapper 171 (Kaiser KS-7058): two 4 KB CHR registers.
static void ks7058_write_high(Console& c, uint16_t address, uint8_t value) {
    // $F000-$FFFF with A7 clear banks CHR slot 0 and with A7 set slot 1, e.g. $F0FF writes slot 1;
    // other addresses do nothing.
    switch (address & 0xF080) {
        case 0xF000: map_chr_4k(c, 0, value); break;
        case 0xF080: map_chr_4k(c, 1, value); break;
        default: break;
    }
}
VELTO_HOOK(HOOK_WRITE_HIGH, ks7058_write_high);

void board_init_ks7058(Console& c) {
    map_prg_32k(c, 0);
    set_write_high(c, ks7058_write_high);
}

// ---- Mapper 4095 (Super Mario Bros. Malee 2): 2 KB of the PRG ROM at
// $6000-$67FF, 2 KB of RAM at $7000-$77FF. The ROM offset wraps at the PRG
// size so a short image never reads past its end.
static uint8_t malee2_read_low(Console& c, uint16_t address) {
    if (address >= 0x6000 && address < 0x6800) {
        // Example: $6123 reads offset 0x8123, which a 32 KB image wraps to 0x0123.
        const uint32_t off = (0x8000u + (address & 0x7FFu)) % c.cart->prg_size;
        return c.cart->image[c.cart->prg_offset + off];
    }
    // Both $7000-$77FF paths use the first 2 KB of PRG RAM; writes elsewhere below $8000 are
    // dropped.
    if (address >= 0x7000 && address < 0x7800) return c.m.cart.prg_ram[address & 0x7FF];
    return c.m.open_bus;
}
VELTO_HOOK(HOOK_READ_LOW, malee2_read_low);

static void malee2_write_low(Console& c, uint16_t address, uint8_t value) {
    if (address >= 0x7000 && address < 0x7800) c.m.cart.prg_ram[address & 0x7FF] = value;
}
VELTO_HOOK(HOOK_WRITE_LOW, malee2_write_low);

void board_init_malee2(Console& c) {
    map_prg_32k(c, 0);
    set_read_low(c, malee2_read_low);
    set_write_low(c, malee2_write_low);
}
