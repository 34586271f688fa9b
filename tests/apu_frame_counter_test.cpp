// Frame counter: the cycles of its quarter- and half-frame clocks in both
// modes on every region, the frame IRQ flag timing, immediate clocks of a
// five-step write, and reset.
#include <gtest/gtest.h>

#include <vector>

#include "apu_fixture.h"

namespace {

struct RegionSteps {
    int region;
    int s1, s2, s3, s4a, s4b, s5;
};

// Frame counter steps in CPU cycles counted from the $4017 write.
const RegionSteps kRegions[] = {
    {REGION_NTSC, 7458, 14914, 22372, 29829, 29830, 37282},
    {REGION_PAL, 8314, 16628, 24940, 33253, 33254, 41566},
    {REGION_DENDY, 7458, 14914, 22372, 29829, 29830, 37282},
};

struct Clocks {
    std::vector<uint64_t> quarter, half;
};

// Pulse 1 with an envelope of period 0 (its level drops at every quarter
// clock) and a long length counter (drops at every half clock); records the
// steps, counted from the $4017 write, on which each changed.
Clocks record_clocks(ApuFixture& f, uint8_t value_4017, uint8_t parity, uint64_t cycles) {
    f.write(0x4015, 0x01);
    f.write(0x4000, 0x00);  // envelope, period 0, length counting
    f.write(0x4003, 0x08);  // length 254, envelope restart
    f.step();
    f.align_parity(parity);
    f.write(0x4017, value_4017);
    Clocks k;
    uint8_t env = f.a.channel[CH_PULSE1].envelope_level, len = f.a.channel[CH_PULSE1].length;
    for (uint64_t i = 1; i <= cycles; i++) {
        f.step();
        const PulseChannel& p = f.a.channel[CH_PULSE1];
        if (p.envelope_level != env) k.quarter.push_back(i);
        if (p.length != len) k.half.push_back(i);
        env = p.envelope_level;
        len = p.length;
    }
    return k;
}

TEST(ApuFrameCounter, FourStepClockCycles) {
    for (const RegionSteps& r : kRegions) {
        for (uint8_t parity = 0; parity < 2; parity++) {
            ApuFixture f(r.region);
            Clocks k = record_clocks(f, 0x40, parity, 2 * r.s4b + 100);
            // The sequence starts 2 cycles after a write on an even cycle, 3 on an odd one.
            uint64_t d = parity ? 3 : 2;
            uint64_t period = static_cast<uint64_t>(r.s4b) + d;  // first sequence ends here
            std::vector<uint64_t> quarter = {r.s1 + d, r.s2 + d, r.s3 + d, period,
                                             period + r.s1, period + r.s2, period + r.s3, period + r.s4b};
            std::vector<uint64_t> half = {r.s2 + d, period, period + r.s2, period + r.s4b};
            EXPECT_EQ(k.quarter, quarter) << "region " << r.region << " parity " << int(parity);
            EXPECT_EQ(k.half, half) << "region " << r.region << " parity " << int(parity);
        }
    }
}

TEST(ApuFrameCounter, FiveStepClockCycles) {
    for (const RegionSteps& r : kRegions) {
        for (uint8_t parity = 0; parity < 2; parity++) {
            ApuFixture f(r.region);
            Clocks k = record_clocks(f, 0xC0, parity, r.s5 + r.s5 / 2);
            uint64_t d = parity ? 3 : 2;
            uint64_t period = static_cast<uint64_t>(r.s5) + d;
            // A five-step write clocks everything when it reaches the sequencer.
            std::vector<uint64_t> quarter = {d, r.s1 + d, r.s2 + d, r.s3 + d, period, period + r.s1, period + r.s2};
            std::vector<uint64_t> half = {d, r.s2 + d, period, period + r.s2};
            EXPECT_EQ(k.quarter, quarter) << "region " << r.region << " parity " << int(parity);
            EXPECT_EQ(k.half, half) << "region " << r.region << " parity " << int(parity);
            EXPECT_EQ(f.c.m.irq_lines & IRQ_FRAME, 0) << "five-step mode never raises the frame IRQ";
        }
    }
}

// A second $4017 write stepped one cycle at a time towards a half-frame clock
// of the running sequence, on both alignments: the old sequence runs on
// until the write reaches the sequencer (2 or 3 steps on), so a clock due
// before then still happens; one due on the landing step gives way to the
// restart. With bit 7 the restart clocks the length counter once more.
TEST(ApuFrameCounter, TimedWritesBeforeAHalfFrameClock) {
    for (uint8_t value : {0x00, 0x80}) {
        for (uint8_t parity = 0; parity < 2; parity++) {
            for (uint64_t early = 0; early <= 6; early++) {
                ApuFixture f;
                f.write(0x4015, 0x01);
                f.write(0x4000, 0x00);
                f.write(0x4003, 0x08);  // length 254
                f.step();
                f.align_parity(parity);
                f.write(0x4017, 0x40);
                const uint64_t half = 14914 + (parity ? 3 : 2);  // the old sequence's first half clock
                f.step(half - early - 1);
                uint8_t parity_at_write = f.a.apu_parity;
                uint8_t length_before = f.a.channel[CH_PULSE1].length;
                f.write(0x4017, value);
                f.step(early + 10);
                int clocks = length_before - f.a.channel[CH_PULSE1].length;
                // Steps from the second write: the old clock on step early + 1,
                // the landing on step 3 (parity 1 at the write) or 2.
                uint64_t landing = parity_at_write ? 3 : 2;
                int expect = (early + 1 < landing ? 1 : 0) + (value & 0x80 ? 1 : 0);
                EXPECT_EQ(clocks, expect) << "value " << int(value) << " parity " << int(parity) << " early " << early;
            }
        }
    }
}

// The flag is asserted at s4a, s4b and the cycle after; a $4015 read in
// between asks for the clear, which lands on the next get cycle and holds
// only until the next of those cycles.
TEST(ApuFrameCounter, IrqFlagTiming) {
    for (const RegionSteps& r : kRegions) {
        for (uint8_t parity = 0; parity < 2; parity++) {
            ApuFixture f(r.region);
            f.align_parity(parity);
            f.write(0x4017, 0x00);
            uint64_t d = parity ? 3 : 2;
            f.step(r.s4a + d - 1);
            EXPECT_EQ(f.c.m.irq_lines & IRQ_FRAME, 0);
            EXPECT_EQ(apu_peek_status(f.c) & 0x40, 0);
            f.step();  // s4a
            EXPECT_EQ(f.read_status() & 0x40, 0x40) << "region " << r.region;
            EXPECT_EQ(f.c.m.irq_lines & IRQ_FRAME, IRQ_FRAME) << "the clear waits for a get cycle";
            f.step();  // s4b
            EXPECT_EQ(f.read_status() & 0x40, 0x40);
            f.step();  // one more
            EXPECT_EQ(f.read_status() & 0x40, 0x40);
            f.step(2);
            EXPECT_EQ(f.read_status() & 0x40, 0) << "cleared after the third cycle";
            // Not read: it stays up until the next frame.
            f.step(r.s4a - 4);
            EXPECT_EQ(f.c.m.irq_lines & IRQ_FRAME, 0);
            f.step();
            EXPECT_EQ(f.c.m.irq_lines & IRQ_FRAME, IRQ_FRAME);
            f.step(1000);
            EXPECT_EQ(f.c.m.irq_lines & IRQ_FRAME, IRQ_FRAME);
            // Setting the inhibit bit clears it and keeps it down.
            f.write(0x4017, 0x40);
            EXPECT_EQ(f.c.m.irq_lines & IRQ_FRAME, 0);
            f.step(2 * r.s4b + 10);
            EXPECT_EQ(f.c.m.irq_lines & IRQ_FRAME, 0);
        }
    }
}

// The clear a $4015 read asks for lands on the next get cycle: one step
// later when the next cycle is a get cycle, two when it is a put cycle.
TEST(ApuFrameCounter, StatusReadClearsOnTheNextGetCycle) {
    for (uint8_t parity = 0; parity < 2; parity++) {
        ApuFixture f;
        f.write(0x4017, 0x00);
        f.step(29830 + 100);
        f.align_parity(parity);
        ASSERT_EQ(f.c.m.irq_lines & IRQ_FRAME, IRQ_FRAME);
        EXPECT_EQ(f.read_status() & 0x40, 0x40);
        EXPECT_EQ(f.read_status() & 0x40, 0x40) << "a read right after still sees it";
        f.step();
        EXPECT_EQ(f.c.m.irq_lines & IRQ_FRAME, parity == 0 ? 0 : IRQ_FRAME) << "parity " << int(parity);
        f.step();
        EXPECT_EQ(f.c.m.irq_lines & IRQ_FRAME, 0);
        EXPECT_EQ(apu_peek_status(f.c) & 0x40, 0);
    }
}

// With the inhibit bit set, the flag shows in $4015 on the first two of the
// three cycles at the end of the 4-step sequence, without the IRQ.
TEST(ApuFrameCounter, InhibitedFlagShowsForTwoCycles) {
    for (uint8_t parity = 0; parity < 2; parity++) {
        ApuFixture f;
        f.align_parity(parity);
        f.write(0x4017, 0x40);
        uint64_t d = parity ? 3 : 2;
        f.step(kRegions[0].s4a + d - 1);
        EXPECT_EQ(apu_peek_status(f.c) & 0x40, 0);
        const uint8_t seen[3] = {0x40, 0x40, 0};
        for (int k = 0; k < 3; k++) {
            f.step();
            EXPECT_EQ(apu_peek_status(f.c) & 0x40, seen[k]) << "cycle " << k << " parity " << int(parity);
            EXPECT_EQ(f.c.m.irq_lines & IRQ_FRAME, 0);
        }
    }
}

TEST(ApuFrameCounter, PowerOnRunsFourStepWithIrq) {
    ApuFixture f;
    // Power-on: frame_cycle 7, four-step mode, IRQ allowed.
    f.step(29829 - 7 - 1);
    EXPECT_EQ(f.c.m.irq_lines & IRQ_FRAME, 0);
    f.step();
    EXPECT_EQ(f.c.m.irq_lines & IRQ_FRAME, IRQ_FRAME);
}

TEST(ApuFrameCounter, ResetRewritesLast4017AndSilences) {
    ApuFixture f;
    f.write(0x4017, 0xC0);  // five-step, inhibit
    f.write(0x4015, 0x0F);
    for (uint16_t reg : {0x4003, 0x4007, 0x400B, 0x400F}) f.write(reg, 0xF8);
    f.step(2);
    EXPECT_EQ(apu_peek_status(f.c) & 0x0F, 0x0F);
    f.c.m.irq_lines |= IRQ_FRAME | IRQ_DMC;
    apu_reset(f.c);
    EXPECT_EQ(apu_peek_status(f.c) & 0xCF, 0) << "lengths and both IRQ flags cleared";
    EXPECT_EQ(f.a.five_step, 1);
    EXPECT_EQ(f.a.irq_inhibit, 1);
    EXPECT_EQ(f.a.frame_cycle, 7);
}

}  // namespace
