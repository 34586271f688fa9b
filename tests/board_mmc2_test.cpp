#include <gtest/gtest.h>

#include <vector>

#include "board_test_util.h"

namespace {

std::vector<int> chr44(int low, int high) {
    return {low, low + 1, low + 2, low + 3, high, high + 1, high + 2, high + 3};
}

// 4 KB banks: $B000 = 2, $C000 = 3 (lower half, latch FD / FE);
// $D000 = 5, $E000 = 6 (upper half).
void set_chr_regs(BoardRig& rig) {
    rig.write(0xB000, 2);
    rig.write(0xC000, 3);
    rig.write(0xD000, 5);
    rig.write(0xE000, 6);
}

TEST(Mmc2, PowerOnLayout) {
    BoardRig rig(9, 128, 128);
    rig.power();
    EXPECT_EQ(rig.prg_banks(), (std::vector<int>{0, 13, 14, 15}));
    EXPECT_NE(rig.c.links.chr_fetched, nullptr);
    EXPECT_EQ(rig.chr_banks(), chr44(0, 4));  // the power-on 8 KB bank until a register write
    set_chr_regs(rig);
    // Both latches start at FE.
    EXPECT_EQ(rig.chr_banks(), chr44(12, 24));
}

TEST(Mmc4, PowerOnLayout) {
    BoardRig rig(10, 128, 128);
    rig.power();
    EXPECT_EQ(rig.prg_banks(), (std::vector<int>{0, 1, 14, 15}));
    set_chr_regs(rig);
    EXPECT_EQ(rig.chr_banks(), chr44(12, 24));
}

TEST(Mmc2, PrgChrAndMirroringRegisters) {
    BoardRig rig(9, 128, 128);
    rig.power();
    rig.write(0xA123, 0x15);  // only four bits
    EXPECT_EQ(rig.prg_banks(), (std::vector<int>{5, 13, 14, 15}));
    rig.write(0xC000, 0x3F);  // five bits: 4 KB bank 1F
    EXPECT_EQ(rig.chr_rom_bank(0), 124);
    rig.write(0xF000, 1);
    EXPECT_EQ(rig.nametable_pages(), kHorizontalPages);
    rig.write(0xFFFF, 0);
    EXPECT_EQ(rig.nametable_pages(), kVerticalPages);
    rig.write(0x9000, 0x07);  // $8000-$9FFF: no register
    EXPECT_EQ(rig.prg_banks(), (std::vector<int>{5, 13, 14, 15}));
}

TEST(Mmc4, PrgRegisterSwitches16k) {
    BoardRig rig(10, 256, 128);
    rig.power();
    rig.write(0xA000, 0x13);
    EXPECT_EQ(rig.prg_banks(), (std::vector<int>{6, 7, 30, 31}));
}

struct LatchCase {
    int mapper;
    uint16_t address;  // high-plane fetch address given to chr_fetched
    std::vector<int> chr;
};

class Mmc2Latches : public ::testing::TestWithParam<LatchCase> {};

// From the power-on latches (FE / FE), one fetch.
TEST_P(Mmc2Latches, FetchSwitchesLatch) {
    const LatchCase& k = GetParam();
    BoardRig rig(k.mapper, 128, 128);
    rig.power();
    set_chr_regs(rig);
    rig.c.links.chr_fetched(rig.c, k.address);
    EXPECT_EQ(rig.chr_banks(), k.chr) << std::hex << k.address;
}

INSTANTIATE_TEST_SUITE_P(
    Table, Mmc2Latches,
    ::testing::Values(
        // Lower half on the MMC2: only the exact addresses 0FD8 / 0FE8.
        LatchCase{9, 0x0FD8, chr44(8, 24)}, LatchCase{9, 0x0FDA, chr44(12, 24)},
        LatchCase{9, 0x0FDF, chr44(12, 24)}, LatchCase{9, 0x0FD0, chr44(12, 24)},
        // The MMC4 takes any byte of the high plane of tile FD.
        LatchCase{10, 0x0FD8, chr44(8, 24)}, LatchCase{10, 0x0FDA, chr44(8, 24)},
        LatchCase{10, 0x0FDF, chr44(8, 24)}, LatchCase{10, 0x0FE0, chr44(12, 24)},
        // Upper half: both chips ignore the low three bits.
        LatchCase{9, 0x1FD8, chr44(12, 20)}, LatchCase{9, 0x1FDD, chr44(12, 20)},
        LatchCase{10, 0x1FDF, chr44(12, 20)}, LatchCase{9, 0x1FE0, chr44(12, 24)},
        // Mirrors above $2000 count by their low 13 bits.
        LatchCase{9, 0x3FD8, chr44(12, 20)}, LatchCase{10, 0x2FDC, chr44(8, 24)}));

TEST(Mmc2, LatchesFlipBothWays) {
    BoardRig rig(9, 128, 128);
    rig.power();
    set_chr_regs(rig);
    auto fetched = [&](uint16_t a) { rig.c.links.chr_fetched(rig.c, a); };
    fetched(0x0FD8);
    fetched(0x1FD8);
    EXPECT_EQ(rig.chr_banks(), chr44(8, 20));
    fetched(0x0FE8);
    EXPECT_EQ(rig.chr_banks(), chr44(12, 20));
    fetched(0x1FEB);
    EXPECT_EQ(rig.chr_banks(), chr44(12, 24));
    fetched(0x0FEA);  // not an exact match on the MMC2: no change
    fetched(0x0FD9);
    EXPECT_EQ(rig.chr_banks(), chr44(12, 24));
    // A register write takes effect through the current latch.
    fetched(0x0FD8);
    rig.write(0xB000, 7);
    EXPECT_EQ(rig.chr_banks(), chr44(28, 24));
    rig.write(0xC000, 1);  // FE bank changes while FD is latched: no visible change
    EXPECT_EQ(rig.chr_banks(), chr44(28, 24));
}

// The latches watch every pattern-table read on the picture unit's bus:
// reading a tile FD / FE row through $2007 flips them as rendering does.
TEST(Mmc2, DataPortReadsFlipTheLatches) {
    for (int mapper : {9, 10}) {
        BoardRig rig(mapper, 128, 128);
        rig.power();
        set_chr_regs(rig);
        auto read_at = [&](uint16_t a) {
            rig.write(0x2006, static_cast<uint8_t>(a >> 8));
            rig.write(0x2006, static_cast<uint8_t>(a));
            rig.read(0x2007);
        };
        read_at(0x0FD8);
        read_at(0x1FDA);
        EXPECT_EQ(rig.chr_banks(), chr44(8, 20)) << "mapper " << mapper;
        read_at(0x1FE8);
        EXPECT_EQ(rig.chr_banks(), chr44(8, 24)) << "mapper " << mapper;
        read_at(0x0400);
        EXPECT_EQ(rig.chr_banks(), chr44(8, 24)) << "other rows change nothing";
    }
}

}  // namespace
