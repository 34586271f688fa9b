// Interrupt timing of the boards with counters: CPU cycles (or lines, or A12
// rises) from the write that starts a counter to the IRQ, and the edge cases
// of each counter kind.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <utility>
#include <vector>

#include "board_test_util.h"
#include "cart/boards/small_irq_boards.h"

namespace {

using Writes = std::vector<std::pair<uint16_t, uint8_t>>;

bool irq(const BoardRig& rig) { return rig.c.m.irq_lines & IRQ_CART; }

// CPU cycles until the cartridge IRQ is asserted, -1 when it is not within limit.
int cycles_to_irq(BoardRig& rig, int limit) {
    for (int n = 1; n <= limit; n++) {
        clock_tick(rig.c);
        if (irq(rig)) return n;
    }
    return -1;
}

void run_cycles(BoardRig& rig, int n) {
    for (int i = 0; i < n; i++) clock_tick(rig.c);
}

// Rendered lines (scanline hook with rendering on) until the IRQ, -1 when none.
int lines_to_irq(BoardRig& rig, int limit, int first_line = 0) {
    for (int n = 1; n <= limit; n++) {
        rig.c.links.scanline(rig.c, (first_line + n - 1) % 240, 0x18);
        if (irq(rig)) return n;
    }
    return -1;
}

// The picture unit's pattern fetches of one rendered line as the A12
// watcher sees them: background from $0000, then the eight sprite fetches
// from $1000.
struct A12Lines {
    BoardRig& rig;
    uint64_t line_start = 1000;
    void at(uint64_t dot, uint16_t address) {
        rig.c.m.ppu.ppu_dot_count = dot;
        rig.c.links.ppu_address_seen(rig.c, address);
    }
    void line() {
        for (int d = 1; d <= 256; d += 8) at(line_start + d, 0x0120);
        for (int s = 0; s < 8; s++) at(line_start + 261 + 8 * s, 0x1FF0);
        line_start += 341;
    }
    int lines_to_irq(int limit) {
        for (int n = 1; n <= limit; n++) {
            line();
            if (irq(rig)) return n;
        }
        return -1;
    }
};

struct CycleCase {
    const char* name;
    int mapper;
    Writes writes;  // the last one starts the counter
    int cycles;     // from the last write to the IRQ
    uint32_t prg_kb = 256;
    uint32_t chr_kb = 256;
};

class CpuCycleCounters : public ::testing::TestWithParam<CycleCase> {};

}  // namespace

TEST_P(CpuCycleCounters, CyclesFromStartToIrq) {
    const CycleCase& k = GetParam();
    BoardRig rig(k.mapper, k.prg_kb, k.chr_kb);
    rig.power();
    for (const auto& w : k.writes) rig.write(w.first, w.second);
    ASSERT_FALSE(irq(rig));
    EXPECT_EQ(cycles_to_irq(rig, k.cycles + 10), k.cycles);
}

// Expected counts follow each board's counter: a down-counter loaded with N
// that fires on reaching 0 takes N cycles; one that fires on the cycle that
// finds it at 0 (or on the wrap below it) takes N + 1.
INSTANTIATE_TEST_SUITE_P(
    Table, CpuCycleCounters,
    ::testing::Values(
        CycleCase{"bandai_latched", 16, {{0x800B, 0x10}, {0x800C, 0}, {0x800A, 1}}, 17},
        CycleCase{"bandai_fcg1_direct", 16, {{0x600B, 0x10}, {0x600C, 0}, {0x600A, 1}}, 17},
        CycleCase{"ss88006_16_bit", 18,
                  {{0xE000, 0}, {0xE001, 1}, {0xE002, 0}, {0xE003, 0}, {0xF000, 0}, {0xF001, 1}}, 16},
        CycleCase{"ss88006_12_bit", 18,
                  {{0xE000, 0}, {0xE001, 0}, {0xE002, 0}, {0xE003, 1}, {0xF000, 0}, {0xF001, 3}}, 4096},
        CycleCase{"h3001", 65, {{0x9005, 0}, {0x9006, 16}, {0x9004, 0}, {0x9003, 0x80}}, 16},
        CycleCase{"sunsoft3", 67, {{0xC800, 0}, {0xC800, 16}, {0xD800, 0x10}}, 17},
        CycleCase{"ffe_17", 17, {{0x4502, 0xF0}, {0x4503, 0xFF}}, 16},
        CycleCase{"ffe_6", 6, {{0x4502, 0x00}, {0x4503, 0xF0}}, 4096},
        CycleCase{"kaiser_ks7032", 142, {{0x8000, 0}, {0x9000, 0xF}, {0xA000, 0xF}, {0xB000, 0xF}, {0xC000, 1}}, 16},
        CycleCase{"kaiser_ks202", 56, {{0x8000, 0}, {0x9000, 0}, {0xA000, 0xF}, {0xB000, 0xF}, {0xC000, 1}}, 256},
        CycleCase{"m40_after_8000_then_a000", 40, {{0x8000, 0}, {0xA000, 0}}, 4096, 64, 8},
        CycleCase{"m42_reaches_6000", 42, {{0xE002, 2}}, 0x6000, 128, 64},
        CycleCase{"m50_12_bit", 50, {{0x4120, 1}}, 4096, 128, 8},
        CycleCase{"m303_down", 303, {{0x4020, 16}, {0x4021, 0}}, 16, 128, 8},
        CycleCase{"m304_5750", 304, {{0x4068, 1}}, 5750, 64, 8},
        // Mapper 106's counter runs while disabled: the two cycles of the $800F
        // write move FFF0 on to FFF2.
        CycleCase{"m106_saturates", 106, {{0x800E, 0xF0}, {0x800F, 0xFF}}, 13},
        CycleCase{"m168_bit_10", 168, {{0xC000, 0}}, 1024, 64, 0},
        // The prescaler was cleared by the first $F008 write; the three
        // writes after it took six cycles of its 114.
        CycleCase{"m183_114_cycle_steps", 183, {{0xF008, 0}, {0xF000, 0xF}, {0xF004, 0xF}, {0xF008, 1}}, 108},
        CycleCase{"m222_emulated_line", 222, {{0xF000, 0xFF}, {0xF001, 0}, {0xF002, 0}}, 114},
        CycleCase{"m222_two_lines", 222, {{0xF000, 0xFE}, {0xF001, 0}, {0xF002, 0}}, 228},
        CycleCase{"m266_bits_1_to_4", 266, {{0xF000, 8}, {0xF008, 2}}, 16},
        CycleCase{"m266_bits_5_to_8", 266, {{0xF004, 1}, {0xF008, 2}}, 32},
        CycleCase{"m284_15_bit", 284, {{0x8008, 0x00}, {0x8009, 0x81}}, 256, 128, 32},
        CycleCase{"m298_emulated_line", 298, {{0xF000, 0xF}, {0xF002, 0xF}, {0xF001, 2}}, 114},
        CycleCase{"m529_emulated_line", 529, {{0xF000, 0xF}, {0xF001, 0xF}, {0xF002, 2}}, 114},
        CycleCase{"m529_cycle_mode", 529, {{0xF000, 0xD}, {0xF001, 0xF}, {0xF002, 6}}, 3},
        CycleCase{"cony_up", 83, {{0x8100, 0x80}, {0x8200, 0xF0}, {0x8201, 0xFF}}, 16},
        CycleCase{"cony_down", 83, {{0x8100, 0xC0}, {0x8200, 16}, {0x8201, 0}}, 16},
        CycleCase{"rambo1_cycle_mode", 64, {{0xC000, 3}, {0xE001, 0}, {0xC001, 1}}, 20}),
    [](const ::testing::TestParamInfo<CycleCase>& i) { return std::string(i.param.name); });

TEST(BandaiFcgIrq, CounterAtZeroFiresNextCycleAndWraps) {
    BoardRig rig(16, 256, 256);
    rig.power();
    rig.write(0x600B, 0);
    rig.write(0x600C, 0);
    rig.write(0x600A, 1);
    EXPECT_EQ(cycles_to_irq(rig, 10), 1);
    // The counter went on to FFFF: a release that keeps it running (two
    // cycles of the write) leaves FFFD cycles before it is 0 again.
    rig.write(0x600A, 1);
    EXPECT_FALSE(irq(rig));
    EXPECT_EQ(cycles_to_irq(rig, 0x10000), 0xFFFE);
}

TEST(BandaiFcgIrq, EnableAt6000KeepsCounterEnableAt8000Reloads) {
    BoardRig rig(16, 256, 256);
    rig.power();
    rig.write(0x800B, 0x00);
    rig.write(0x800C, 0x01);  // latch 0100
    rig.write(0x600B, 5);
    rig.write(0x600C, 0);
    rig.write(0x600A, 1);     // counter 5, no reload
    EXPECT_EQ(cycles_to_irq(rig, 1000), 6);
    rig.write(0x800A, 1);     // release, counter = latch
    EXPECT_FALSE(irq(rig));
    EXPECT_EQ(cycles_to_irq(rig, 1000), 0x101);
    rig.write(0x800A, 0);
    run_cycles(rig, 2000);
    EXPECT_FALSE(irq(rig));
}

TEST(Ss88006Irq, FourBitModeLeavesTheUpperBitsAlone) {
    BoardRig rig(18, 256, 256);
    rig.power();
    const Writes latch_1234 = {{0xE000, 4}, {0xE001, 3}, {0xE002, 2}, {0xE003, 1}, {0xF000, 0}, {0xF001, 9}};
    for (const auto& w : latch_1234) rig.write(w.first, w.second);
    EXPECT_EQ(cycles_to_irq(rig, 100), 4);  // 1234 -> 1230
    // Release and switch to 16-bit counting: the write's two cycles still
    // count in 4-bit mode (1230 -> 123F -> 123E), then the whole counter runs
    // down. A borrow into the upper bits would change this count.
    rig.write(0xF001, 1);
    EXPECT_FALSE(irq(rig));
    EXPECT_EQ(cycles_to_irq(rig, 0x2000), 0x123E);
}

TEST(Ss88006Irq, FourBitModeRepeatsEverySixteenCycles) {
    BoardRig rig(18, 256, 256);
    rig.power();
    for (const auto& w : Writes{{0xE000, 4}, {0xF000, 0}, {0xF001, 9}}) rig.write(w.first, w.second);
    EXPECT_EQ(cycles_to_irq(rig, 100), 4);
    rig.write(0xF001, 9);                    // release; 2 cycles: 0 -> F -> E
    EXPECT_EQ(cycles_to_irq(rig, 100), 14);  // E -> 0
}

TEST(Rambo1Irq, LatchZeroFiresOnTheFirstClockAfterReload) {
    BoardRig rig(64, 256, 256);
    rig.power();
    A12Lines a12{rig};
    rig.write(0xC000, 0);
    rig.write(0xC001, 0);
    rig.write(0xE001, 0);
    EXPECT_EQ(a12.lines_to_irq(10), 1);
}

TEST(Rambo1Irq, ReloadLoadsLatchPlusOne) {
    BoardRig rig(64, 256, 256);
    rig.power();
    A12Lines a12{rig};
    rig.write(0xC000, 5);
    rig.write(0xC001, 0);
    rig.write(0xE001, 0);
    EXPECT_EQ(a12.lines_to_irq(20), 7);  // loads 6, then six clocks to 0
    rig.write(0xE000, 0);
    rig.write(0xE001, 0);
    EXPECT_EQ(a12.lines_to_irq(20), 6);  // at 0 it takes the latch itself
}

TEST(Rambo1Irq, CycleModeIgnoresA12) {
    BoardRig rig(64, 256, 256);
    rig.power();
    A12Lines a12{rig};
    rig.write(0xC000, 0);
    rig.write(0xE001, 0);
    rig.write(0xC001, 1);
    for (int i = 0; i < 3; i++) a12.line();
    EXPECT_FALSE(irq(rig));
    EXPECT_EQ(cycles_to_irq(rig, 10), 4);
}

TEST(Tc0690Irq, ScanLineCounterThroughTheA12Filter) {
    BoardRig rig(48, 256, 256);
    rig.power();
    A12Lines a12{rig};
    rig.write(0xC000, 0xFC);  // latch 3 (stored inverted)
    rig.write(0xC001, 0);
    rig.write(0xC002, 0);
    EXPECT_EQ(a12.lines_to_irq(10), 4);  // reload, then 3, 2, 1 -> 0
    rig.write(0xC003, 0);
    EXPECT_FALSE(irq(rig));
}

TEST(ConyIrq, A12SourceCountsEveryRiseWithoutTheFilter) {
    BoardRig rig(83, 256, 256);
    rig.power();
    rig.write(0x8318, 1);  // clock from PPU A12
    rig.write(0x8100, 0x80);
    rig.write(0x8200, 0xFE);
    rig.write(0x8201, 0xFF);
    run_cycles(rig, 100);
    EXPECT_FALSE(irq(rig));  // CPU cycles no longer clock it
    rig.c.m.ppu.ppu_dot_count = 5000;
    for (uint16_t a : {0x0000, 0x1000, 0x0000, 0x1000}) rig.c.links.ppu_address_seen(rig.c, a);
    EXPECT_TRUE(irq(rig));
}

TEST(JyIrq, UpCountingModesAdvancePerLineOrPer32Lines) {
    {
        BoardRig rig(90, 256, 256);
        rig.power();
        for (const auto& w : Writes{{0xC001, 0x44}, {0xC004, 0}, {0xC005, 0xF0}, {0xC003, 0}})
            rig.write(w.first, w.second);
        EXPECT_EQ(lines_to_irq(rig, 100), 16);
    }
    {
        BoardRig rig(90, 256, 256);
        rig.power();
        for (const auto& w : Writes{{0xC001, 0x40}, {0xC004, 0}, {0xC005, 0xFE}, {0xC003, 0}})
            rig.write(w.first, w.second);
        EXPECT_EQ(lines_to_irq(rig, 200), 64);
    }
}

TEST(JyIrq, DownCountingAndXorAndUncountedLines) {
    BoardRig rig(209, 256, 256);
    rig.power();
    // XOR 0F applies to the prescaler and counter writes: counter 03.
    for (const auto& w : Writes{{0xC006, 0x0F}, {0xC001, 0x84}, {0xC004, 0x0F}, {0xC005, 0x0C}, {0xC003, 0}})
        rig.write(w.first, w.second);
    rig.c.links.scanline(rig.c, 100, 0);   // rendering off
    rig.c.links.scanline(rig.c, 240, 0x18);  // below the picture
    rig.c.links.scanline(rig.c, -1, 0x18);   // pre-render line
    EXPECT_EQ(lines_to_irq(rig, 20), 4);   // 3, 2, 1, 0, FF
    rig.write(0xC002, 0);
    EXPECT_FALSE(irq(rig));
    rig.write(0xC001, 0x04);               // direction 0: stopped
    rig.write(0xC003, 0);
    EXPECT_EQ(lines_to_irq(rig, 600), -1);
}

TEST(JyBoard, MultiplierAndScratchRegister) {
    BoardRig rig(90, 256, 256);
    rig.power();
    rig.write(0x5800, 0x12);
    rig.write(0x5801, 0x34);
    rig.write(0x5803, 0x5A);
    EXPECT_EQ(rig.read(0x5800), 0xA8);  // 12 x 34 hex = 03A8
    EXPECT_EQ(rig.read(0x5801), 0x03);
    EXPECT_EQ(rig.read(0x5803), 0x5A);
    EXPECT_EQ(rig.read(0x5000), 0x00);
}

TEST(JyBoard, NametablesFromChrRom) {
    BoardRig rig(211, 256, 256);
    rig.power();
    for (const auto& w : Writes{{0xD000, 0x00}, {0xD002, 0x00}, {0xB000, 0x81}, {0xB001, 0x01}, {0xB002, 0x00},
                                {0xB003, 0x80}, {0xB007, 0x01}})
        rig.write(w.first, w.second);
    const uint8_t* chr = rig.t.cart.image.data() + rig.t.cart.chr_offset;
    EXPECT_EQ(rig.c.links.nametable[0], chr + 0x81 * 0x400);
    EXPECT_EQ(rig.c.links.nametable[1], rig.c.m.ppu.nametable_ram + 0x400);
    EXPECT_EQ(rig.c.links.nametable[2], rig.c.m.ppu.nametable_ram);
    EXPECT_EQ(rig.c.links.nametable[3], chr + (0x180 % 256) * 0x400);
    // Mode bit 6 sends every slot to CHR ROM.
    rig.write(0xD000, 0x40);
    EXPECT_EQ(rig.c.links.nametable[1], chr + 0x01 * 0x400);
}

TEST(SmallCounterIrq, Mapper106HoldsUntilRegister13) {
    BoardRig rig(106, 256, 128);
    rig.power();
    rig.write(0x800E, 0xF0);
    rig.write(0x800F, 0xFF);
    EXPECT_EQ(cycles_to_irq(rig, 100), 13);
    run_cycles(rig, 5000);
    rig.write(0x800E, 0x00);  // loading the low byte does not release
    EXPECT_TRUE(irq(rig));
    rig.write(0x800D, 0);
    EXPECT_FALSE(irq(rig));
    run_cycles(rig, 0x11000);
    EXPECT_FALSE(irq(rig));   // disabled: it saturates without asserting
}

TEST(SmallCounterIrq, Mapper40FiresOnceEvery4096Cycles) {
    BoardRig rig(40, 64, 8);
    rig.power();
    rig.write(0x8000, 0);
    rig.write(0xA000, 0);
    EXPECT_EQ(cycles_to_irq(rig, 5000), 4096);
    rig.write(0x8000, 0);  // acknowledge
    EXPECT_FALSE(irq(rig));
    run_cycles(rig, 10000);
    EXPECT_FALSE(irq(rig));  // the counter disabled itself
}

TEST(SmallCounterIrq, LinesThatFollowTheirCounters) {
    BoardRig m42(42, 128, 64);
    m42.power();
    m42.write(0xE002, 2);
    EXPECT_EQ(cycles_to_irq(m42, 0x7000), 0x6000);
    run_cycles(m42, 0x1FFF);
    EXPECT_TRUE(irq(m42));
    run_cycles(m42, 1);  // 7FFF -> 0
    EXPECT_FALSE(irq(m42));

    BoardRig m168(168, 64, 0);
    m168.t.cart.chr_size = 64 * 1024;
    m168.power();
    m168.write(0xC000, 0);
    EXPECT_EQ(cycles_to_irq(m168, 2000), 1024);
    run_cycles(m168, 1023);
    EXPECT_TRUE(irq(m168));
    run_cycles(m168, 1);
    EXPECT_FALSE(irq(m168));
    m168.write(0xC000, 4);  // stopped
    run_cycles(m168, 3000);
    EXPECT_FALSE(irq(m168));
}

TEST(SmallCounterIrq, Mapper304HoldsUntil4068AndMapper303AcknowledgesByRead) {
    BoardRig m304(304, 64, 8);
    m304.power();
    m304.write(0x4068, 1);
    EXPECT_EQ(cycles_to_irq(m304, 6000), 5750);
    run_cycles(m304, 1000);
    EXPECT_TRUE(irq(m304));
    m304.write(0x4068, 1);
    EXPECT_FALSE(irq(m304));
    EXPECT_EQ(m304.read(0x4042), 0xFF);

    BoardRig m303(303, 128, 8);
    m303.power();
    m303.write(0x4020, 3);
    m303.write(0x4021, 0);
    EXPECT_EQ(cycles_to_irq(m303, 10), 3);
    EXPECT_EQ(m303.read(0x4030), 1);
    EXPECT_FALSE(irq(m303));
    EXPECT_EQ(m303.read(0x4030), 0);
}

TEST(ScanLineCounterIrq, Mapper91CountsEightRenderedLines) {
    BoardRig rig(91, 128, 256);
    rig.power();
    rig.write(0x7003, 0);
    rig.c.links.scanline(rig.c, 10, 0);  // rendering off: not counted
    EXPECT_EQ(lines_to_irq(rig, 20), 8);
    rig.write(0x7002, 0);
    EXPECT_FALSE(irq(rig));
    EXPECT_EQ(lines_to_irq(rig, 20), -1);
}

TEST(ScanLineCounterIrq, Mapper117NeedsEnableAndReload) {
    BoardRig rig(117, 256, 256);
    rig.power();
    rig.write(0xC001, 3);
    rig.write(0xE000, 0);  // control 2: counting off
    rig.write(0xC003, 0);  // counter 3, bit 1 set
    EXPECT_EQ(lines_to_irq(rig, 10), -1);
    rig.write(0xE000, 1);
    rig.write(0xC003, 0);
    EXPECT_EQ(lines_to_irq(rig, 10), 3);
    rig.write(0xC002, 0);
    EXPECT_FALSE(irq(rig));
    EXPECT_EQ(lines_to_irq(rig, 10), -1);  // stopped until the next $C003
}

TEST(Mapper163, ToggleFlipsOnlyOnZeroAfterNonZeroAtOdd51xx) {
    BoardRig rig(163, 1024, 0);
    rig.power();
    rig.write(0x5300, 0x55);
    EXPECT_EQ(rig.read(0x5100), 0x55);
    EXPECT_EQ(rig.read(0x5500), 0x00);
    rig.write(0x5101, 0);  // after the power-on 1: flips
    EXPECT_EQ(rig.read(0x5500), 0x55);
    rig.write(0x5101, 0);  // zero after zero: no flip
    EXPECT_EQ(rig.read(0x5500), 0x55);
    rig.write(0x5100, 7);
    rig.write(0x5100, 0);  // even address: no flip
    EXPECT_EQ(rig.read(0x5500), 0x55);
    rig.write(0x5101, 7);
    EXPECT_EQ(rig.read(0x5500), 0x55);
    rig.write(0x5101, 0);
    EXPECT_EQ(rig.read(0x5500), 0x00);
    EXPECT_EQ(rig.read(0x5200), 4);
}

TEST(Mapper163, ChrHalvesSwitchAtLines127And239) {
    BoardRig rig(163, 1024, 0);
    rig.power();
    EXPECT_EQ(rig.chr_banks(), (std::vector<int>{1000, 1001, 1002, 1003, 1004, 1005, 1006, 1007}));
    rig.c.links.scanline(rig.c, 127, 0);
    EXPECT_EQ(rig.chr_banks(), (std::vector<int>{1004, 1005, 1006, 1007, 1004, 1005, 1006, 1007}));
    rig.c.links.scanline(rig.c, 239, 0);
    EXPECT_EQ(rig.chr_banks(), (std::vector<int>{1000, 1001, 1002, 1003, 1000, 1001, 1002, 1003}));
}

TEST(Mapper284, SaveRamGateProtectionReadsAndAttributeRam) {
    BoardRig rig(284, 128, 32);
    rig.power();
    rig.write(0x6000, 0x12);
    EXPECT_EQ(rig.read(0x6000), 0x00);  // control bit 3 clear: no write
    rig.write(0x800A, 0x08);
    rig.write(0x6000, 0x12);
    EXPECT_EQ(rig.read(0x6000), 0x12);
    EXPECT_EQ(rig.read(0x4800), 0x64);
    EXPECT_EQ(rig.read(0x5000), 0x40);
    // Extended attributes follow control bit 2 once a nametable is fetched.
    rig.c.links.nametable_seen(rig.c, 0x2400);
    EXPECT_EQ(rig.c.m.cart.ext_attribute, 0);
    rig.write(0x800A, 0x04);
    rig.c.links.nametable_seen(rig.c, 0x2400);
    EXPECT_EQ(rig.c.m.cart.ext_attribute, 1);
    rig.write(0xC401, 0x02);  // attribute 2 for tile 1 of page 1
    const uint8_t* record = reinterpret_cast<const uint8_t*>(&rig.c.m);
    EXPECT_EQ(record[rig.c.m.ppu.ext_ram_offset + 1], 0x80);
    rig.write(0x800A, 0x00);
    EXPECT_EQ(rig.c.m.cart.ext_attribute, 0);
}

TEST(ConyBoard, ScratchRegistersAndLowReads) {
    BoardRig rig(83, 256, 256);
    rig.power();
    rig.write(0x5102, 0x77);
    EXPECT_EQ(rig.read(0x5102), 0x77);
    EXPECT_EQ(rig.read(0x5000), 0x00);
}

TEST(FfeBoard, TrainerStartsWhenTheRomHasNoResetVector) {
    for (uint16_t vector : {0x0000, 0xFFFF, 0xC123}) {
        BoardRig rig(17, 256, 256);
        rig.t.cart.header[6] = 0x04;
        uint8_t* last = rig.t.cart.image.data() + rig.t.cart.prg_offset + rig.t.cart.prg_size - 0x2000;
        last[0x1FFC] = static_cast<uint8_t>(vector);
        last[0x1FFD] = static_cast<uint8_t>(vector >> 8);
        rig.power();
        const bool trainer = vector == 0x0000 || vector == 0xFFFF;
        EXPECT_EQ(rig.read(0xFFFC), trainer ? 0x00 : 0x23) << vector;
        EXPECT_EQ(rig.read(0xFFFD), trainer ? 0x70 : 0xC1) << vector;
    }
}

TEST(SmallCounterIrq, Mapper266CounterStopsAtItsMinimum) {
    BoardRig rig(266, 256, 256);
    rig.power();
    rig.write(0xF000, 1);
    rig.write(0xF008, 2);
    EXPECT_EQ(cycles_to_irq(rig, 10), 2);
    // After a long session the counter arrives at the bottom of its range:
    // it stays there (and keeps the IRQ asserted) instead of overflowing.
    small_irq_regs(rig.c).irq_counter = INT32_MIN + 2;
    run_cycles(rig, 10);
    EXPECT_EQ(small_irq_regs(rig.c).irq_counter, INT32_MIN);
    EXPECT_TRUE(irq(rig));
    rig.write(0xF008, 0);  // disabled and released
    EXPECT_FALSE(irq(rig));
}
