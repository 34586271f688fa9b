// Address-latch boards and multicarts: the written address (and sometimes
// the value) selects the banks. They listen at $8000-$FFFF unless noted.
// "Both halves" is one 16 KB bank at $8000 and $C000 (map_prg_16k_twice).
#include "cart/board_inits.h"
#include "cart/boards/board_helpers.h"

namespace {

// 16 KB bank b in both halves when `nrom128`, else the 32 KB bank b >> 1.
void map_prg_16_or_32(Console& c, bool nrom128, int b) {
    // Example with b = 5: when nrom128 is true, the 16 KB bank 5 appears at both $8000 and $C000;
    // when it is false, the 32 KB bank 2 (16 KB banks 4 and 5) is mapped. Bit 0 of b therefore has
    // no effect in 32 KB mode.
    if (nrom128) map_prg_16k_twice(c, b);
    else map_prg_32k(c, b >> 1);
}

// The boards here that keep state between writes read this block through board_regs<LatchRegs>,
// and each one gives the fields its own meaning. reg and reg1 are 16 bits wide so that they can
// hold a whole written address, not just a data byte. Only the T-262 board uses locked.
struct LatchRegs {
    uint16_t reg;
    uint16_t reg1;
    uint8_t outer;
    uint8_t inner;
    uint8_t latch;
    uint8_t locked;
};

}  // namespace

// Boards whose set-up is a write of 0 to $8000 and whose whole state is the
// banking that write makes.
#define VELTO_ADDRESS_LATCH(name)                                 \
    VELTO_HOOK(HOOK_WRITE_HIGH, name##_write_high);               \
    void board_init_##name(Console& c) {                          \
        set_write_high(c, name##_write_high);                     \
        name##_write_high(c, 0x8000, 0);                          \
    }

// ---- Mapper 15 (100-in-1 Contra Function 16): four PRG modes by A AND 3.
static void contra100_write_high(Console& c, uint16_t address, uint8_t value) {
    // Value bits 0-5 give the bank, bit 6 gives the mirroring, and bit 7 is used only in mode 2 to
    // pick the 8 KB half. Example with value $05: mode 0 maps banks 4 and 5, and mode 1 maps bank
    // 5 at $8000 and bank 7 (5 | 7) at $C000. In mode 2, value $85 puts 8 KB bank 11 ((5 << 1) |
    // 1) in all four slots.
    const int bank = value & 0x3F;
    set_mirroring_hv(c, value & 0x40);
    switch (address & 3) {
        case 0:
            map_prg_16k(c, 0, bank & 0x3E);
            map_prg_16k(c, 1, bank | 1);
            break;
        case 1:
            map_prg_16k(c, 0, bank);
            map_prg_16k(c, 1, bank | 7);
            break;
        case 2:
            for (int i = 0; i < 4; i++) map_prg_8k(c, i, (bank << 1) | (value >> 7));
            break;
        default: map_prg_16k_twice(c, bank); break;
    }
}
// Because set-up writes 0 to $8000, the board starts in mode 0 with banks 0 and 1 and with
// vertical mirroring.
VELTO_ADDRESS_LATCH(contra100)

// ---- Mapper 41 (Caltron 6-in-1): outer register in the address at $6000.
static void caltron_update(Console& c) {
    // PRG takes outer bits 0-2. For CHR, outer bits 3-4 move to bits 2-3 and inner supplies bits
    // 0-1. Example: outer $1C selects 32 KB bank 4, and CHR bank $0C | inner.
    const auto& r = board_regs<LatchRegs>(c);
    map_prg_32k(c, r.outer & 7);
    map_chr_8k(c, ((r.outer >> 1) & 0x0C) | r.inner);
}

static void caltron_write_low(Console& c, uint16_t address, uint8_t) {
    // Only $6000-$67FF is decoded, and the data byte is ignored: the low address byte becomes
    // outer, and A5 picks the mirroring.
    if (address < 0x6000 || address >= 0x6800) return;
    board_regs<LatchRegs>(c).outer = address & 0xFF;
    set_mirroring_hv(c, address & 0x20);
    caltron_update(c);
}
VELTO_HOOK(HOOK_WRITE_LOW, caltron_write_low);

static void caltron_write_high(Console& c, uint16_t, uint8_t value) {
    auto& r = board_regs<LatchRegs>(c);
    // Inner CHR bits can be changed only while outer bit 2 is set. Any other write to $8000-$FFFF
    // is dropped without remapping.
    if (!(r.outer & 4)) return;
    r.inner = value & 3;
    caltron_update(c);
}
VELTO_HOOK(HOOK_WRITE_HIGH, caltron_write_high);

void board_init_caltron(Console& c) {
    set_write_low(c, caltron_write_low);
    set_write_high(c, caltron_write_high);
    caltron_update(c);
}

// ---- Mapper 46 (Rumble Station 15-in-1): outer at $6000, inner at $8000.
static void rumble_station_update(Console& c) {
    const auto& r = board_regs<LatchRegs>(c);
    // The 32 KB PRG bank is the outer low nibble times 2 plus inner bit 0. The CHR bank is the
    // outer high nibble times 8 plus inner bits 4-6. Example: outer $21 and inner $31 give PRG
    // bank 3 and CHR bank 19.
    map_prg_32k(c, ((r.outer & 0x0F) << 1) | (r.inner & 1));
    map_chr_8k(c, ((r.outer >> 4) << 3) | ((r.inner >> 4) & 7));
}

static void rumble_station_write_low(Console& c, uint16_t address, uint8_t value) {
    // Every write from $6000 to $7FFF stores the whole data byte as outer, whatever the exact
    // address.
    if (address < 0x6000) return;
    board_regs<LatchRegs>(c).outer = value;
    rumble_station_update(c);
}
VELTO_HOOK(HOOK_WRITE_LOW, rumble_station_write_low);

static void rumble_station_write_high(Console& c, uint16_t, uint8_t value) {
    board_regs<LatchRegs>(c).inner = value;
    rumble_station_update(c);
}
VELTO_HOOK(HOOK_WRITE_HIGH, rumble_station_write_high);

void board_init_rumble_station(Console& c) {
    set_write_low(c, rumble_station_write_low);
    set_write_high(c, rumble_station_write_high);
    rumble_station_update(c);
}

// ---- Mapper 62 (Super 700-in-1).
static void super700_write_high(Console& c, uint16_t address, uint8_t value) {
    // A7 picks the mirroring. CHR is A0-4 times 4 plus value bits 0-1. The PRG bank is A8-13, with
    // A6 kept in place as bit 6, and A5 selects 16 KB mode. Example: writing 2 to $8D25 gives
    // vertical mirroring, CHR bank 22, and 16 KB bank 13 in both halves.
    set_mirroring_hv(c, address & 0x80);
    map_chr_8k(c, ((address & 0x1F) << 2) | (value & 3));
    map_prg_16_or_32(c, address & 0x20, ((address >> 8) & 0x3F) | (address & 0x40));
}
VELTO_ADDRESS_LATCH(super700)

// ---- Mappers 225 and 255 (52 / 64 / 72-in-1).
static void multi_225_write_high(Console& c, uint16_t address, uint8_t) {
    set_mirroring_hv(c, address & 0x2000);
    // A14 becomes bit 6 of both the CHR and the PRG bank, A13 picks the mirroring, and A12 selects
    // 16 KB mode. Example $D0C3: vertical mirroring, CHR bank 67 (3 | 64), and 16 KB bank 67 (64 |
    // 3) in both halves.
    const int hi = (address >> 14) & 1;
    map_chr_8k(c, (address & 0x3F) | (hi << 6));
    map_prg_16_or_32(c, address & 0x1000, (hi << 6) | ((address >> 6) & 0x3F));
}
VELTO_ADDRESS_LATCH(multi_225)

// ---- Mapper 242 (Wai Xing Zhan Shi): 32 KB from the address.
static void waixing_242_write_high(Console& c, uint16_t address, uint8_t) {
    // A3-6 choose the 32 KB bank and A1 chooses the mirroring; the data byte is ignored.
    map_prg_32k(c, (address >> 3) & 0x0F);
    set_mirroring_hv(c, address & 2);
}
VELTO_HOOK(HOOK_WRITE_HIGH, waixing_242_write_high);

void board_init_waixing_242(Console& c) {
    map_prg_32k(c, 0);
    set_write_high(c, waixing_242_write_high);
}

// ---- Mapper 212 (Super HiK 300-in-1): a menu bit readable at $6000-$7FFF.
static void hik300_write_high(Console& c, uint16_t address, uint8_t) {
    // When A14 is set, A1-2 give a 32 KB bank. Otherwise A0-2 give a 16 KB bank in both halves.
    // CHR follows A0-2 either way, and A3 picks the mirroring.
    if (address & 0x4000) map_prg_32k(c, (address >> 1) & 3);
    else map_prg_16k_twice(c, address & 7);
    map_chr_8k(c, address & 7);
    set_mirroring_hv(c, address & 8);
}
VELTO_HOOK(HOOK_WRITE_HIGH, hik300_write_high);

static uint8_t hik300_read_low(Console& c, uint16_t address) {
    if (address < 0x6000) return c.m.open_bus;
    // Only bit 7 comes from the board: it is set when A4 of the read address is clear. The other
    // seven bits are open bus, so $6000 reads with bit 7 set and $6010 with bit 7 clear.
    return (address & 0x10) ? c.m.open_bus & 0x7F : (c.m.open_bus & 0x7F) | 0x80;
}
VELTO_HOOK(HOOK_READ_LOW, hik300_read_low);

void board_init_hik300(Console& c) {
    set_write_high(c, hik300_write_high);
    set_read_low(c, hik300_read_low);
    // A14 is clear in $8000, so the board starts with 16 KB bank 0 in both halves, CHR bank 0 and
    // vertical mirroring.
    hik300_write_high(c, 0x8000, 0);
}

// ---- Mapper 227 (1200-in-1 / Waixing FW01).
static void multi_227_write_high(Console& c, uint16_t address, uint8_t) {
    // b takes A2-6 as bits 0-4 and A8 as bit 5. The two parts never overlap, so the + acts as an
    // OR. Example $8185: b = 1 + 32 = 33. Because A7 and A0 are set, 32 KB bank 16 is mapped.
    const int b = ((address >> 2) & 0x1F) + ((address & 0x100) >> 3);
    if (address & 0x80) {
        map_prg_16_or_32(c, !(address & 1), b);
    } else {
        // With A7 clear, $8000 gets b, or b made even when A0 is set. $C000 gets the last bank of
        // b's 8-bank block (b | 7) when A9 is set, and otherwise the first bank of that block (b &
        // $38).
        map_prg_16k(c, 0, (address & 1) ? b & 0x3E : b);
        map_prg_16k(c, 1, (address & 0x200) ? b | 7 : b & 0x38);
    }
    set_mirroring_hv(c, address & 2);
}
VELTO_ADDRESS_LATCH(multi_227)

// ---- Mapper 221 (NTDEC N625092): outer in $8000-$BFFF, inner in $C000-$FFFF.
static void n625092_update(Console& c) {
    const auto& r = board_regs<LatchRegs>(c);
    // outer is reg bits 2-7, ORed with inner. With reg bit 1 clear, one 16 KB bank fills both
    // halves. With bit 1 and A8 both set, the second half is fixed at outer | 7. With bit 1 set
    // and A8 clear, inner bits 1-2 pick an even/odd pair.
    const int outer = (r.reg & 0xFC) >> 2;
    if (r.reg & 2) {
        if (r.reg & 0x100) {
            map_prg_16k(c, 0, outer | r.inner);
            map_prg_16k(c, 1, outer | 7);
        } else {
            map_prg_16k(c, 0, outer | (r.inner & 6));
            map_prg_16k(c, 1, outer | (r.inner & 6) | 1);
        }
    } else {
        map_prg_16k_twice(c, outer | r.inner);
    }
    set_mirroring_hv(c, r.reg & 1);
}

static void n625092_write_high(Console& c, uint16_t address, uint8_t) {
    auto& r = board_regs<LatchRegs>(c);
    // The data byte is ignored. A write to $8000-$BFFF keeps the whole address in reg, and a write
    // to $C000-$FFFF keeps A0-2 as inner.
    if (address < 0xC000) r.reg = address;
    else r.inner = address & 7;
    n625092_update(c);
}
VELTO_HOOK(HOOK_WRITE_HIGH, n625092_write_high);

void board_init_n625092(Console& c) {
    set_write_high(c, n625092_write_high);
    n625092_update(c);
}

// ---- Mapper 201 (NovelDiamond 9999999-in-1).
static void novel_diamond_write_high(Console& c, uint16_t address, uint8_t) {
    // The same low address byte selects both the 32 KB PRG bank and the 8 KB CHR bank. This board
    // never changes the mirroring.
    map_prg_32k(c, address & 0xFF);
    map_chr_8k(c, address & 0xFF);
}
VELTO_ADDRESS_LATCH(novel_diamond)

// ---- Mapper 226 (Ghostbusters 63-in-1): two value registers by A bit 0.
static void ghostbusters63_update(Console& c) {
    const auto& r = board_regs<LatchRegs>(c);
    const int reg0 = r.reg & 0xFF;
    // b takes reg0 bits 0-4, reg0 bit 7 moved to bit 5, and reg1 bit 0 as bit 6. Example: reg0 $A3
    // and reg1 1 give b = 3 | 32 | 64 = 99, mapped as 16 KB in both halves because reg0 bit 5 is
    // set.
    const int b = (reg0 & 0x1F) | ((reg0 >> 2) & 0x20) | ((r.reg1 & 1) << 6);
    map_prg_16_or_32(c, reg0 & 0x20, b);
    // Here a set bit 6 means vertical mirroring, the opposite sense of set_mirroring_hv, so the
    // enum is passed directly.
    set_mirroring(c, (reg0 & 0x40) ? MIRROR_VERTICAL : MIRROR_HORIZONTAL);
}

static void ghostbusters63_write_high(Console& c, uint16_t address, uint8_t value) {
    auto& r = board_regs<LatchRegs>(c);
    // A0 picks which register takes the whole data byte; the update keeps only its low 8 bits.
    if (address & 1) r.reg1 = value;
    else r.reg = value;
    ghostbusters63_update(c);
}
VELTO_HOOK(HOOK_WRITE_HIGH, ghostbusters63_write_high);

void board_init_ghostbusters63(Console& c) {
    set_write_high(c, ghostbusters63_write_high);
    ghostbusters63_update(c);
}

// ---- Mapper 236 (Realtec 8031 / 70-in-1): two address registers; boards
// with CHR RAM take more PRG bits from the first.
static void realtec_update(Console& c) {
    const auto& r = board_regs<LatchRegs>(c);
    // With CHR RAM, p is reg1 bits 0-2 plus reg bits 0-2 as bits 3-5. With CHR ROM, p is the reg1
    // low nibble and the reg low nibble picks CHR. Example with CHR RAM, reg low bits 2 and reg1
    // $C025: p = 5 | 16 = 21, mode 2, so 32 KB bank 10 is mapped.
    const int p = c.cart->chr_is_ram ? (r.reg1 & 7) | ((r.reg & 7) << 3) : r.reg1 & 0x0F;
    switch ((r.reg1 >> 4) & 3) {
        case 0:
        case 1:
            map_prg_16k(c, 0, p);
            map_prg_16k(c, 1, p | 7);
            break;
        case 2: map_prg_32k(c, p >> 1); break;
        default: map_prg_16k_twice(c, p); break;
    }
    if (!c.cart->chr_is_ram) map_chr_8k(c, r.reg & 0x0F);
    set_mirroring_hv(c, r.reg & 0x20);
}

static void realtec_write_high(Console& c, uint16_t address, uint8_t) {
    auto& r = board_regs<LatchRegs>(c);
    // Both registers hold a whole written address: $8000-$BFFF sets reg and $C000-$FFFF sets reg1.
    // The data byte plays no part.
    if (address < 0xC000) r.reg = address;
    else r.reg1 = address;
    realtec_update(c);
}
VELTO_HOOK(HOOK_WRITE_HIGH, realtec_write_high);

void board_init_realtec(Console& c) {
    set_write_high(c, realtec_write_high);
    realtec_update(c);
}

// ---- Mapper 261 (810544-C-A1).
static void bmc_810544_write_high(Console& c, uint16_t address, uint8_t) {
    map_chr_8k(c, address & 0x0F);
    // CHR is A0-3 and p is A7-9. When A6 is set, p is a 32 KB bank. Otherwise 16 KB bank p*2 + A5
    // fills both halves, and A4 picks the mirroring.
    const int p = (address >> 7) & 7;
    if (address & 0x40) map_prg_32k(c, p);
    else map_prg_16k_twice(c, (p << 1) | ((address >> 5) & 1));
    set_mirroring_hv(c, address & 0x10);
}
VELTO_ADDRESS_LATCH(bmc_810544)

// ---- Mapper 265 (T-262): the outer bits lock once A bit 13 is written.
static void t262_update(Console& c) {
    const auto& r = board_regs<LatchRegs>(c);
    // outer takes reg bits 5-6 as bits 0-1 and bits 8-9 as bits 2-3, then multiplies by 8. Example
    // with reg $8360: outer = 15 << 3 = 120. Because bit 7 is clear, $8000 gets 120 | inner and
    // $C000 gets 127.
    const int outer = (((r.reg >> 5) & 3) | ((r.reg >> 6) & 0x0C)) << 3;
    const int b = r.inner | outer;
    if (!(r.reg & 0x80)) {
        map_prg_16k(c, 0, b);
        map_prg_16k(c, 1, outer | 7);
    } else {
        map_prg_16_or_32(c, !(r.reg & 1), b);
    }
    set_mirroring_hv(c, r.reg & 2);
}

static void t262_write_high(Console& c, uint16_t address, uint8_t value) {
    auto& r = board_regs<LatchRegs>(c);
    // inner follows every write, even after the lock. The address is kept only until a write with
    // A13 set; that address is stored first and then freezes reg, and nothing in this file clears
    // locked.
    r.inner = value & 7;
    if (!r.locked) {
        r.reg = address;
        if (address & 0x2000) r.locked = 1;
    }
    t262_update(c);
}
VELTO_HOOK(HOOK_WRITE_HIGH, t262_write_high);

void board_init_t262(Console& c) {
    set_write_high(c, t262_write_high);
    t262_update(c);
}

// ---- Mapper 286 (BS-5): 2 KB CHR and 8 KB PRG banks from the address.
static void bs5_write_high(Console& c, uint16_t address, uint8_t) {
    // A13-15 choose the function. $8000-$9FFF sets a 2 KB CHR slot (A10-11) to bank A0-3.
    // $A000-$BFFF sets an 8 KB PRG slot the same way. $C000-$DFFF sets the mirroring from A0.
    // Writes to $E000-$FFFF do nothing.
    switch (address & 0xE000) {
        case 0x8000: map_chr_2k(c, (address >> 10) & 3, address & 0x0F); break;
        case 0xA000: map_prg_8k(c, (address >> 10) & 3, address & 0x0F); break;
        case 0xC000: set_mirroring_hv(c, address & 1); break;
        default: break;
    }
}
VELTO_HOOK(HOOK_WRITE_HIGH, bs5_write_high);

void board_init_bs5(Console& c) {
    // Before the first write, all four 8 KB PRG slots hold bank 15.
    for (int i = 0; i < 4; i++) map_prg_8k(c, i, 0x0F);
    set_write_high(c, bs5_write_high);
}

// ---- Mapper 289 (60311C): outer registers at $6000, inner at $8000.
static void bmc_60311c_update(Console& c) {
    const auto& r = board_regs<LatchRegs>(c);
    // b is reg1 bits 0-6, and reg bits 0-1 choose the mode. Mode 0 puts b in both halves. Mode 1
    // maps the 32 KB bank b >> 1. Mode 2 maps b with its low three bits replaced by inner at
    // $8000, and b | 7 at $C000. Mode 3 puts b | 7 in both halves.
    const int b = r.reg1 & 0x7F;
    switch (r.reg & 3) {
        case 0: map_prg_16k_twice(c, b); break;
        case 1: map_prg_32k(c, b >> 1); break;
        case 2:
            map_prg_16k(c, 0, (b & 0x78) | r.inner);
            map_prg_16k(c, 1, b | 7);
            break;
        default: map_prg_16k_twice(c, b | 7); break;
    }
    set_mirroring_hv(c, r.reg & 8);
}

static void bmc_60311c_write_low(Console& c, uint16_t address, uint8_t value) {
    if (address < 0x6000) return;
    auto& r = board_regs<LatchRegs>(c);
    // A0 picks the register for writes from $6000 to $7FFF.
    if (address & 1) r.reg1 = value;
    else r.reg = value;
    bmc_60311c_update(c);
}
VELTO_HOOK(HOOK_WRITE_LOW, bmc_60311c_write_low);

static void bmc_60311c_write_high(Console& c, uint16_t, uint8_t value) {
    board_regs<LatchRegs>(c).inner = value & 7;
    bmc_60311c_update(c);
}
VELTO_HOOK(HOOK_WRITE_HIGH, bmc_60311c_write_high);

static uint8_t bmc_60311c_read_low(Console& c, uint16_t address) {
    // Reads from $6000 to $7FFF give open bus with bits 0-1 cleared; no RAM is read there.
    return address >= 0x6000 ? c.m.open_bus & 0xFC : c.m.open_bus;
}
VELTO_HOOK(HOOK_READ_LOW, bmc_60311c_read_low);

void board_init_bmc_60311c(Console& c) {
    set_write_low(c, bmc_60311c_write_low);
    set_write_high(c, bmc_60311c_write_high);
    set_read_low(c, bmc_60311c_read_low);
    bmc_60311c_update(c);
}

// ---- Mapper 300 (190-in-1).
static void bmc_190in1_write_high(Console& c, uint16_t address, uint8_t) {
    // A2-4 give both the 16 KB PRG bank, used in both halves, and the CHR bank. A0 picks the
    // mirroring.
    const int p = (address >> 2) & 7;
    map_prg_16k_twice(c, p);
    map_chr_8k(c, p);
    set_mirroring_hv(c, address & 1);
}
VELTO_ADDRESS_LATCH(bmc_190in1)

// ---- Mapper 332 (Super 40-in-1, BMC-WS).
static void bmc_ws_update(Console& c) {
    const auto& r = board_regs<LatchRegs>(c);
    const int reg0 = r.reg & 0xFF;
    const int reg1 = r.reg1 & 0xFF;
    // p is reg0 bits 0-2 with bit 6 as bit 3, and reg0 bit 3 selects 16 KB mode. reg1 bits 4-5
    // decide how much of CHR the latch supplies. Example: reg0 $48, reg1 $24 and latch 3 give 16
    // KB bank 8 and CHR bank 8 | 4 | 1 = 13.
    const int p = (reg0 & 7) | ((reg0 >> 3) & 8);
    map_prg_16_or_32(c, reg0 & 8, p);
    int low;
    switch ((reg1 >> 4) & 3) {
        case 3: low = reg1 & 3; break;
        case 2: low = (r.latch & 1) | (reg1 & 2); break;
        default: low = r.latch; break;
    }
    map_chr_8k(c, ((reg0 >> 3) & 8) | (reg1 & 4) | low);
    set_mirroring_hv(c, reg0 & 0x10);
}

static void bmc_ws_write_low(Console& c, uint16_t address, uint8_t value) {
    if (address < 0x6000) return;
    auto& r = board_regs<LatchRegs>(c);
    if (address & 1) r.reg1 = value;
    else r.reg = value;
    bmc_ws_update(c);
}
VELTO_HOOK(HOOK_WRITE_LOW, bmc_ws_write_low);

static void bmc_ws_write_high(Console& c, uint16_t, uint8_t value) {
    // Any write to $8000-$FFFF keeps only value bits 0-1 as the latch.
    board_regs<LatchRegs>(c).latch = value & 3;
    bmc_ws_update(c);
}
VELTO_HOOK(HOOK_WRITE_HIGH, bmc_ws_write_high);

void board_init_bmc_ws(Console& c) {
    set_write_low(c, bmc_ws_write_low);
    set_write_high(c, bmc_ws_write_high);
    bmc_ws_update(c);
}

// ---- Mapper 58 (68-in-1 Game Star).
static void gamestar_58_write_high(Console& c, uint16_t address, uint8_t) {
    // A0-2 give the PRG bank, and A6 set means 16 KB in both halves. A3-5 give CHR, and A7 picks
    // the mirroring.
    map_prg_16_or_32(c, address & 0x40, address & 7);
    map_chr_8k(c, (address >> 3) & 7);
    set_mirroring_hv(c, address & 0x80);
}
VELTO_ADDRESS_LATCH(gamestar_58)

// ---- Mapper 200 (36-in-1 and similar).
static void multi_200_write_high(Console& c, uint16_t address, uint8_t) {
    // A0-2 select both the 16 KB bank, shown in both halves, and the 8 KB CHR bank. A3 picks the
    // mirroring.
    map_prg_16k_twice(c, address & 7);
    map_chr_8k(c, address & 7);
    set_mirroring_hv(c, address & 8);
}
VELTO_ADDRESS_LATCH(multi_200)

// ---- Mapper 57 (GK 6-in-1): two value registers by A bit 11.
static void gk_57_update(Console& c) {
    const auto& r = board_regs<LatchRegs>(c);
    const int reg0 = r.reg & 0xFF;
    const int reg1 = r.reg1 & 0xFF;
    // When reg1 bit 4 is set, reg1 bits 6-7 give a 32 KB bank. Otherwise reg1 bits 5-7 give a 16
    // KB bank in both halves.
    if (reg1 & 0x10) map_prg_32k(c, (reg1 >> 6) & 3);
    else map_prg_16k_twice(c, (reg1 >> 5) & 7);
    // reg0 bits 0-1 and reg1 bits 0-2 are ORed together, so they overlap, and reg0 bit 6 adds bit
    // 3. Example: reg0 $42 and reg1 $05 give CHR bank 2 | 5 | 8 = 15.
    map_chr_8k(c, (reg0 & 3) | (reg1 & 7) | ((reg0 & 0x40) >> 3));
    set_mirroring_hv(c, reg1 & 8);
}

static void gk_57_write_high(Console& c, uint16_t address, uint8_t value) {
    auto& r = board_regs<LatchRegs>(c);
    // A11 set sends the data byte to reg1, and A11 clear sends it to reg.
    if (address & 0x800) r.reg1 = value;
    else r.reg = value;
    gk_57_update(c);
}
VELTO_HOOK(HOOK_WRITE_HIGH, gk_57_write_high);

void board_init_gk_57(Console& c) {
    set_write_high(c, gk_57_write_high);
    gk_57_update(c);
}

// ---- Mapper 63 (NTDEC Powerful 250-in-1); submapper 1 has one address line fewer.
static void powerful_250_write_high(Console& c, uint16_t address, uint8_t) {
    // b is A2-9, or A2-8 for submapper 1. A1 clear selects 16 KB mode. Example $8006: b = 1 and A1
    // is set, so 32 KB bank 0 is mapped.
    const int b = (address >> 2) & (c.cart->submapper == 1 ? 0x7F : 0xFF);
    map_prg_16_or_32(c, !(address & 2), b);
    set_mirroring_hv(c, address & 1);
}
VELTO_ADDRESS_LATCH(powerful_250)

// ---- Mapper 204 (64-in-1): the last pair of games share a 32 KB block.
static void multi_204_write_high(Console& c, uint16_t address, uint8_t) {
    // a is A1-2 as an even number. For a below 6, both halves and CHR use a + A0. For a = 6, A0 is
    // ignored and banks 6 and 7 are mapped together. Example: $8003 maps bank 3 twice, and $8007
    // maps 6 and 7.
    const int a = address & 6;
    const int low = a == 6 ? 6 : a + (address & 1);
    const int high = a == 6 ? 7 : a + (address & 1);
    map_prg_16k(c, 0, low);
    map_chr_8k(c, low);
    map_prg_16k(c, 1, high);
    set_mirroring_hv(c, address & 0x10);
}
VELTO_ADDRESS_LATCH(multi_204)

// ---- Mapper 61 (20-in-1); submapper 1 has one more CHR line.
static void multi_61_write_high(Console& c, uint16_t address, uint8_t) {
    const int p = address & 0x0F;
    // p is A0-3. When A4 is set, 16 KB bank p*2 + A5 fills both halves; otherwise p is a 32 KB
    // bank.
    if (address & 0x10) map_prg_16k_twice(c, (p << 1) | ((address >> 5) & 1));
    else map_prg_32k(c, p);
    int chr = (address >> 8) & 0x0F;
    // Submapper 1 doubles the A8-11 value and adds A6. Example $8F55: CHR bank 31 and 16 KB bank
    // 10, with vertical mirroring.
    if (c.cart->submapper == 1) chr = (chr * 2) | ((address >> 6) & 1);
    map_chr_8k(c, chr);
    set_mirroring_hv(c, address & 0x80);
}
VELTO_ADDRESS_LATCH(multi_61)

// ---- Mapper 214 (Super Gun 20-in-1).
static void super_gun_write_high(Console& c, uint16_t address, uint8_t) {
    // A0-1 select CHR and A2-3 select a 16 KB bank shown in both halves. The mirroring is left as
    // it is.
    map_chr_8k(c, address & 3);
    map_prg_16k_twice(c, (address >> 2) & 3);
}
VELTO_ADDRESS_LATCH(super_gun)

// ---- Mapper 290 (Asder NTD-03).
static void ntd03_write_high(Console& c, uint16_t address, uint8_t) {
    set_mirroring_hv(c, address & 0x400);
    // CHR takes A8-9 as bits 3-4 and A0-2 as bits 0-2. p is A11-14, and A6 set gives the 16 KB
    // bank p*2 + A7 in both halves.
    map_chr_8k(c, (((address >> 8) & 3) << 3) | (address & 7));
    const int p = (address >> 11) & 0x0F;
    if (address & 0x40) map_prg_16k_twice(c, (p << 1) | ((address >> 7) & 1));
    else map_prg_32k(c, p);
}
VELTO_ADDRESS_LATCH(ntd03)

// ---- Mapper 216 (Bonza / RCM): reads of $4020-$7FFF give 0 (the protection
// check of the Magic Jewelry games).
static void bonza_write_high(Console& c, uint16_t address, uint8_t) {
    // A0 selects the 32 KB bank and A1-3 select CHR.
    map_prg_32k(c, address & 1);
    map_chr_8k(c, (address >> 1) & 7);
}
VELTO_HOOK(HOOK_WRITE_HIGH, bonza_write_high);

// This returns 0 for every address the hook receives, so no PRG RAM is read through it.
static uint8_t bonza_read_low(Console&, uint16_t) { return 0; }
VELTO_HOOK(HOOK_READ_LOW, bonza_read_low);

void board_init_bonza(Console& c) {
    set_write_high(c, bonza_write_high);
    set_read_low(c, bonza_read_low);
}

// ---- Mapper 244 (C&E Decathlon): two address windows of magic values.
static void decathlon_write_high(Console& c, uint16_t address, uint8_t) {
    // Each window is 64 addresses wide, and the offset into the window picks the bank. Example:
    // $8067 maps 32 KB bank 2, and $80AD maps CHR bank 0 (8 & 7). Writes outside both windows are
    // ignored.
    if (address >= 0x8065 && address <= 0x80A4) map_prg_32k(c, (address - 0x8065) & 3);
    else if (address >= 0x80A5 && address <= 0x80E4) map_chr_8k(c, (address - 0x80A5) & 7);
}
VELTO_HOOK(HOOK_WRITE_HIGH, decathlon_write_high);

void board_init_decathlon(Console& c) { set_write_high(c, decathlon_write_high); }
