// VRC1 / VRC2 / VRC3 / VRC4 / VRC6: register decode per mapper and
// submapper, banking, and the IRQ counters in scan-line and cycle modes.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "board_test_util.h"
#include "cart/boards/vrc6_audio.h"

namespace {

bool irq(const BoardRig& rig) { return rig.c.m.irq_lines & IRQ_CART; }
void cycles(BoardRig& rig, int n) {
    for (int i = 0; i < n; i++) rig.c.links.cpu_cycle(rig.c);
}

// The four register addresses (offsets from the page) of one board wiring.
struct DecodeCase {
    const char* name;
    int mapper;
    uint8_t submapper;
    uint16_t reg[4];
};

class Vrc24Decode : public ::testing::TestWithParam<DecodeCase> {};

// Through the CHR registers at $B000: register 0 / 1 are the low / high
// bits of bank 0, registers 2 / 3 those of bank 1.
TEST_P(Vrc24Decode, ChrRegistersThroughTheWiredLines) {
    const DecodeCase& k = GetParam();
    BoardRig rig(k.mapper, 256, 256, k.submapper);
    rig.power();
    rig.write(0xB000 | k.reg[0], 0x05);
    rig.write(0xB000 | k.reg[1], 0x11);  // high bits take value AND 1F: bank 0 = 115 hex
    rig.write(0xB000 | k.reg[2], 0x0C);
    rig.write(0xB000 | k.reg[3], 0x02);
    int bank0 = 0x115 & 0xFF, bank1 = 0x2C;
    if (k.mapper == 22) {  // VRC2a drops the lowest bank bit
        bank0 = (0x115 >> 1) & 0xFF;
        bank1 = 0x2C >> 1;
    }
    EXPECT_EQ(rig.chr_rom_bank(0), bank0);
    EXPECT_EQ(rig.chr_rom_bank(1), bank1);
    // The IRQ registers use the same lines: latch low, high, control (cycle mode).
    rig.write(0xF000 | k.reg[0], 0x0E);
    rig.write(0xF000 | k.reg[1], 0x0F);
    rig.write(0xF000 | k.reg[2], 0x06);
    cycles(rig, 1);
    EXPECT_FALSE(irq(rig));
    cycles(rig, 1);
    EXPECT_TRUE(irq(rig));
    rig.write(0xF000 | k.reg[3], 0);
    EXPECT_FALSE(irq(rig));
}

INSTANTIATE_TEST_SUITE_P(
    Table, Vrc24Decode,
    ::testing::Values(DecodeCase{"m21_a1a2", 21, 0, {0x00, 0x02, 0x04, 0x06}},
                      DecodeCase{"m21_a6a7", 21, 0, {0x00, 0x40, 0x80, 0xC0}},
                      DecodeCase{"m21_s1", 21, 1, {0x00, 0x02, 0x04, 0x06}},
                      DecodeCase{"m21_s2", 21, 2, {0x00, 0x40, 0x80, 0xC0}},
                      DecodeCase{"m22", 22, 0, {0x00, 0x02, 0x01, 0x03}},
                      DecodeCase{"m23_a0a1", 23, 0, {0x00, 0x01, 0x02, 0x03}},
                      DecodeCase{"m23_a2a3", 23, 0, {0x00, 0x04, 0x08, 0x0C}},
                      DecodeCase{"m23_s1", 23, 1, {0x00, 0x01, 0x02, 0x03}},
                      DecodeCase{"m23_s2", 23, 2, {0x00, 0x04, 0x08, 0x0C}},
                      DecodeCase{"m23_s3", 23, 3, {0x00, 0x01, 0x02, 0x03}},
                      DecodeCase{"m25_a1a0", 25, 0, {0x00, 0x02, 0x01, 0x03}},
                      DecodeCase{"m25_a3a2", 25, 0, {0x00, 0x08, 0x04, 0x0C}},
                      DecodeCase{"m25_s1", 25, 1, {0x00, 0x02, 0x01, 0x03}},
                      DecodeCase{"m25_s2", 25, 2, {0x00, 0x08, 0x04, 0x0C}},
                      DecodeCase{"m25_s3", 25, 3, {0x00, 0x02, 0x01, 0x03}},
                      DecodeCase{"m27", 27, 0, {0x00, 0x01, 0x02, 0x03}}),
    [](const ::testing::TestParamInfo<DecodeCase>& i) { return std::string(i.param.name); });

// A submapper pins the wiring: A6 is register bit 0 on submapper 2 only.
TEST(Vrc24, SubmapperIgnoresTheOtherPair) {
    for (uint8_t sub : {1, 2}) {
        BoardRig rig(21, 256, 256, sub);
        rig.power();
        rig.write(0xB040, 0x07);
        EXPECT_EQ(rig.chr_rom_bank(0), sub == 1 ? 0x07 : 0x70) << int(sub);
    }
}

TEST(Vrc24, PrgSwapAndMirroring) {
    BoardRig rig(23, 256, 256);
    rig.power();
    rig.write(0x8000, 5);
    rig.write(0xA000, 7);
    EXPECT_EQ(rig.prg_banks(), (std::vector<int>{5, 7, 30, 31}));
    rig.write(0x9002, 2);
    EXPECT_EQ(rig.prg_banks(), (std::vector<int>{30, 7, 5, 31}));
    const std::pair<uint8_t, std::vector<int>> kMirror[] = {
        {0, kVerticalPages}, {1, kHorizontalPages}, {2, kSingleAPages}, {3, kSingleBPages}};
    for (const auto& m : kMirror) {
        rig.write(0x9000, m.first);
        EXPECT_EQ(rig.nametable_pages(), m.second) << int(m.first);
    }
    rig.write(0x9003, 0);  // register 3 of $9000 does nothing
    EXPECT_EQ(rig.prg_banks(), (std::vector<int>{30, 7, 5, 31}));
}

// Mappers 252 / 253: particular CHR values select two 1 KB pages of CHR RAM,
// also in a game with CHR ROM, and the picture unit can write them.
TEST(Vrc24, ChrRamPagesOfThePirateBoards) {
    BoardRig rig(252, 256, 256);
    rig.power();
    rig.write(0xB000, 0x06);
    rig.write(0xB002, 0x07);
    rig.write(0xC000, 0x05);
    EXPECT_EQ(rig.chr_banks()[0], 1000);
    EXPECT_EQ(rig.chr_banks()[1], 1001);
    EXPECT_EQ(rig.chr_banks()[2], 5);

    BoardRig b(253, 256, 256);
    b.power();
    b.write(0xC000, 0x04);
    EXPECT_EQ(b.chr_banks()[2], 1000);
    b.write(0xB000, 0x08);  // chr[0] low byte 88 hex: CHR RAM pages off
    b.write(0xB001, 0x08);
    EXPECT_EQ(b.chr_banks()[2], 4);
    b.write(0xB001, 0x0C);  // C8 hex: on again
    EXPECT_EQ(b.chr_banks()[2], 1000);
    b.write(0x2006, 0x08);
    b.write(0x2006, 0x05);
    b.write(0x2007, 0x5A);
    EXPECT_EQ(b.c.m.cart.chr_ram[5], 0x5A);
}

// Scan-line mode: one clock per 341 / 3 CPU cycles, so three lines take 341.
TEST(VrcIrq, ScanlineModeFollowsThePrescaler) {
    BoardRig rig(25, 256, 256);
    rig.power();
    rig.write(0xF000, 0x0F);
    rig.write(0xF002, 0x0F);  // latch FF: an IRQ at every clock
    rig.write(0xF001, 0x03);  // enable, acknowledge keeps it enabled
    std::vector<int> gaps;
    int since = 0;
    for (int n = 0; n < 3410; n++) {
        cycles(rig, 1);
        since++;
        if (irq(rig)) {
            gaps.push_back(since);
            since = 0;
            rig.c.links.write_high(rig.c, 0xF003, 0);
        }
    }
    ASSERT_EQ(gaps.size(), 30u);
    int total = 0;
    for (int g : gaps) {
        EXPECT_TRUE(g == 113 || g == 114) << g;
        total += g;
    }
    EXPECT_EQ(total, 3410);
}

TEST(VrcIrq, CycleModeAndAcknowledge) {
    for (bool keep : {false, true}) {
        BoardRig rig(24, 256, 256);
        rig.power();
        rig.write(0xF000, 0xF0);
        rig.write(0xF001, keep ? 0x07 : 0x06);
        cycles(rig, 15);
        EXPECT_FALSE(irq(rig));
        cycles(rig, 1);
        EXPECT_TRUE(irq(rig));
        rig.write(0xF002, 0);
        EXPECT_FALSE(irq(rig));
        cycles(rig, 16 * 3);
        // Acknowledge copies bit 0 into the enable bit.
        EXPECT_EQ(irq(rig), keep) << keep;
    }
}

TEST(Vrc1, Banking) {
    BoardRig rig(75, 128, 128);
    rig.power();
    rig.write(0x8000, 3);
    rig.write(0xA000, 4);
    rig.write(0xC000, 0x15);
    EXPECT_EQ(rig.prg_banks(), (std::vector<int>{3, 4, 5, 15}));
    rig.write(0xE000, 0x02);
    rig.write(0xF000, 0x03);
    rig.write(0x9000, 0x05);  // horizontal, chr1 bit 4
    EXPECT_EQ(rig.nametable_pages(), kHorizontalPages);
    EXPECT_EQ(rig.chr_rom_bank(0), 2 * 4);
    EXPECT_EQ(rig.chr_rom_bank(4), (0x13 * 4) % 128);
    rig.write(0x9000, 0x02);
    EXPECT_EQ(rig.nametable_pages(), kVerticalPages);
    EXPECT_EQ(rig.chr_rom_bank(0), (0x12 * 4) % 128);
    EXPECT_EQ(rig.chr_rom_bank(4), 3 * 4);
}

TEST(Vrc3, SixteenAndEightBitCounters) {
    BoardRig rig(73, 128, 0);
    rig.power();
    rig.write(0xF000, 2);
    EXPECT_EQ(rig.prg_banks(), (std::vector<int>{4, 5, 14, 15}));
    // Latch FFF0: 16 cycles to the IRQ.
    rig.write(0x8000, 0x0);
    rig.write(0x9000, 0xF);
    rig.write(0xA000, 0xF);
    rig.write(0xB000, 0xF);
    rig.write(0xC000, 0x02);
    cycles(rig, 15);
    EXPECT_FALSE(irq(rig));
    cycles(rig, 1);
    EXPECT_TRUE(irq(rig));
    rig.write(0xD000, 0);
    EXPECT_FALSE(irq(rig));
    // 8-bit mode: latch 00F0 low byte, the high byte stays.
    rig.write(0xB000, 0x0);
    rig.write(0xA000, 0x1);
    rig.write(0xC000, 0x06);
    cycles(rig, 16);
    EXPECT_TRUE(irq(rig));
}

struct Vrc6Case {
    const char* name;
    int mapper;
    std::vector<std::pair<uint16_t, uint8_t>> writes;
    std::vector<int> prg;
    std::vector<int> chr;
};
class Vrc6Banks : public ::testing::TestWithParam<Vrc6Case> {};

TEST_P(Vrc6Banks, Mapping) {
    const Vrc6Case& k = GetParam();
    BoardRig rig(k.mapper, 256, 256);
    rig.power();
    for (const auto& w : k.writes) rig.write(w.first, w.second);
    EXPECT_EQ(rig.prg_banks(), k.prg);
    EXPECT_EQ(rig.chr_banks(), k.chr);
}

INSTANTIATE_TEST_SUITE_P(
    Table, Vrc6Banks,
    ::testing::Values(
        Vrc6Case{"prg", 24, {{0x8000, 3}, {0xC000, 9}}, {6, 7, 9, 31}, {0, 1, 2, 3, 4, 5, 6, 7}},
        Vrc6Case{"chr_24",
                 24,
                 {{0xD000, 10}, {0xD001, 11}, {0xD002, 12}, {0xD003, 13}, {0xE000, 20}, {0xE001, 21}, {0xE002, 22}, {0xE003, 23}},
                 {0, 1, 30, 31},
                 {10, 11, 12, 13, 20, 21, 22, 23}},
        // Mapper 26 swaps A0 and A1: $D001 is register 2.
        Vrc6Case{"chr_26",
                 26,
                 {{0xD000, 10}, {0xD001, 11}, {0xD002, 12}, {0xD003, 13}},
                 {0, 1, 30, 31},
                 {10, 12, 11, 13, 4, 5, 6, 7}}),
    [](const ::testing::TestParamInfo<Vrc6Case>& i) { return std::string(i.param.name); });

TEST(Vrc6, MirroringAndRamEnable) {
    for (int mapper : {24, 26}) {
        BoardRig rig(mapper, 256, 256);
        rig.power();
        uint16_t reg3 = 0xB003;
        rig.write(reg3, 0x84);
        EXPECT_EQ(rig.nametable_pages(), kHorizontalPages) << mapper;
        EXPECT_EQ(rig.c.m.cart.prg_ram_enabled, 1);
        rig.write(reg3, 0x0C);
        EXPECT_EQ(rig.nametable_pages(), kSingleBPages) << mapper;
        EXPECT_EQ(rig.c.m.cart.prg_ram_enabled, 0);
    }
}

// $9003: bit 0 halts every channel; bits 1 and 2 shift the periods right
// by 4 and 8 (16 and 256 times faster).
TEST(Vrc6Audio, FrequencyControl) {
    struct Case {
        uint8_t freq_control;
        int cycles_per_step;  // -1: the channel never steps
    };
    const Case kCases[] = {{0, 0x321 + 1}, {2, 0x32 + 1}, {4, 0x3 + 1}, {6, 0x3 + 1}, {1, -1}};
    for (const Case& k : kCases) {
        Vrc6Audio a;
        vrc6_audio_reset(a);
        vrc6_write(a, 9 * 4 + 0, 0x0F);
        vrc6_write(a, 9 * 4 + 1, 0x21);
        vrc6_write(a, 9 * 4 + 2, 0x83);  // period 321 hex, enabled
        vrc6_write(a, 9 * 4 + 3, k.freq_control);
        std::vector<int> steps;
        uint8_t last = a.ch[0].step;
        for (int n = 1; n <= 4000 && steps.size() < 3; n++) {
            float out = vrc6_audio_step(a);
            if (k.freq_control & 1) {
                EXPECT_EQ(out, 0.0f);
            }
            if (a.ch[0].step != last) {
                steps.push_back(n);
                last = a.ch[0].step;
            }
        }
        if (k.cycles_per_step < 0) {
            EXPECT_TRUE(steps.empty()) << int(k.freq_control);
            continue;
        }
        ASSERT_EQ(steps.size(), 3u) << int(k.freq_control);
        EXPECT_EQ(steps[2] - steps[1], k.cycles_per_step) << int(k.freq_control);
    }
}

}  // namespace
