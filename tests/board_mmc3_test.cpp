#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "board_test_util.h"
#include "cart/boards/mmc3.h"

namespace {

bool irq(const BoardRig& rig) { return rig.c.m.irq_lines & IRQ_CART; }

void set_reg(BoardRig& rig, uint8_t select, uint8_t value) {
    rig.write(0x8000, select);
    rig.write(0x8001, value);
}

std::vector<int> run_of(int first, int n) {
    std::vector<int> v;
    for (int i = 0; i < n; i++) v.push_back(first + i);
    return v;
}

// Drives the A12 watcher the way the picture unit does: a pattern address
// with the dot counter set to the moment of the fetch.
struct A12Driver {
    BoardRig& rig;
    uint64_t line_start = 1000;

    void at(uint64_t dot, uint16_t address) {
        rig.c.m.ppu.ppu_dot_count = dot;
        rig.c.links.ppu_address_seen(rig.c, address);
    }
    // One rendered line: background fetches from $0000, then the eight
    // sprite slot fetches at dots 261, 269, ..., 317.
    void line(bool tall_sprites = false) {
        for (int d = 1; d <= 256; d += 8) at(line_start + d, 0x0120);
        for (int s = 0; s < 8; s++) {
            // 8x16 sprites: even tiles from $0000, odd tiles from $1000.
            uint16_t a = tall_sprites && (s & 1) ? 0x0FF0 : 0x1FF0;
            at(line_start + 261 + 8 * s, a);
        }
        line_start += 341;
    }
};

TEST(Mmc3, PowerOnLayout) {
    BoardRig rig(4, 256, 256);
    rig.power();
    EXPECT_EQ(rig.prg_banks(), (std::vector<int>{0, 1, 30, 31}));
    EXPECT_EQ(rig.chr_banks(), run_of(0, 8));
    EXPECT_TRUE(mmc3_counter_hook_installed(rig.c));
}

struct BankCase {
    const char* name;
    std::vector<std::pair<uint16_t, uint8_t>> writes;
    std::vector<int> prg;
    std::vector<int> chr;
};

class Mmc3Banks : public ::testing::TestWithParam<BankCase> {};

TEST_P(Mmc3Banks, Mapping) {
    const BankCase& k = GetParam();
    BoardRig rig(4, 256, 256);
    rig.power();
    for (const auto& w : k.writes) rig.write(w.first, w.second);
    EXPECT_EQ(rig.prg_banks(), k.prg);
    EXPECT_EQ(rig.chr_banks(), k.chr);
}

INSTANTIATE_TEST_SUITE_P(
    Table, Mmc3Banks,
    ::testing::Values(
        BankCase{"prg_r6_r7", {{0x8000, 6}, {0x8001, 5}, {0x8000, 7}, {0x8001, 9}}, {5, 9, 30, 31}, run_of(0, 8)},
        BankCase{"prg_swap", {{0x8000, 6}, {0x8001, 5}, {0x8000, 0x47}, {0x8001, 9}}, {30, 9, 5, 31}, run_of(0, 8)},
        BankCase{"prg_wraps", {{0x8000, 6}, {0x8001, 0x45}}, {5, 1, 30, 31}, run_of(0, 8)},
        BankCase{"chr_2k_ignores_bit0",
                 {{0x8000, 0}, {0x8001, 0x11}, {0x8000, 1}, {0x8001, 0x20}},
                 {0, 1, 30, 31},
                 {0x10, 0x11, 0x20, 0x21, 4, 5, 6, 7}},
        BankCase{"chr_1k",
                 {{0x8000, 2}, {0x8001, 0x40}, {0x8000, 3}, {0x8001, 0x41}, {0x8000, 4}, {0x8001, 0x42}, {0x8000, 5}, {0x8001, 0x43}},
                 {0, 1, 30, 31},
                 {0, 1, 2, 3, 0x40, 0x41, 0x42, 0x43}},
        BankCase{"chr_halves_exchanged",
                 {{0x8000, 0}, {0x8001, 0x11}, {0x8000, 5}, {0x8001, 0x43}, {0x8000, 0x80}},
                 {0, 1, 30, 31},
                 {4, 5, 6, 0x43, 0x10, 0x11, 2, 3}},
        BankCase{"register_mirrors", {{0x9FFE, 6}, {0x9FFF, 5}}, {5, 1, 30, 31}, run_of(0, 8)}),
    [](const ::testing::TestParamInfo<BankCase>& i) { return std::string(i.param.name); });

TEST(Mmc3, Mirroring) {
    BoardRig rig(4, 256, 256);
    rig.power();
    rig.write(0xA000, 1);
    EXPECT_EQ(rig.nametable_pages(), kHorizontalPages);
    rig.write(0xBFFE, 0);
    EXPECT_EQ(rig.nametable_pages(), kVerticalPages);

    BoardRig four(4, 256, 256);
    four.t.cart.header_mirroring = MIRROR_FOUR_SCREEN;
    four.power();
    four.write(0xA000, 1);
    EXPECT_EQ(four.nametable_pages(), (std::vector<int>{0, 1, 2, 3}));
}

TEST(Mmc3Irq, CountsOneClockPerLine) {
    BoardRig rig(4, 256, 256);
    rig.power();
    A12Driver a12{rig};
    rig.write(0xC000, 3);
    rig.write(0xC001, 0);
    rig.write(0xE001, 0);
    for (int n = 1; n <= 3; n++) {
        a12.line();
        EXPECT_FALSE(irq(rig)) << n;
    }
    EXPECT_EQ(mmc3_regs(rig.c).irq_counter, 1);
    a12.line();
    EXPECT_TRUE(irq(rig));
    // $E000 releases the line; $E001 enables again; the counter reloads after 0.
    rig.write(0xE000, 0);
    EXPECT_FALSE(irq(rig));
    rig.write(0xE001, 0);
    for (int n = 0; n < 3; n++) a12.line();
    EXPECT_FALSE(irq(rig));
    a12.line();
    EXPECT_TRUE(irq(rig));
}

TEST(Mmc3Irq, TallSpritesDoNotDoubleClock) {
    BoardRig rig(4, 256, 256);
    rig.power();
    A12Driver a12{rig};
    rig.write(0xC000, 5);
    rig.write(0xC001, 0);
    rig.write(0xE001, 0);
    for (int n = 0; n < 5; n++) a12.line(true);
    EXPECT_EQ(mmc3_regs(rig.c).irq_counter, 1);
    EXPECT_FALSE(irq(rig));
    a12.line(true);
    EXPECT_TRUE(irq(rig));
}

TEST(Mmc3Irq, FilterNeedsTenDotsLow) {
    BoardRig rig(4, 256, 256);
    rig.power();
    A12Driver a12{rig};
    rig.write(0xC000, 20);
    rig.write(0xC001, 0);
    a12.at(5000, 0x1000);  // reload to 20
    EXPECT_EQ(mmc3_regs(rig.c).irq_counter, 20);
    a12.at(5001, 0x1008);  // still high: nothing
    a12.at(5004, 0x0000);
    a12.at(5013, 0x1000);  // 9 dots low: filtered
    EXPECT_EQ(mmc3_regs(rig.c).irq_counter, 20);
    a12.at(5014, 0x0000);
    a12.at(5024, 0x1000);  // 10 dots low: clocks
    EXPECT_EQ(mmc3_regs(rig.c).irq_counter, 19);
    // Low fetches while already low do not move the fall time.
    a12.at(5030, 0x0000);
    a12.at(5035, 0x0000);
    a12.at(5039, 0x1000);  // 9 dots after the fall at 5030
    EXPECT_EQ(mmc3_regs(rig.c).irq_counter, 19);
    a12.at(5040, 0x0000);
    a12.at(5060, 0x1000);
    EXPECT_EQ(mmc3_regs(rig.c).irq_counter, 18);
    // Addresses above $1FFF count by their bit 12 ($3000-$3FFF is high).
    a12.at(5061, 0x2000);
    a12.at(5100, 0x3F00);
    EXPECT_EQ(mmc3_regs(rig.c).irq_counter, 17);
}

TEST(Mmc3Irq, ReloadAndLatch) {
    BoardRig rig(4, 256, 256);
    rig.power();
    A12Driver a12{rig};
    rig.write(0xC000, 10);
    rig.write(0xC001, 0);
    a12.line();
    a12.line();
    EXPECT_EQ(mmc3_regs(rig.c).irq_counter, 9);
    rig.write(0xC000, 2);  // the latch alone does not touch the counter
    a12.line();
    EXPECT_EQ(mmc3_regs(rig.c).irq_counter, 8);
    rig.write(0xC001, 0);  // reload at the next clock
    EXPECT_EQ(mmc3_regs(rig.c).irq_counter, 0);
    a12.line();
    EXPECT_EQ(mmc3_regs(rig.c).irq_counter, 2);
    // Disabled: the counter reaches 0 without an IRQ, and enabling later
    // does not raise one by itself.
    a12.line();
    a12.line();
    EXPECT_EQ(mmc3_regs(rig.c).irq_counter, 0);
    EXPECT_FALSE(irq(rig));
    rig.write(0xE001, 0);
    EXPECT_FALSE(irq(rig));
}

// Latch 0: the newer chips fire on every clock, the older ones only once
// after each $C001.
TEST(Mmc3Irq, LatchZeroStyles) {
    struct Case {
        uint8_t submapper;
        std::vector<bool> fires;  // per line after $C001
    };
    const Case cases[] = {
        {0, {true, true, true, true}},
        {4, {true, false, false, false}},
        {1, {true, false, false, false}},
    };
    for (const Case& k : cases) {
        BoardRig rig(4, 256, 256, k.submapper);
        rig.power();
        A12Driver a12{rig};
        rig.write(0xC000, 0);
        rig.write(0xC001, 0);
        rig.write(0xE001, 0);
        for (size_t n = 0; n < k.fires.size(); n++) {
            a12.line();
            EXPECT_EQ(irq(rig), k.fires[n]) << "submapper " << int(k.submapper) << " line " << n;
            rig.write(0xE000, 0);
            rig.write(0xE001, 0);
        }
    }
}

TEST(Mmc3Irq, OldStyleFiresWhenCountingDownToZero) {
    BoardRig rig(4, 256, 256, 4);
    rig.power();
    A12Driver a12{rig};
    rig.write(0xC000, 2);
    rig.write(0xC001, 0);
    rig.write(0xE001, 0);
    a12.line();  // 2
    a12.line();  // 1
    EXPECT_FALSE(irq(rig));
    a12.line();  // 0
    EXPECT_TRUE(irq(rig));
}

// NES 2.0 images with PRG RAM declared: $A001 enables and write-protects it.
TEST(Mmc3, PrgRamProtect) {
    BoardRig rig(4, 256, 256);
    rig.t.cart.is_nes2 = true;
    rig.t.cart.header[10] = 0x70;
    rig.power();
    rig.write(0x6000, 0x55);
    rig.write(0xA001, 0x00);  // disabled: open bus (the last value on the bus, 00)
    EXPECT_EQ(rig.read(0x6000), 0x00);
    rig.write(0x6000, 0x66);
    rig.write(0xA001, 0x80);
    EXPECT_EQ(rig.read(0x6000), 0x55);
    rig.write(0xA001, 0xC0);  // write-protected
    rig.write(0x6000, 0x77);
    EXPECT_EQ(rig.read(0x6000), 0x55);
    rig.write(0xA001, 0x90);  // bits 4-5 not zero: ignored, still protected
    rig.write(0x6000, 0x77);
    EXPECT_EQ(rig.read(0x6000), 0x55);
    rig.write(0xA001, 0x80);
    rig.write(0x6000, 0x77);
    EXPECT_EQ(rig.read(0x6000), 0x77);
}

TEST(Mmc3, PrgRamAlwaysOnWithoutDeclaredRam) {
    BoardRig rig(4, 256, 256);  // iNES 1.0
    rig.power();
    rig.write(0xA001, 0x00);
    rig.write(0x7000, 0x5A);
    EXPECT_EQ(rig.read(0x7000), 0x5A);
}

// MMC6: 1 KB at $7000-$7FFF in two halves with their own read / write enables.
TEST(Mmc6, RamHalves) {
    BoardRig rig(4, 256, 256, 1);
    rig.t.cart.is_nes2 = true;
    rig.power();
    EXPECT_TRUE(mmc3_regs(rig.c).old_irq_style);
    uint8_t* ram = rig.c.m.cart.prg_ram;
    rig.write(0x8000, 0x20);  // enable
    rig.write(0xA001, 0xF0);
    rig.write(0x7000, 0x11);
    rig.write(0x7201, 0x22);
    EXPECT_EQ(ram[0x1000], 0x11);
    EXPECT_EQ(ram[0x1201], 0x22);
    EXPECT_EQ(rig.read(0x7C00), 0x11);  // mirrored every 1 KB
    EXPECT_EQ(rig.read(0x7601), 0x22);
    // Low half readable only, high half not readable: reads 0.
    rig.write(0xA001, 0x20);
    rig.write(0x7000, 0x99);
    EXPECT_EQ(ram[0x1000], 0x11);
    EXPECT_EQ(rig.read(0x7000), 0x11);
    EXPECT_EQ(rig.read(0x7201), 0x00);
    // A write needs both bits of its half.
    rig.write(0xA001, 0x60);  // high: write enable only; low: read only
    rig.write(0x7201, 0x33);
    rig.write(0x7001, 0x33);
    EXPECT_EQ(ram[0x1201], 0x22);
    EXPECT_EQ(ram[0x1001], 0x00);
    EXPECT_EQ(rig.read(0x7201), 0x00);
    EXPECT_EQ(rig.read(0x7000), 0x11);
    // Both read bits clear: open bus.
    rig.write(0xA001, 0x50);
    EXPECT_EQ(rig.read(0x7000), 0x50);
    // $6000-$6FFF: open bus, writes dropped.
    rig.write(0xA001, 0xF0);
    rig.write(0x6000, 0x44);
    EXPECT_EQ(ram[0], 0x00);
    EXPECT_EQ(rig.read(0x6000), 0x44);  // open bus: the value just written
}

TEST(Mmc6, DisableClearsProtection) {
    BoardRig rig(4, 256, 256, 1);
    rig.t.cart.is_nes2 = true;
    rig.power();
    rig.write(0x8000, 0x20);
    rig.write(0xA001, 0xF0);
    rig.write(0x7000, 0x11);
    rig.write(0x8000, 0x00);  // disable: protection cleared
    EXPECT_EQ(mmc3_regs(rig.c).mmc6_protect, 0);
    rig.write(0xA001, 0xF0);  // ignored while disabled
    rig.write(0x8000, 0x20);
    EXPECT_EQ(mmc3_regs(rig.c).mmc6_protect, 0);
    rig.write(0x7000, 0x22);
    EXPECT_EQ(rig.c.m.cart.prg_ram[0x1000], 0x11);
    rig.write(0xA001, 0x30);
    EXPECT_EQ(rig.read(0x7000), 0x11);
}

// iNES 1.0 mapper 4 images of the FK board: the first $5000-$5FFF write with
// address bit 4 set adds the $A001 PRG RAM bank register.
TEST(Mmc3, ChangeOverToFkBoard) {
    BoardRig rig(4, 256, 256);
    rig.power();
    rig.write(0x6000, 0x12);
    EXPECT_EQ(rig.c.m.cart.prg_ram[0], 0x12);
    rig.write(0xA001, 0x21);
    EXPECT_EQ(rig.c.links.prg_ram_window, rig.c.m.cart.prg_ram);
    rig.write(0x5000, 0x00);  // bit 4 clear: no change-over
    rig.write(0xA001, 0x21);
    EXPECT_EQ(rig.c.links.prg_ram_window, rig.c.m.cart.prg_ram);
    rig.write(0x5010, 0x00);
    EXPECT_EQ(mmc3_regs(rig.c).variant, MMC3_VARIANT_FK);
    rig.write(0xA001, 0x23);
    EXPECT_EQ(rig.c.links.prg_ram_window, rig.c.m.cart.prg_ram + 3 * 0x2000);
    rig.write(0x7000, 0x34);
    EXPECT_EQ(rig.c.m.cart.prg_ram[3 * 0x2000 + 0x1000], 0x34);
    rig.write(0xA001, 0x03);  // bit 5 clear: the first 8 KB
    EXPECT_EQ(rig.c.links.prg_ram_window, rig.c.m.cart.prg_ram);

    BoardRig nes2(4, 256, 256);
    nes2.t.cart.is_nes2 = true;
    nes2.power();
    nes2.write(0x5010, 0x00);
    nes2.write(0xA001, 0x21);
    EXPECT_EQ(mmc3_regs(nes2.c).variant, MMC3_VARIANT_MMC3);
    EXPECT_EQ(nes2.c.links.prg_ram_window, nes2.c.m.cart.prg_ram);
}

TEST(Mmc3, PowerOnRestoresRegisters) {
    BoardRig rig(4, 256, 256);
    rig.power();
    set_reg(rig, 6, 9);
    rig.write(0xC000, 5);
    rig.write(0xE001, 0);
    rig.write(0x5010, 0);
    rig.power();
    const Mmc3Regs& r = mmc3_regs(rig.c);
    EXPECT_EQ(r.variant, MMC3_VARIANT_MMC3);
    EXPECT_EQ(r.irq_latch, 0);
    EXPECT_EQ(r.irq_enabled, 0);
    EXPECT_EQ(r.bank_regs[6], 0);
    EXPECT_EQ(rig.prg_banks(), (std::vector<int>{0, 1, 30, 31}));
}

// ---- Boards that rewire the MMC3 ----

TEST(Mmc3Variants, TableEntries) {
    // The rewired boards, and (board_mmc3_ext_test.cpp) those with registers
    // of their own beside the chip, among them numbers refused before.
    for (int m : {4, 74, 88, 95, 118, 119, 154, 191, 192, 194, 195, 206, 238, 245, 12, 37, 44, 114, 176, 182, 199}) {
        const BoardEntry* e = find_board(m);
        ASSERT_NE(e, nullptr) << m;
        EXPECT_NE(e->init, nullptr) << m;
    }
}

TEST(Mmc3Variants, TxsromNametablesFollowChr) {
    BoardRig rig(118, 256, 128);
    rig.power();
    set_reg(rig, 0, 0x80);
    EXPECT_EQ(rig.nametable_pages(), (std::vector<int>{1, 1, 0, 0}));
    set_reg(rig, 1, 0x81);
    EXPECT_EQ(rig.nametable_pages(), kSingleBPages);
    rig.write(0xA000, 0);  // no mirroring register
    EXPECT_EQ(rig.nametable_pages(), kSingleBPages);
    set_reg(rig, 0x82, 0x80);
    set_reg(rig, 0x83, 0x00);
    set_reg(rig, 0x84, 0x80);
    set_reg(rig, 0x85, 0x00);
    EXPECT_EQ(rig.nametable_pages(), (std::vector<int>{1, 0, 1, 0}));
    rig.write(0x8000, 0x00);  // back to R0 / R1
    EXPECT_EQ(rig.nametable_pages(), kSingleBPages);
    // CHR still maps from the same registers (bank numbers wrap).
    EXPECT_EQ(rig.chr_rom_bank(0), 0);
    EXPECT_EQ(rig.chr_rom_bank(2), 0);
}

TEST(Mmc3Variants, Namco108Registers) {
    BoardRig rig(206, 512, 256);
    rig.power();
    EXPECT_EQ(rig.c.links.ppu_address_seen, nullptr);
    set_reg(rig, 6, 0xFF);  // six data bits
    EXPECT_EQ(rig.prg_banks(), (std::vector<int>{63, 1, 62, 63}));
    rig.write(0x9FFE, 7);
    rig.write(0x9FFF, 0x4A);
    EXPECT_EQ(rig.prg_banks(), (std::vector<int>{63, 10, 62, 63}));
    set_reg(rig, 2, 0xC5);
    set_reg(rig, 0x80, 0x12);  // bit 7 does not exchange the CHR halves
    EXPECT_EQ(rig.chr_banks(), (std::vector<int>{0x12, 0x13, 2, 3, 5, 5, 6, 7}));
    // No registers above $9FFF.
    rig.write(0xA000, 1);
    EXPECT_EQ(rig.nametable_pages(), kHorizontalPages);
    rig.write(0xA001, 0x00);
    rig.write(0x6000, 0x31);
    EXPECT_EQ(rig.read(0x6000), 0x31);
    rig.write(0xC000, 0);
    rig.write(0xC001, 0);
    rig.write(0xE001, 0);
    EXPECT_FALSE(irq(rig));
    EXPECT_EQ(mmc3_regs(rig.c).irq_enabled, 0);
    rig.write(0xE000, 0x06);  // not a bank select either
    rig.write(0x8001, 0x02);
    EXPECT_EQ(rig.chr_banks(), (std::vector<int>{2, 3, 2, 3, 5, 5, 6, 7}));
}

struct VariantChrCase {
    int mapper;
    std::vector<std::pair<uint8_t, uint8_t>> regs;  // (select, data)
    std::vector<int> chr;                           // ROM bank, or 1000 + CHR RAM page
};

class Mmc3VariantChr : public ::testing::TestWithParam<VariantChrCase> {};

TEST_P(Mmc3VariantChr, Mapping) {
    const VariantChrCase& k = GetParam();
    BoardRig rig(k.mapper, 128, 128);
    rig.power();
    for (const auto& r : k.regs) set_reg(rig, r.first, r.second);
    EXPECT_EQ(rig.chr_banks(), k.chr) << "mapper " << k.mapper;
}

INSTANTIATE_TEST_SUITE_P(
    Table, Mmc3VariantChr,
    ::testing::Values(
        // Namco 3433 / 3453: the upper slots read the upper 64 KB.
        VariantChrCase{88, {{0, 0x43}, {2, 5}}, {2, 3, 2, 3, 0x45, 0x45, 0x46, 0x47}},
        VariantChrCase{154, {{0, 0x43}, {2, 5}}, {2, 3, 2, 3, 0x45, 0x45, 0x46, 0x47}},
        // Namco 3425: five CHR bits.
        VariantChrCase{95, {{2, 0x25}, {1, 0x3F}}, {0, 1, 0x1E, 0x1F, 5, 5, 6, 7}},
        // TQROM: bit 6 selects 1 KB of CHR RAM.
        VariantChrCase{119, {{2, 0x45}, {3, 0x05}, {0, 0x4E}}, {1006, 1007, 2, 3, 1005, 5, 6, 7}},
        VariantChrCase{192, {{0, 8}, {2, 11}, {3, 12}, {4, 7}}, {1000, 1001, 2, 3, 1003, 12, 7, 7}},
        VariantChrCase{74, {{2, 8}, {3, 9}, {4, 10}}, {0, 1, 2, 3, 1000, 1001, 10, 7}},
        VariantChrCase{191, {{2, 0x81}, {3, 0x82}, {4, 2}}, {0, 1, 2, 3, 1001, 1000, 2, 7}},
        VariantChrCase{194, {{1, 0}, {4, 2}}, {1000, 1001, 1000, 1001, 4, 5, 2, 7}},
        VariantChrCase{195, {{2, 3}, {3, 4}}, {1000, 1001, 1002, 1003, 1003, 4, 6, 7}},
        VariantChrCase{245, {{2, 0x0D}}, {1000, 1001, 1002, 1003, 1005, 1005, 1006, 1007}}));

TEST(Mmc3Variants, Namco3425Nametables) {
    BoardRig rig(95, 128, 128);
    rig.power();
    set_reg(rig, 0, 0x20);
    EXPECT_EQ(rig.nametable_pages(), (std::vector<int>{1, 1, 0, 0}));
    set_reg(rig, 1, 0x20);
    set_reg(rig, 0, 0x00);
    EXPECT_EQ(rig.nametable_pages(), (std::vector<int>{0, 0, 1, 1}));
}

TEST(Mmc3Variants, Namco3453OneScreenFromAnyWrite) {
    BoardRig rig(154, 128, 128);
    rig.power();
    rig.write(0x8000, 0x40);
    EXPECT_EQ(rig.nametable_pages(), kSingleBPages);
    rig.write(0xC000, 0x00);
    EXPECT_EQ(rig.nametable_pages(), kSingleAPages);
    rig.write(0xFFFF, 0x47);
    EXPECT_EQ(rig.nametable_pages(), kSingleBPages);
}

TEST(Mmc3Variants, ChrRamPagesLiveInTheRecord) {
    BoardRig rig(119, 128, 128);
    rig.power();
    set_reg(rig, 2, 0x43);
    rig.c.m.cart.chr_ram[3 * 0x400 + 7] = 0xA7;
    EXPECT_EQ(rig.c.links.chr[4][7], 0xA7);
}

TEST(Mmc3Variants, Protection238) {
    BoardRig rig(238, 128, 128);
    rig.power();
    struct Step {
        uint16_t address;
        uint8_t value;
        uint8_t answer;
    };
    for (const Step& s : {Step{0x6000, 1, 2}, Step{0x4020, 2, 2}, Step{0x5000, 3, 3}, Step{0x7FFF, 0xFC, 0}}) {
        rig.write(s.address, s.value);
        for (uint16_t a : {0x4020, 0x5123, 0x6000, 0x7FFF}) EXPECT_EQ(rig.read(a), s.answer) << std::hex << a;
    }
    EXPECT_EQ(rig.c.m.cart.prg_ram[0], 0);
    // The MMC3 itself is unchanged.
    set_reg(rig, 6, 3);
    EXPECT_EQ(rig.prg_banks(), (std::vector<int>{3, 1, 14, 15}));
    EXPECT_TRUE(mmc3_counter_hook_installed(rig.c));
}

}  // namespace
