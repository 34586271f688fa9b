// Mixer: the mixing tables, the sample count at each output rate, silence
// after power-on, the decay of a level step through the high-pass, the
// expansion sound hook, and a whole machine producing 600 frames of sound.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "apu_fixture.h"
#include "core/cpu.h"

namespace {

TEST(MixerTables, NonLinearCurves) {
    EXPECT_EQ(pulse_mix_table[0], 0.0f);
    EXPECT_EQ(tnd_mix_table[0], 0.0f);
    for (int n = 1; n <= 30; n++)
        EXPECT_EQ(pulse_mix_table[n], static_cast<float>(95.52 / (8128.0 / n + 100.0))) << n;
    for (int n = 1; n <= 202; n++)
        EXPECT_EQ(tnd_mix_table[n], static_cast<float>(163.67 / (24329.0 / n + 100.0))) << n;
    // Full scale of both halves stays below 1.
    EXPECT_NEAR(pulse_mix_table[30], 0.2575, 0.0001);
    EXPECT_NEAR(tnd_mix_table[202], 0.7425, 0.0001);
    for (int n = 1; n <= 30; n++) EXPECT_GT(pulse_mix_table[n], pulse_mix_table[n - 1]);
}

TEST(MixerRate, GameSpeedSetsOutputRate) {
    Mixer mx;
    struct Case {
        int percent;
        uint32_t rate;
    };
    const Case cases[] = {{100, 48000}, {200, 24000}, {400, 12000}, {25, 192000}, {30, 160000},
                          {24, 48000},  {401, 48000}, {0, 48000},   {-5, 48000}};
    for (const Case& k : cases) {
        EXPECT_EQ(mixer_set_game_speed(mx, k.percent), k.rate) << k.percent;
        EXPECT_EQ(mx.output_rate, k.rate);
    }
    mixer_set_output_rate(mx, 44100);
    EXPECT_EQ(mx.output_rate, 44100u);
    mixer_set_output_rate(mx, 0);
    EXPECT_EQ(mx.output_rate, 44100u) << "a zero rate is refused";
}

// One second of CPU clock gives exactly output_rate samples; the first comes
// when the phase first reaches the CPU clock.
TEST(MixerRate, SamplesPerSecondOfCpuClock) {
    for (int region : {REGION_NTSC, REGION_PAL, REGION_DENDY}) {
        for (int speed : {100, 400, 50}) {
            ApuFixture f(region);
            f.attach_mixer();
            mixer_set_game_speed(f.mixer, speed);
            uint32_t hz = f.c.timing->cpu_hz;
            uint32_t rate = f.mixer.output_rate;
            uint64_t first = (hz + rate - 1) / rate;  // cycles until phase >= hz
            f.step(first - 1);
            EXPECT_EQ(f.mixer.samples_made, 0u);
            f.step();
            EXPECT_EQ(f.mixer.samples_made, 1u);
            f.step(hz - first);
            EXPECT_EQ(f.mixer.samples_made, rate) << "region " << region << " speed " << speed;
            EXPECT_EQ(f.samples.size(), rate);
        }
    }
}

TEST(MixerOutput, SilentAfterPowerOn) {
    for (int region : {REGION_NTSC, REGION_PAL}) {
        ApuFixture f(region);
        f.attach_mixer();
        f.step(f.c.timing->cpu_hz);
        ASSERT_EQ(f.samples.size(), 48000u);
        for (size_t i = 0; i < f.samples.size(); i++) ASSERT_EQ(f.samples[i], 0) << "sample " << i;
    }
}

TEST(MixerOutput, DmcLevelStepDecaysThroughHighPass) {
    ApuFixture f;
    f.attach_mixer();
    f.step(10000);
    size_t before = f.samples.size();
    f.write(0x4011, 0x7F);
    f.step(f.c.timing->cpu_hz);
    std::vector<int16_t> s(f.samples.begin() + static_cast<long>(before), f.samples.end());
    ASSERT_GT(s.size(), 40000u);
    // The jump: from the power-on level to 127 more on the DMC input.
    float jump = tnd_mix_table[45 + 127] - tnd_mix_table[45];
    int peak_at = 0;
    for (int i = 1; i < 20; i++)
        if (s[i] > s[peak_at]) peak_at = i;
    EXPECT_LT(peak_at, 8) << "the low-pass reaches the top within a few samples";
    EXPECT_GT(s[peak_at], jump * 50000 * 0.9);
    EXPECT_LE(s[peak_at], jump * 50000 * 1.0 + 1);
    // From there it falls steadily towards 0 without overshooting.
    for (size_t i = peak_at + 1; i < s.size(); i++) {
        ASSERT_LE(s[i], s[i - 1]) << i;
        ASSERT_GE(s[i], 0) << i;
    }
    // DC blocker: about 0.9965 per sample.
    for (int i = 100; i < 1000; i += 100) EXPECT_NEAR(static_cast<double>(s[i + 1]) / s[i], 0.9965, 0.002) << i;
    EXPECT_LT(s[1400], s[peak_at] / 100);
    EXPECT_LE(s.back(), 1);
    // And back down: a step the other way decays from below.
    before = f.samples.size();
    f.write(0x4011, 0x00);
    f.step(20000);
    EXPECT_LT(f.samples[before + 2], -s[peak_at] * 9 / 10);
}

float g_hook_value = 0.0f;
uint64_t g_hook_calls = 0;
float test_expansion_sound(Console&) {
    g_hook_calls++;
    return g_hook_value;
}

TEST(MixerOutput, ExpansionSoundIsAddedEveryCycle) {
    ApuFixture f;
    f.c.links.expansion_audio = test_expansion_sound;
    g_hook_calls = 0;
    g_hook_value = 0.0f;
    f.step(5000);
    EXPECT_EQ(g_hook_calls, 5000u) << "called every cycle even with no mixer";
    EXPECT_EQ(f.mixer.samples_made, 0u);
    f.attach_mixer();
    f.step(5000);
    EXPECT_EQ(g_hook_calls, 10000u);
    ASSERT_FALSE(f.samples.empty());
    for (int16_t v : f.samples) ASSERT_EQ(v, 0);
    size_t before = f.samples.size();
    g_hook_value = 0.2f;
    f.step(2000);
    // A constant level on the board's output is a step like any other.
    EXPECT_GT(f.samples[before + 3], 0.2 * 50000 * 0.9);
    EXPECT_LT(f.samples[before + 50], f.samples[before + 3]);
    f.c.links.expansion_audio = nullptr;
}

TEST(MixerOutput, MutedRingKeepsTheFilterRunning) {
    ApuFixture f;
    f.attach_mixer();
    f.ring->mute_push.store(true);
    f.write(0x4011, 0x7F);
    f.step(20000);
    EXPECT_TRUE(f.samples.empty());
    EXPECT_GT(f.mixer.samples_made, 500u);
    f.ring->mute_push.store(false);
    f.step(2000);
    ASSERT_FALSE(f.samples.empty());
    EXPECT_GT(f.samples[0], 0) << "the step is still decaying";
}

// A whole machine idling for 600 frames: the sample count matches 48 kHz of
// its cycles, and all of it is silence.
TEST(MixerOutput, IdleProgramSixHundredFrames) {
    TestMachine t;
    t.load_program(0x8000, {0x4C, 0x00, 0x80});  // JMP $8000
    t.set_vector(0xFFFC, 0x8000);
    auto ring = std::make_unique<AudioRing>();
    Mixer mx;
    mx.ring = ring.get();
    t.c.mixer = &mx;
    t.power();
    uint64_t start = t.c.m.cycle_count;
    std::vector<int16_t> out;
    for (int frame = 0; frame < 600; frame++) {
        t.c.m.frame_done = 0;
        run_cpu(t.c);
        uint32_t w = ring->write_count.load(), r = ring->read_count.load();
        for (; r != w; r++) out.push_back(ring->samples[r % kAudioRingSize]);
        ring->read_count.store(r);
    }
    uint64_t cycles = t.c.m.cycle_count - start;
    EXPECT_GT(cycles, 600u * 29000u);
    EXPECT_EQ(out.size(), cycles * 48000 / t.c.timing->cpu_hz);
    // About ten seconds of sound (the first frame, from power-on to the
    // first vertical blank, is a little short).
    double ten_seconds = 600 * 48000 / 60.0988;
    EXPECT_LE(static_cast<double>(out.size()), ten_seconds + 1);
    EXPECT_GE(static_cast<double>(out.size()), ten_seconds * 0.995);
    for (size_t i = 0; i < out.size(); i++) ASSERT_EQ(out[i], 0) << "sample " << i;
}

TEST(MixerOutput, PowerOnKeepsResamplePhase) {
    ApuFixture f;
    f.attach_mixer();
    f.step(1000);
    uint32_t phase = f.a.mix.resample_phase;
    ASSERT_NE(phase, 0u);
    f.write(0x4011, 0x40);
    f.step(10);
    uint32_t phase_now = f.a.mix.resample_phase;
    apu_power_on(f.c);
    EXPECT_EQ(f.a.mix.resample_phase, phase_now);
    EXPECT_EQ(f.a.mix.count, 0u);
    EXPECT_EQ(f.a.mix.accumulator, 0.0f);
    EXPECT_EQ(f.a.mix.x_prev, tnd_mix_table[45]);
    EXPECT_EQ(f.a.mix.y_prev, 0.0f);
    EXPECT_EQ(f.a.mix.z_prev, 0.0f);
}

}  // namespace
