// Channels: length table and the one-step delay of length and halt writes,
// pulse and triangle sequencers, noise, and the DMC (rates, start delay,
// fetches, address wrap, looping, IRQ) with $4015.
#include <gtest/gtest.h>

#include <vector>

#include "apu_fixture.h"

namespace {

const uint8_t kLengths[32] = {10, 254, 20, 2,  40, 4,  80, 6,  160, 8,  60, 10, 14, 12, 26, 14,
                              12, 16,  24, 18, 48, 20, 96, 22, 192, 24, 72, 26, 16, 28, 32, 30};

TEST(ApuChannels, LengthTableForEveryChannel) {
    const uint16_t length_regs[4] = {0x4003, 0x4007, 0x400B, 0x400F};
    for (int ch = 0; ch < 4; ch++) {
        for (int i = 0; i < 32; i++) {
            ApuFixture f;
            f.write(0x4017, 0x40);
            f.write(0x4015, 0x0F);
            f.write(length_regs[ch], static_cast<uint8_t>(i << 3));
            EXPECT_EQ(f.a.channel[ch].length, 0) << "the load lands one step later";
            f.step();
            EXPECT_EQ(f.a.channel[ch].length, kLengths[i]) << "channel " << ch << " index " << i;
            EXPECT_EQ(apu_peek_status(f.c) & 0x0F, 1 << ch);
        }
    }
}

TEST(ApuChannels, DisabledChannelIgnoresLengthAndClearing) {
    ApuFixture f;
    f.write(0x4015, 0x00);
    f.write(0x4003, 0x08);
    f.step();
    EXPECT_EQ(f.a.channel[CH_PULSE1].length, 0);
    f.write(0x4015, 0x01);
    f.write(0x4003, 0x08);
    f.step();
    EXPECT_EQ(f.a.channel[CH_PULSE1].length, 254);
    f.write(0x4015, 0x00);  // clearing the bit zeroes the counter at once
    EXPECT_EQ(f.a.channel[CH_PULSE1].length, 0);
    EXPECT_EQ(apu_peek_status(f.c) & 1, 0);
}

// Writes land between cycles; `before` is how many cycles ahead of a
// half-frame clock the write is made (1: in the cycle just before it).
struct LengthCase {
    uint8_t old_length_index;  // 0xFF: start from an empty counter
    int before;
    uint8_t expect_after_clock;
};

TEST(ApuChannels, LengthLoadDuringLengthClock) {
    const LengthCase cases[] = {
        {3, 1, 1},      // length 2 clocked to 1, the load of 254 is lost
        {0xFF, 1, 254}, // an empty counter takes the load
        {3, 2, 253},    // loaded one cycle earlier: 254, then clocked
    };
    for (const LengthCase& lc : cases) {
        ApuFixture f;
        f.align_parity(0);
        f.write(0x4017, 0x00);  // half-frame clock at step s2 + 2
        f.write(0x4015, 0x01);
        if (lc.old_length_index != 0xFF) f.write(0x4003, static_cast<uint8_t>(lc.old_length_index << 3));
        f.step(14914 + 2 - lc.before);
        f.write(0x4003, 0x08);  // 254
        f.step(lc.before);
        EXPECT_EQ(f.a.channel[CH_PULSE1].length, lc.expect_after_clock)
            << "old " << int(lc.old_length_index) << " before " << lc.before;
    }
}

TEST(ApuChannels, HaltWrittenBeforeLengthClockActsAfterIt) {
    ApuFixture f;
    f.align_parity(0);
    f.write(0x4017, 0x00);
    f.write(0x4015, 0x01);
    f.write(0x4003, 0x08);  // 254
    f.step(14914 + 1);
    f.write(0x4000, 0x20);  // halt, in the cycle before the clock
    f.step();
    EXPECT_EQ(f.a.channel[CH_PULSE1].length, 253) << "the clock still counted";
    EXPECT_EQ(f.a.channel[CH_PULSE1].halt, 1);
    f.step(29830);
    EXPECT_EQ(f.a.channel[CH_PULSE1].length, 253) << "halted from then on";
}

TEST(ApuChannels, PulseBelowPeriod8IsSilentButSequencerRuns) {
    ApuFixture f;
    f.write(0x4017, 0x40);
    f.write(0x4015, 0x01);
    f.write(0x4000, 0xBF);  // duty 2, halt, constant volume 15
    f.write(0x4002, 0x05);
    f.write(0x4003, 0x08);
    std::vector<uint8_t> steps_seen;
    int pulse_sum = 0, tnd = 0;
    for (int i = 0; i < 200; i++) {
        f.step();
        apu_catch_up(f.c);
        apu_levels(f.a, pulse_sum, tnd);
        ASSERT_EQ(pulse_sum, 0);
        if (steps_seen.empty() || steps_seen.back() != f.a.channel[CH_PULSE1].step)
            steps_seen.push_back(f.a.channel[CH_PULSE1].step);
    }
    // Period 5: the step moves every 6 pulse clocks = 12 CPU cycles.
    EXPECT_GE(steps_seen.size(), 16u);
    // With period 8 the same settings are heard on half the steps.
    f.write(0x4002, 0x08);
    int loud = 0;
    for (int i = 0; i < 18 * 8; i++) {
        f.step();
        apu_levels(f.a, pulse_sum, tnd);
        if (pulse_sum == 15) loud++;
        else ASSERT_EQ(pulse_sum, 0);
    }
    EXPECT_EQ(loud, 18 * 4);
}

// The waveform from a $4003 write on, one entry per sequencer step: the
// console plays each duty from this phase, so two pulses started together
// (or a pulse and a DMC ramp) line up and cancel as they do on the console.
TEST(ApuChannels, PulsePhaseAfterLengthWrite) {
    const uint8_t kWaveforms[4][8] = {
        {0, 1, 0, 0, 0, 0, 0, 0},
        {0, 1, 1, 0, 0, 0, 0, 0},
        {0, 1, 1, 1, 1, 0, 0, 0},
        {1, 0, 0, 1, 1, 1, 1, 1},
    };
    for (int duty = 0; duty < 4; duty++) {
        for (int ch = 0; ch < 2; ch++) {
            ApuFixture f;
            f.write(0x4017, 0x40);
            f.write(0x4015, 0x03);
            // The timer runs with its period before the write, so the
            // first step lasts long enough to be seen.
            f.write(static_cast<uint16_t>(0x4002 + 4 * ch), 0x20);
            f.step(40);
            f.write(static_cast<uint16_t>(0x4000 + 4 * ch), static_cast<uint8_t>(duty << 6 | 0x3F));
            f.write(static_cast<uint16_t>(0x4003 + 4 * ch), 0x08);
            std::vector<int> heard;  // level on each new step, the first one included
            uint8_t last_step = 0xFF;
            int pulse_sum = 0, tnd = 0;
            while (heard.size() < 16) {
                f.step();
                apu_catch_up(f.c);
                const PulseChannel& p = f.a.channel[ch];
                if (p.step == last_step) continue;
                last_step = p.step;
                apu_levels(f.a, pulse_sum, tnd);
                heard.push_back(pulse_sum == 15 ? 1 : 0);
                ASSERT_TRUE(pulse_sum == 0 || pulse_sum == 15);
            }
            for (int k = 0; k < 16; k++)
                EXPECT_EQ(heard[k], kWaveforms[duty][k & 7]) << "duty " << duty << " pulse " << ch + 1 << " step " << k;
        }
    }
}

TEST(ApuChannels, SweepTargetAboveLimitMutes) {
    ApuFixture f;
    f.write(0x4017, 0x40);
    f.write(0x4015, 0x01);
    f.write(0x4000, 0xFF);  // duty 3 (mostly high), constant volume 15
    f.write(0x4001, 0x00);  // sweep off, shift 0: target = 2 x period
    f.write(0x4002, 0xFF);
    f.write(0x4003, 0x0B);  // period $3FF: target $7FE, audible
    f.step();
    int p = 0, tnd = 0, loud = 0;
    for (int i = 0; i < 8 * 2048; i += 64) {
        f.step(64);
        apu_levels(f.a, p, tnd);
        loud += p;
    }
    EXPECT_GT(loud, 0);
    f.write(0x4002, 0x00);
    f.write(0x4003, 0x0C);  // period $400: target $800 mutes
    f.step();
    for (int i = 0; i < 8 * 2048; i += 64) {
        f.step(64);
        apu_levels(f.a, p, tnd);
        ASSERT_EQ(p, 0);
    }
}

TEST(ApuChannels, SweepMovesPeriodOnHalfFrames) {
    ApuFixture f;
    f.write(0x4015, 0x03);
    f.write(0x4001, 0x81);  // pulse 1: enabled, period 0 divider, shift 1, add
    f.write(0x4002, 0x00);
    f.write(0x4003, 0x01);  // period $100
    f.write(0x4005, 0x89);  // pulse 2: negate, shift 1
    f.write(0x4006, 0x00);
    f.write(0x4007, 0x01);
    f.write(0x4017, 0x80);  // five-step: a half-frame clock when the write lands
    f.step(3);
    EXPECT_EQ(f.a.channel[CH_PULSE1].period, 0x180u);
    EXPECT_EQ(f.a.channel[CH_PULSE2].period, 0x80u);
    // Pulse 1 negates in ones' complement: one less.
    f.write(0x4001, 0x89);
    f.write(0x4017, 0x80);
    f.step(3);
    EXPECT_EQ(f.a.channel[CH_PULSE1].period, 0x180u - 0xC0u - 1u);
}

TEST(ApuChannels, TriangleAtPeriod0KeepsStepping) {
    ApuFixture f;
    f.write(0x4017, 0x40);
    f.write(0x4015, 0x04);
    f.write(0x4008, 0xFF);  // control set, linear reload 127
    f.write(0x400A, 0x00);
    f.write(0x400B, 0x08);  // period 0, length 254, linear reload flag
    f.write(0x4017, 0xC0);  // a quarter clock when the write lands: linear counter loaded
    f.step(3);
    ASSERT_EQ(f.a.channel[CH_TRIANGLE].linear_counter, 127);
    f.step();
    uint8_t s = f.a.channel[CH_TRIANGLE].step;
    for (int i = 1; i <= 64; i++) {
        f.step();
        ASSERT_EQ(f.a.channel[CH_TRIANGLE].step, (s + i) & 31);
    }
}

TEST(ApuChannels, NoiseShiftRegisterSequence) {
    // Mode 0 taps bits 0 and 1 (period 32767); mode 1 taps bits 0 and 6.
    for (uint8_t mode : {0, 1}) {
        ApuFixture f;
        f.write(0x400E, static_cast<uint8_t>(mode << 7));  // period 4
        f.step(4);  // the counter was 0 at power-on: first shift in the first cycle
        uint16_t expect = 1;
        auto once = [&](uint16_t v) {
            uint16_t fb = (v ^ (v >> (mode ? 6 : 1))) & 1;
            return static_cast<uint16_t>((v >> 1) | (fb << 14));
        };
        expect = once(expect);
        apu_catch_up(f.c);
        ASSERT_EQ(f.a.channel[CH_NOISE].shift, expect);
        for (int i = 0; i < 500; i++) {
            f.step(4);
            apu_catch_up(f.c);
            expect = once(expect);
            ASSERT_EQ(f.a.channel[CH_NOISE].shift, expect) << "mode " << int(mode) << " shift " << i;
        }
    }
}

// The time between fetches in steady play is 8 output bits, each one rate
// period long.
TEST(ApuChannels, DmcRates) {
    const uint16_t ntsc[16] = {428, 380, 340, 320, 286, 254, 226, 214, 190, 160, 142, 128, 106, 84, 72, 54};
    const uint16_t pal[16] = {398, 354, 316, 298, 276, 236, 210, 198, 176, 148, 132, 118, 98, 78, 66, 50};
    for (int region : {REGION_NTSC, REGION_PAL, REGION_DENDY}) {
        const uint16_t* rates = region == REGION_PAL ? pal : ntsc;
        for (int i = 0; i < 16; i++) {
            ApuFixture f(region);
            f.write(0x4010, static_cast<uint8_t>(i));
            f.write(0x4012, 0x00);
            f.write(0x4013, 0xFF);
            f.write(0x4015, 0x10);
            while (f.fetch_steps.size() < 6) f.step();
            uint64_t gap = f.fetch_steps[5] - f.fetch_steps[4];
            EXPECT_EQ(gap, 8u * rates[i]) << "region " << region << " rate " << i;
            EXPECT_EQ(f.fetch_steps[4] - f.fetch_steps[3], 8u * rates[i]);
        }
    }
}

TEST(ApuChannels, DmcFirstFetchTwoOrThreeCyclesAfterEnable) {
    for (uint8_t parity = 0; parity < 2; parity++) {
        ApuFixture f;
        f.serve_dmc = false;
        f.step(100);
        f.align_parity(parity);
        f.write(0x4013, 0x01);
        f.write(0x4015, 0x10);
        int expect = parity ? 3 : 2;
        for (int i = 1; i < expect; i++) {
            f.step();
            EXPECT_EQ(f.c.m.dmc_dma_pending, 0) << "parity " << int(parity) << " step " << i;
        }
        f.step();
        EXPECT_EQ(f.c.m.dmc_dma_pending, 1);
        EXPECT_EQ(f.c.m.dmc_dma_dummy, 1);
        EXPECT_EQ(f.c.m.dma_halt, 1);
        EXPECT_EQ(apu_peek_status(f.c) & 0x10, 0x10);
        // Disabling reaches the DMC two or three cycles later and cancels a
        // fetch that has not halted the CPU yet.
        f.write(0x4015, 0x00);
        EXPECT_EQ(apu_peek_status(f.c) & 0x10, 0x10);
        f.step(3);
        EXPECT_EQ(f.c.m.dmc_dma_pending, 0);
        EXPECT_EQ(f.c.m.dma_halt, 0);
        EXPECT_EQ(f.c.m.dmc_dma_dummy, 0);
        EXPECT_EQ(apu_peek_status(f.c) & 0x10, 0);
    }
}

// The DMC was stopped with a byte still in its buffer. When the output unit
// takes that byte while a re-enable is on its way, the fetch it asks for
// waits for the enable to land (2 or 3 steps after the write); emptied later,
// the fetch comes on the first fetch cycle after the emptying.
TEST(ApuChannels, DmcFetchWaitsForTheEnableToLand) {
    for (uint8_t parity = 0; parity < 2; parity++) {
        for (uint32_t until_empty = 0; until_empty < 8; until_empty++) {
            ApuFixture f;
            f.serve_dmc = false;
            f.step(100);
            f.write(0x4013, 0x00);  // one-byte sample
            f.align_parity(parity);
            DmcChannel& d = f.a.dmc;
            d.buffer_empty = 0;
            d.bits_remaining = 1;
            d.counter = until_empty;  // the buffer empties on step until_empty + 1
            f.write(0x4015, 0x10);
            uint32_t landing = parity ? 3 : 2;
            uint32_t emptied = until_empty + 1;
            // Emptied by the landing step, the fetch goes at the landing;
            // later, on the next fetch cycle (a step after which the parity
            // is 1).
            uint32_t expect = emptied;
            if (emptied <= landing)
                expect = landing;
            else
                while (((parity + expect) & 1) == 0) expect++;
            uint32_t n = 0;
            while (!f.c.m.dmc_dma_pending && n < 20) {
                f.step();
                n++;
            }
            EXPECT_EQ(n, expect) << "parity " << int(parity) << " empties after " << until_empty;
        }
    }
}

namespace {
std::vector<uint16_t> g_fetched;
uint8_t record_fetch(uint16_t address) {
    g_fetched.push_back(address);
    return 0;
}
}  // namespace

TEST(ApuChannels, DmcAddressWrapsTo8000) {
    ApuFixture f;
    f.write(0x4010, 0x0F);
    f.write(0x4012, 0xFF);  // $FFC0
    f.write(0x4013, 0x04);  // 65 bytes
    f.write(0x4015, 0x10);
    g_fetched.clear();
    f.dmc_byte = record_fetch;
    f.step(4);  // the enable lands
    while (f.a.dmc.bytes_remaining) f.step();
    const std::vector<uint16_t>& addresses = g_fetched;
    ASSERT_EQ(addresses.size(), 65u);
    EXPECT_EQ(addresses[0], 0xFFC0);
    EXPECT_EQ(addresses[63], 0xFFFF);
    EXPECT_EQ(addresses[64], 0x8000);
}

TEST(ApuChannels, DmcEndOfSampleIrqAndLoop) {
    ApuFixture f;
    f.write(0x4010, 0x8F);  // IRQ on, fastest rate
    f.write(0x4013, 0x00);  // 1 byte
    f.write(0x4015, 0x10);
    f.step(10);
    EXPECT_EQ(f.fetch_steps.size(), 1u);
    EXPECT_EQ(f.c.m.irq_lines & IRQ_DMC, IRQ_DMC);
    EXPECT_EQ(f.read_status() & 0x90, 0x80) << "sample done, IRQ flag up";
    EXPECT_EQ(f.c.m.irq_lines & IRQ_DMC, IRQ_DMC) << "a $4015 read leaves the DMC flag";
    f.write(0x4010, 0x0F);  // IRQ off clears the flag
    EXPECT_EQ(f.c.m.irq_lines & IRQ_DMC, 0);

    ApuFixture g;
    g.write(0x4010, 0x4F);  // loop
    g.write(0x4012, 0x10);
    g.write(0x4013, 0x00);
    g.write(0x4015, 0x10);
    g.step(54 * 8 * 20);
    EXPECT_GE(g.fetch_steps.size(), 19u);
    EXPECT_EQ(apu_peek_status(g.c) & 0x10, 0x10) << "a looping sample never ends";
    EXPECT_EQ(g.c.m.irq_lines & IRQ_DMC, 0);
    EXPECT_EQ(g.a.dmc.current_address, 0xC400);
}

TEST(ApuChannels, DmcOutputFollowsSampleBits) {
    ApuFixture f;
    f.dmc_byte = [](uint16_t) -> uint8_t { return 0xFF; };
    f.write(0x4011, 0x40);
    f.write(0x4010, 0x0F);
    f.write(0x4013, 0x00);  // one byte of eight 1 bits
    f.write(0x4015, 0x10);
    f.step(54 * 8 * 3);
    EXPECT_EQ(f.a.dmc.output_level, 0x40 + 16);
    f.write(0x4011, 0x7F);
    f.dmc_byte = [](uint16_t) -> uint8_t { return 0x01; };
    f.write(0x4015, 0x10);
    f.step(54 * 8 * 3);
    EXPECT_EQ(f.a.dmc.output_level, 0x7F - 14) << "no step above 125, then seven steps down";
}

TEST(ApuChannels, StatusReadBits) {
    ApuFixture f;
    // Bit 5 is not driven: it comes from the CPU's internal data bus.
    f.c.m.cpu_bus = 0xFF;
    f.c.m.open_bus = 0x00;
    f.c.m.irq_lines = IRQ_FRAME | IRQ_DMC;
    EXPECT_EQ(apu_peek_status(f.c), 0xE0);
    EXPECT_EQ(f.c.m.irq_lines, IRQ_FRAME | IRQ_DMC) << "peek has no side effects";
    f.c.m.cpu_bus = 0x00;
    f.c.m.open_bus = 0xFF;
    EXPECT_EQ(f.read_status(), 0xC0);
    f.step(2);
    EXPECT_EQ(f.c.m.irq_lines, IRQ_DMC) << "the read clears the frame flag only";
    f.write(0x4015, 0x00);
    EXPECT_EQ(f.c.m.irq_lines, 0) << "a $4015 write clears the DMC flag";
}

}  // namespace
