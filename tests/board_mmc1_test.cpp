#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "board_test_util.h"
#include "cart/boards/mmc1.h"
#include "core/cpu.h"

namespace {

// Loads a five-bit register through the serial port, one bit per write, the
// writes never on consecutive cycles.
void load(BoardRig& rig, uint16_t address, uint8_t value) {
    for (int i = 0; i < 5; i++) rig.write(address, (value >> i) & 1);
}

constexpr uint16_t kControl = 0x8000, kChr0 = 0xA000, kChr1 = 0xC000, kPrg = 0xE000;

std::vector<int> run_of(int first, int n) {
    std::vector<int> v;
    for (int i = 0; i < n; i++) v.push_back(first + i);
    return v;
}
std::vector<int> chr44(int low, int high) {
    std::vector<int> v = run_of(low, 4);
    for (int b : run_of(high, 4)) v.push_back(b);
    return v;
}

TEST(Mmc1, PowerOnLayout) {
    for (int mapper : {1, 155}) {
        BoardRig rig(mapper, 256, 128);
        rig.power();
        // Control 0C: PRG mode 3 (bank 0 at $8000, last bank at $C000), 8 KB CHR, single-A.
        EXPECT_EQ(rig.prg_banks(), (std::vector<int>{0, 1, 30, 31})) << mapper;
        EXPECT_EQ(rig.chr_banks(), chr44(0, 4)) << mapper;
        EXPECT_EQ(rig.nametable_pages(), kSingleAPages) << mapper;
    }
}

struct Mmc1Case {
    const char* name;
    std::vector<std::pair<uint16_t, uint8_t>> loads;
    std::vector<int> prg;
    std::vector<int> chr;
    std::vector<int> nt;
};

class Mmc1Banks : public ::testing::TestWithParam<Mmc1Case> {};

TEST_P(Mmc1Banks, RegistersMapBanks) {
    const Mmc1Case& k = GetParam();
    BoardRig rig(1, 256, 128);  // 16 PRG banks of 16 KB, 32 CHR banks of 4 KB
    rig.power();
    for (const auto& l : k.loads) load(rig, l.first, l.second);
    EXPECT_EQ(rig.prg_banks(), k.prg);
    EXPECT_EQ(rig.chr_banks(), k.chr);
    EXPECT_EQ(rig.nametable_pages(), k.nt);
}

INSTANTIATE_TEST_SUITE_P(
    Table, Mmc1Banks,
    ::testing::Values(
        Mmc1Case{"mode3_horizontal", {{kControl, 0x0F}, {kPrg, 5}}, {10, 11, 30, 31}, chr44(0, 4), kHorizontalPages},
        Mmc1Case{"mode2_fixed_first", {{kControl, 0x0B}, {kPrg, 5}}, {0, 1, 10, 11}, chr44(0, 4), kHorizontalPages},
        Mmc1Case{"mode0_32k", {{kControl, 0x02}, {kPrg, 5}}, {8, 9, 10, 11}, chr44(0, 4), kVerticalPages},
        Mmc1Case{"mode1_32k", {{kControl, 0x06}, {kPrg, 7}}, {12, 13, 14, 15}, chr44(0, 4), kVerticalPages},
        Mmc1Case{"single_b", {{kControl, 0x0D}}, {0, 1, 30, 31}, chr44(0, 4), kSingleBPages},
        Mmc1Case{"chr_4k", {{kControl, 0x1E}, {kChr0, 3}, {kChr1, 9}}, {0, 1, 30, 31}, chr44(12, 36), kVerticalPages},
        Mmc1Case{"chr_8k_ignores_chr1", {{kControl, 0x0E}, {kChr0, 3}, {kChr1, 9}}, {0, 1, 30, 31}, chr44(8, 12),
                 kVerticalPages},
        Mmc1Case{"prg_ram_disable_bit_unused", {{kPrg, 0x13}}, {6, 7, 30, 31}, chr44(0, 4), kSingleAPages}),
    [](const ::testing::TestParamInfo<Mmc1Case>& i) { return std::string(i.param.name); });

// A read-modify-write instruction writes twice on consecutive cycles; the
// chip takes only the first (the unchanged value).
TEST(Mmc1, ReadModifyWriteLoadsOneBit) {
    BoardRig rig(1, 32, 0);
    rig.t.load_program(0xC000, {0xEE, 0x00, 0x80});  // INC $8000 (ROM byte 00: writes 00 then 01)
    rig.t.set_vector(0xFFFC, 0xC000);
    rig.power();
    cpu_step(rig.c);
    ASSERT_EQ(rig.c.m.cpu.pc, 0xC003);
    // The dummy write loaded a 0 bit; three more bits leave the register unfinished.
    for (int i = 0; i < 3; i++) rig.write(kControl, 1);
    EXPECT_EQ(rig.nametable_pages(), kSingleAPages);
    rig.write(kControl, 1);  // fifth bit: control = 11110
    EXPECT_EQ(rig.nametable_pages(), kVerticalPages);
    EXPECT_EQ(board_regs<Mmc1Regs>(rig.c).control, 0x1E);
}

TEST(Mmc1, WriteOnTheNextCycleIsIgnored) {
    BoardRig rig(1, 32, 0);
    rig.power();
    // Pairs of back-to-back writes: each pair loads only its first bit.
    for (uint8_t bit : {1, 1, 0, 0, 0}) {
        rig.write(kControl, bit);
        cpu_write(rig.c, kControl, bit ^ 1);
    }
    EXPECT_EQ(board_regs<Mmc1Regs>(rig.c).control, 0x03);
    EXPECT_EQ(rig.nametable_pages(), kHorizontalPages);
}

// Bit 7 empties the shift register and sets PRG mode 3, keeping the rest of control.
TEST(Mmc1, ResetBitForcesFixedLastBank) {
    BoardRig rig(1, 256, 128);
    rig.power();
    load(rig, kControl, 0x12);  // vertical, PRG mode 0, 4 KB CHR
    load(rig, kPrg, 4);
    load(rig, kChr0, 5);
    load(rig, kChr1, 7);
    ASSERT_EQ(rig.prg_banks(), (std::vector<int>{8, 9, 10, 11}));
    rig.write(kControl, 1);
    rig.write(kControl, 1);  // two bits pending
    rig.write(0xA000, 0x80);
    EXPECT_EQ(board_regs<Mmc1Regs>(rig.c).control, 0x1E);
    EXPECT_EQ(rig.prg_banks(), (std::vector<int>{8, 9, 30, 31}));
    EXPECT_EQ(rig.chr_banks(), chr44(20, 28));
    EXPECT_EQ(rig.nametable_pages(), kVerticalPages);
    // The pending bits are gone: five fresh writes load the PRG register.
    load(rig, kPrg, 6);
    EXPECT_EQ(rig.prg_banks(), (std::vector<int>{12, 13, 30, 31}));
}

// 512 KB boards: CHR0 bit 4 picks the 256 KB half for both PRG windows.
TEST(Mmc1, Prg512kOuterBankFromChr0) {
    struct Case {
        uint8_t control, chr0, prg;
        std::vector<int> banks;
    };
    const Case cases[] = {
        {0x0C, 0x10, 3, {38, 39, 62, 63}},  // mode 3: $C000 = bank 0F of the upper half
        {0x08, 0x10, 3, {32, 33, 38, 39}},  // mode 2: $8000 = bank 0 of the upper half
        {0x00, 0x10, 3, {36, 37, 38, 39}},  // 32 KB mode
        {0x0C, 0x00, 3, {6, 7, 30, 31}},
        {0x1C, 0x10, 3, {38, 39, 62, 63}},  // 4 KB CHR mode: chr0 still decides
    };
    for (const Case& k : cases) {
        BoardRig rig(1, 512, 0);
        rig.power();
        load(rig, kControl, k.control);
        load(rig, kChr0, k.chr0);
        load(rig, kPrg, k.prg);
        EXPECT_EQ(rig.prg_banks(), k.banks) << int(k.control) << " " << int(k.chr0);
    }
    // Below 512 KB the bit is not an outer bank.
    BoardRig small(1, 256, 0);
    small.power();
    load(small, kChr0, 0x10);
    load(small, kPrg, 3);
    EXPECT_EQ(small.prg_banks(), (std::vector<int>{6, 7, 30, 31}));
}

// PRG RAM banks follow the board's whole PRG RAM (work RAM plus battery RAM).
TEST(Mmc1, PrgRamBanking) {
    struct Case {
        uint32_t prg_ram, save_ram;
        uint8_t chr0;
        int bank;
    };
    const Case cases[] = {
        {0x4000, 0x2000, 0x08, 1},  // SOROM as NES 2.0 describes it: 8 KB work + 8 KB battery
        {0x4000, 0x4000, 0x08, 1},
        {0x4000, 0x2000, 0x04, 0},
        {0x8000, 0x8000, 0x0C, 3},  // SXROM
        {0x8000, 0x2000, 0x04, 1},
        {0x2000, 0x2000, 0x0C, 0},  // 8 KB: never banked
    };
    for (const Case& k : cases) {
        BoardRig rig(1, 256, 0);
        rig.t.cart.prg_ram_size = k.prg_ram;
        rig.t.cart.save_ram_size = k.save_ram;
        rig.power();
        load(rig, kChr0, k.chr0);
        EXPECT_EQ(rig.c.links.prg_ram_window, rig.c.m.cart.prg_ram + k.bank * 0x2000) << k.prg_ram << " " << int(k.chr0);
        rig.write(0x6010, 0x77);
        EXPECT_EQ(rig.c.m.cart.prg_ram[k.bank * 0x2000 + 0x10], 0x77);
    }
}

// The consecutive-write filter compares cycle counts; after the reset button
// the count starts again at 7, and the first write must still be taken.
TEST(Mmc1, FirstWriteAfterResetIsTaken) {
    BoardRig rig(1, 256, 0);
    rig.power();
    // Power-on: the very first write lands.
    cpu_write(rig.c, kControl, 0x80);
    EXPECT_EQ(board_regs<Mmc1Regs>(rig.c).last_write_cycle, rig.c.m.cycle_count);
    // A long run, then the reset button.
    rig.c.m.cycle_count = 50'000'000;
    rig.write(kControl, 0x80);
    soft_reset(rig.c);
    ASSERT_LT(rig.c.m.cycle_count, board_regs<Mmc1Regs>(rig.c).last_write_cycle);
    cpu_write(rig.c, kControl, 1);
    for (int i = 1; i < 5; i++) rig.write(kControl, (0x03 >> i) & 1);
    EXPECT_EQ(board_regs<Mmc1Regs>(rig.c).control, 0x03);
    EXPECT_EQ(rig.nametable_pages(), kHorizontalPages);
}

// Same when the count after the reset has caught up with the last write's
// low bits: only a write on the very next cycle is dropped.
TEST(Mmc1, ResetNearCycleZero) {
    BoardRig rig(1, 256, 0);
    rig.power();
    rig.c.m.cycle_count = 9;
    cpu_write(rig.c, kControl, 0x80);  // at cycle 10
    soft_reset(rig.c);                 // count back to 7
    cpu_write(rig.c, kControl, 1);     // cycle 8: before the last write, not after it
    EXPECT_EQ(board_regs<Mmc1Regs>(rig.c).shift, 0x18);
}

TEST(Mmc1, FourScreenHeaderKeepsNametables) {
    BoardRig rig(1, 256, 0);
    rig.t.cart.header_mirroring = MIRROR_FOUR_SCREEN;
    rig.power();
    load(rig, kControl, 0x02);
    EXPECT_EQ(rig.nametable_pages(), (std::vector<int>{0, 1, 2, 3}));
}

TEST(Mmc1, PowerOnValuesComeBackAtEveryBoardReset) {
    BoardRig rig(1, 256, 128);
    rig.power();
    load(rig, kControl, 0x1F);
    load(rig, kChr0, 9);
    rig.write(kControl, 1);
    rig.power();
    const Mmc1Regs& r = board_regs<Mmc1Regs>(rig.c);
    EXPECT_EQ(r.shift, 0x10);
    EXPECT_EQ(r.control, 0x0C);
    EXPECT_EQ(r.chr0, 0);
    EXPECT_EQ(r.last_write_cycle, 0u);
    EXPECT_EQ(rig.prg_banks(), (std::vector<int>{0, 1, 30, 31}));
}

// Mapper 105 (NES-EVENT).
TEST(Mmc1Event, PowerOnAndPrgModes) {
    BoardRig rig(105, 256, 0);
    rig.power();
    EXPECT_EQ(board_regs<Mmc1Regs>(rig.c).chr0, 0x10);
    EXPECT_EQ(rig.prg_banks(), (std::vector<int>{0, 1, 2, 3}));
    load(rig, kChr0, 0x14);  // first 128 KB, 32 KB bank 2
    EXPECT_EQ(rig.prg_banks(), (std::vector<int>{8, 9, 10, 11}));
    load(rig, kChr0, 0x18);  // second 128 KB, MMC1 modes
    load(rig, kPrg, 3);
    EXPECT_EQ(rig.prg_banks(), (std::vector<int>{22, 23, 30, 31}));  // mode 3: 8|3, then 0F
    load(rig, kControl, 0x08);                                          // mode 2
    EXPECT_EQ(rig.prg_banks(), (std::vector<int>{16, 17, 22, 23}));
    load(rig, kControl, 0x00);  // 32 KB mode
    EXPECT_EQ(rig.prg_banks(), (std::vector<int>{20, 21, 22, 23}));
    load(rig, kPrg, 0x0F);  // only three bits count
    EXPECT_EQ(rig.prg_banks(), (std::vector<int>{28, 29, 30, 31}));
    // CHR is always the first 8 KB, whatever chr0 / chr1 say.
    load(rig, kControl, 0x10);
    load(rig, kChr1, 3);
    EXPECT_EQ(rig.chr_banks(), (std::vector<int>{1000, 1001, 1002, 1003, 1004, 1005, 1006, 1007}));
}

TEST(Mmc1Event, PlayTimerRaisesIrq) {
    BoardRig rig(105, 256, 0);
    rig.power();
    Mmc1Regs& r = board_regs<Mmc1Regs>(rig.c);
    ASSERT_NE(rig.c.links.cpu_cycle, nullptr);
    // Held while chr0 bit 4 is set.
    for (int i = 0; i < 100; i++) clock_tick(rig.c);
    EXPECT_EQ(r.event_timer, 0u);
    load(rig, kChr0, 0x00);
    uint32_t t0 = r.event_timer;
    for (int i = 0; i < 100; i++) clock_tick(rig.c);
    EXPECT_EQ(r.event_timer, t0 + 100);
    // Close to the alarm value.
    r.event_timer = kMmc1EventTimerAlarm - 3;
    clock_tick(rig.c);
    clock_tick(rig.c);
    EXPECT_EQ(rig.c.m.irq_lines & IRQ_CART, 0);
    clock_tick(rig.c);
    EXPECT_EQ(r.event_timer, kMmc1EventTimerAlarm);
    EXPECT_NE(rig.c.m.irq_lines & IRQ_CART, 0);
    // The timer keeps running past the alarm and wraps at 30 bits.
    r.event_timer = kMmc1EventTimerMask;
    clock_tick(rig.c);
    EXPECT_EQ(r.event_timer, 0u);
    // Writing chr0 with bit 4 set clears the timer and releases the IRQ.
    load(rig, kChr0, 0x10);
    EXPECT_EQ(r.event_timer, 0u);
    EXPECT_EQ(rig.c.m.irq_lines & IRQ_CART, 0);
    for (int i = 0; i < 50; i++) clock_tick(rig.c);
    EXPECT_EQ(r.event_timer, 0u);
}

TEST(Mmc1Event, PlainMmc1HasNoTimer) {
    BoardRig rig(1, 256, 0);
    rig.power();
    EXPECT_EQ(rig.c.links.cpu_cycle, nullptr);
}

}  // namespace
