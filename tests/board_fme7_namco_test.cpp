// Sunsoft FME-7 / 5B and Namco 163 / 175 / 340: banking tables, the IRQ
// counters' timing, the 5B counters and the N163 sound RAM port.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "board_test_util.h"
#include "cart/boards/n163_audio.h"
#include "cart/boards/sunsoft5b_audio.h"

namespace {

bool irq(const BoardRig& rig) { return rig.c.m.irq_lines & IRQ_CART; }
void cycles(BoardRig& rig, int n) {
    for (int i = 0; i < n; i++) rig.c.links.cpu_cycle(rig.c);
}
void fme7(BoardRig& rig, uint8_t command, uint8_t value) {
    rig.write(0x8000, command);
    rig.write(0xA000, value);
}

struct Fme7Case {
    const char* name;
    std::vector<std::pair<uint8_t, uint8_t>> commands;
    std::vector<int> prg;
    std::vector<int> chr;
};
class Fme7Banks : public ::testing::TestWithParam<Fme7Case> {};

TEST_P(Fme7Banks, Mapping) {
    const Fme7Case& k = GetParam();
    BoardRig rig(69, 256, 256);
    rig.power();
    for (const auto& w : k.commands) fme7(rig, w.first, w.second);
    EXPECT_EQ(rig.prg_banks(), k.prg);
    EXPECT_EQ(rig.chr_banks(), k.chr);
}

INSTANTIATE_TEST_SUITE_P(
    Table, Fme7Banks,
    ::testing::Values(
        Fme7Case{"power_on", {}, {0, 1, 30, 31}, {0, 1, 2, 3, 4, 5, 6, 7}},
        Fme7Case{"prg", {{9, 4}, {10, 0x45}, {11, 6}}, {4, 5, 6, 31}, {0, 1, 2, 3, 4, 5, 6, 7}},
        Fme7Case{"chr",
                 {{0, 10}, {1, 11}, {2, 12}, {3, 13}, {4, 14}, {5, 15}, {6, 16}, {7, 0xFF}},
                 {0, 1, 30, 31},
                 {10, 11, 12, 13, 14, 15, 16, 255}}),
    [](const ::testing::TestParamInfo<Fme7Case>& i) { return std::string(i.param.name); });

TEST(Fme7, MirroringAndTheWindowAt6000) {
    BoardRig rig(69, 256, 256);
    rig.power();
    const std::pair<uint8_t, std::vector<int>> kMirror[] = {
        {0, kVerticalPages}, {1, kHorizontalPages}, {2, kSingleAPages}, {3, kSingleBPages}};
    for (const auto& m : kMirror) {
        fme7(rig, 12, m.first);
        EXPECT_EQ(rig.nametable_pages(), m.second) << int(m.first);
    }
    fme7(rig, 8, 0x05);  // ROM bank 5: readable, not writable
    EXPECT_EQ(rig.read(0x6123), 5);
    rig.write(0x6123, 0x77);
    EXPECT_EQ(rig.read(0x6123), 5);
    fme7(rig, 8, 0xC0);  // RAM, enabled
    rig.write(0x6123, 0x77);
    EXPECT_EQ(rig.read(0x6123), 0x77);
    fme7(rig, 8, 0x40);  // RAM, disabled: neither read nor written
    rig.write(0x6123, 0x11);
    EXPECT_NE(rig.read(0x6123), 0x77);
    fme7(rig, 8, 0xC0);
    EXPECT_EQ(rig.read(0x6123), 0x77);
}

TEST(Fme7, CounterTiming) {
    struct Case {
        uint16_t counter;
        uint8_t control;
        int cycles_to_irq;  // -1: never within 70000 cycles
    };
    const Case kCases[] = {{0, 0x81, 1}, {5, 0x81, 6}, {0x1000, 0x81, 0x1001}, {0, 0x80, -1}, {0, 0x01, -1}};
    for (const Case& k : kCases) {
        BoardRig rig(69, 256, 256);
        rig.power();
        fme7(rig, 14, static_cast<uint8_t>(k.counter));
        fme7(rig, 15, static_cast<uint8_t>(k.counter >> 8));
        fme7(rig, 13, k.control);
        int n = 0;
        while (!irq(rig) && n < 70000) {
            cycles(rig, 1);
            n++;
        }
        EXPECT_EQ(irq(rig) ? n : -1, k.cycles_to_irq) << k.counter << " " << int(k.control);
        if (irq(rig)) {
            fme7(rig, 13, k.control);  // a write of the control releases the line
            EXPECT_FALSE(irq(rig));
        }
    }
}

// Cycles until a 5B tone output has flipped `flips` times (-1: not in `limit`).
int cycles_to_flips(Sunsoft5bAudio& a, int channel, int flips, int limit) {
    uint8_t last = a.tone_out[channel];
    for (int n = 1; n <= limit; n++) {
        sunsoft5b_audio_step(a);
        if (a.tone_out[channel] != last) {
            last = a.tone_out[channel];
            if (--flips == 0) return n;
        }
    }
    return -1;
}

TEST(Sunsoft5b, ToneCountersFollowAPeriodLoweredMidway) {
    Sunsoft5bAudio a;
    sunsoft5b_audio_reset(a);
    fme7_audio_write(a, 0xC000, 0);
    fme7_audio_write(a, 0xE000, 0xE8);
    fme7_audio_write(a, 0xC000, 1);
    fme7_audio_write(a, 0xE000, 0x03);  // period 1000
    for (int i = 0; i < 16 * 600; i++) sunsoft5b_audio_step(a);
    fme7_audio_write(a, 0xC000, 0);
    fme7_audio_write(a, 0xE000, 10);
    fme7_audio_write(a, 0xC000, 1);
    fme7_audio_write(a, 0xE000, 0);  // period 10, below the count
    EXPECT_EQ(cycles_to_flips(a, 0, 1, 16 * 2), 16);
    EXPECT_EQ(cycles_to_flips(a, 0, 4, 16 * 100), 16 * 40);
    // A period of 0 acts as 1: a flip every 16 cycles.
    fme7_audio_write(a, 0xE000, 0);
    fme7_audio_write(a, 0xC000, 0);
    fme7_audio_write(a, 0xE000, 0);
    EXPECT_EQ(cycles_to_flips(a, 0, 3, 16 * 10), 16 * 3);
}

TEST(Sunsoft5b, EnvelopeRestartsOnEveryShapeWrite) {
    Sunsoft5bAudio a;
    sunsoft5b_audio_reset(a);
    const std::pair<uint8_t, uint8_t> kRegs[] = {{11, 1}, {12, 0}, {13, 0x00}};
    for (const auto& r : kRegs) {
        fme7_audio_write(a, 0xC000, r.first);
        fme7_audio_write(a, 0xE000, r.second);
    }
    EXPECT_EQ(sunsoft5b_envelope_level(a), 15);  // decay from the top
    for (int i = 0; i < 16 * 10; i++) sunsoft5b_audio_step(a);
    EXPECT_EQ(sunsoft5b_envelope_level(a), 10);
    for (int i = 0; i < 16 * 40; i++) sunsoft5b_audio_step(a);
    EXPECT_EQ(sunsoft5b_envelope_level(a), 0);  // finished, no hold: silent
    fme7_audio_write(a, 0xE000, 0x00);          // the same value again
    EXPECT_EQ(sunsoft5b_envelope_level(a), 15);
    // Continue + alternate: it turns round at each end instead of jumping.
    fme7_audio_write(a, 0xE000, 0x0E);  // attack, alternate
    for (int i = 0; i < 16 * 32; i++) sunsoft5b_audio_step(a);
    EXPECT_EQ(sunsoft5b_envelope_level(a), 15);
    for (int i = 0; i < 16 * 2; i++) sunsoft5b_audio_step(a);
    EXPECT_EQ(sunsoft5b_envelope_level(a), 14);
}

TEST(Namco163, ChrValuesE0AndAboveShowNametableRam) {
    BoardRig rig(19, 128, 256);
    rig.power();
    rig.write(0x8000, 0xE0);
    rig.write(0x8800, 0xE1);
    rig.write(0xA000, 0xE1);
    EXPECT_EQ(rig.c.links.chr[0], rig.c.m.ppu.nametable_ram);
    EXPECT_EQ(rig.c.links.chr[1], rig.c.m.ppu.nametable_ram + 0x400);
    EXPECT_EQ(rig.c.links.chr[4], rig.c.m.ppu.nametable_ram + 0x400);
    // $E800 bit 6 keeps the lower four slots on CHR ROM, bit 7 the upper four.
    rig.write(0xE800, 0x40);
    EXPECT_EQ(rig.chr_rom_bank(0), 0xE0);
    EXPECT_EQ(rig.c.links.chr[4], rig.c.m.ppu.nametable_ram + 0x400);
    rig.write(0xE800, 0x80);
    EXPECT_EQ(rig.c.links.chr[0], rig.c.m.ppu.nametable_ram);
    EXPECT_EQ(rig.chr_rom_bank(4), 0xE1);
    // The pattern data is the nametable: a nametable write shows through.
    rig.c.m.ppu.nametable_ram[0x10] = 0x3C;
    EXPECT_EQ(rig.c.links.chr[0][0x10], 0x3C);
}

TEST(Namco163, NametablesFromChrRomAndBanks) {
    BoardRig rig(19, 128, 256);
    rig.power();
    EXPECT_EQ(rig.nametable_pages(), kVerticalPages);
    rig.write(0xC000, 0x05);
    rig.write(0xC800, 0xE0);
    rig.write(0xD000, 0xE1);
    rig.write(0xD800, 0xE1);
    EXPECT_EQ(rig.c.links.nametable[0], rig.t.cart.image.data() + rig.t.cart.chr_offset + 5 * 0x400);
    EXPECT_EQ(rig.nametable_pages(), (std::vector<int>{-1, 0, 1, 1}));
    EXPECT_TRUE(rig.c.m.cart.nametable_readonly & 1);
    rig.write(0xE000, 3);
    rig.write(0xE800, 4);
    rig.write(0xF000, 5);
    EXPECT_EQ(rig.prg_banks(), (std::vector<int>{3, 4, 5, 15}));
}

TEST(Namco163, IrqCounterAndReadBack) {
    BoardRig rig(19, 128, 256);
    rig.power();
    // Straight to the board's hooks, so no cycles pass between the accesses.
    auto write = [&](uint16_t a, uint8_t v) { rig.c.links.write_low(rig.c, a, v); };
    auto read = [&](uint16_t a) { return rig.c.links.read_low(rig.c, a); };
    write(0x5000, 0xFD);
    write(0x5800, 0xFF);  // enabled, count 7FFD
    EXPECT_EQ(read(0x5000), 0xFD);
    EXPECT_EQ(read(0x5800), 0xFF);
    cycles(rig, 1);
    EXPECT_FALSE(irq(rig));
    cycles(rig, 1);
    EXPECT_TRUE(irq(rig));
    cycles(rig, 10);  // stays at 7FFF
    EXPECT_EQ(read(0x5000), 0xFF);
    write(0x5800, 0x7F);
    EXPECT_FALSE(irq(rig));
}

TEST(Namco163, SoundRamPortAutoIncrements) {
    BoardRig rig(19, 128, 256);
    rig.power();
    rig.write(0xF800, 0x80 | 0x7E);
    for (uint8_t v : {0x11, 0x22, 0x33}) rig.write(0x4800, v);  // 7E, 7F, then wraps to 00
    rig.write(0xF800, 0x80 | 0x7E);
    EXPECT_EQ(rig.read(0x4800), 0x11);
    EXPECT_EQ(rig.read(0x4800), 0x22);
    EXPECT_EQ(rig.read(0x4800), 0x33);
    rig.write(0xF800, 0x00);  // no increment
    EXPECT_EQ(rig.read(0x4800), 0x33);
    EXPECT_EQ(rig.read(0x4800), 0x33);
}

// One channel is refreshed every 15 cycles in turn: with n channels each
// one moves every 15 n cycles.
TEST(Namco163, ChannelUpdateRate) {
    for (int n : {1, 8}) {
        N163Audio a;
        n163_audio_reset(a);
        a.sound_ram[0x7F] = static_cast<uint8_t>((n - 1) << 4);
        a.sound_ram[0x78] = 1;     // channel 7: frequency 1
        a.sound_ram[0x7C] = 0xFC;  // wave length 4 samples
        int first = -1, second = -1;
        for (int cyc = 1; cyc <= 400 && second < 0; cyc++) {
            uint8_t before = a.sound_ram[0x79];
            n163_audio_step(a);
            if (a.sound_ram[0x79] != before) (first < 0 ? first : second) = cyc;
        }
        EXPECT_EQ(second - first, 15 * n) << n;
    }
}

TEST(Namco175, MirroringOnlyWhereWired) {
    BoardRig m(210, 128, 128, 2);
    m.power();
    m.write(0xE000, 0xC0);
    EXPECT_EQ(m.nametable_pages(), kHorizontalPages);
    m.write(0xE000, 0x00);
    EXPECT_EQ(m.nametable_pages(), kSingleAPages);

    BoardRig f(210, 128, 128, 1);
    f.power();
    std::vector<int> before = f.nametable_pages();
    f.write(0xE000, 0xC0);
    EXPECT_EQ(f.nametable_pages(), before);
    f.write(0xC000, 0xE0);  // no nametable registers on the 175
    EXPECT_EQ(f.nametable_pages(), before);
    f.write(0x8000, 0xE0);  // and no nametable RAM as patterns
    EXPECT_EQ(f.chr_rom_bank(0), 0xE0 % 128);
}

}  // namespace
