// The quiet-cycle skip-ahead against plain per-cycle stepping: the same
// sample stream, the same $4015 reads and IRQ lines, and the same timers
// once the skipped ones are brought up to date.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "apu_fixture.h"
#include "apu_rom_harness.h"
#include "core/cpu.h"

namespace {

// Returns one "field: x vs y" line for each listed field that differs, or "" when all match, so
// `EXPECT_EQ(..., "")` prints exactly which fields diverged. The unary `+` in `CMP` promotes
// uint8_t and bool fields so they print as numbers, not characters. `lag` and `quiet_left` are not
// in the list; the frame-loop test compares them on its own.
std::string state_difference(const ApuState& x, const ApuState& y) {
    std::ostringstream o;
#define CMP(field)                                                                      \
    if (x.field != y.field) o << #field << ": " << +x.field << " vs " << +y.field << "\n";
    // Every per-channel field is compared for all four channel slots, including fields a given
    // channel kind does not use, so any stray write to them also shows.
    for (int i = 0; i < 4; i++) {
        CMP(channel[i].enabled) CMP(channel[i].duty) CMP(channel[i].halt) CMP(channel[i].constant_volume)
        CMP(channel[i].volume) CMP(channel[i].envelope_start) CMP(channel[i].envelope_divider)
        CMP(channel[i].envelope_level) CMP(channel[i].length) CMP(channel[i].sweep_enabled)
        CMP(channel[i].sweep_period) CMP(channel[i].sweep_negate) CMP(channel[i].sweep_shift)
        CMP(channel[i].sweep_reload) CMP(channel[i].sweep_divider) CMP(channel[i].step) CMP(channel[i].period)
        CMP(channel[i].counter) CMP(channel[i].linear_reload_value) CMP(channel[i].linear_reload)
        CMP(channel[i].linear_counter) CMP(channel[i].mode) CMP(channel[i].shift)
        CMP(pending_length[i]) CMP(pending_halt[i]) CMP(pending_countdown[i])
    }
    CMP(dmc.irq_enable) CMP(dmc.loop) CMP(dmc.output_level) CMP(dmc.shift) CMP(dmc.bits_remaining)
    CMP(dmc.sample_buffer) CMP(dmc.buffer_empty) CMP(dmc.silence) CMP(dmc.dmc_start_delay) CMP(dmc.stop_delay)
    CMP(dmc.end_delay) CMP(dmc.period)
    CMP(dmc.counter) CMP(dmc.sample_address) CMP(dmc.sample_length) CMP(dmc.current_address)
    CMP(dmc.bytes_remaining) CMP(frame_cycle) CMP(five_step) CMP(irq_inhibit) CMP(irq_repeat) CMP(last_4017)
    CMP(length_clocked) CMP(apu_parity) CMP(mix.accumulator) CMP(mix.count) CMP(mix.resample_phase)
    CMP(mix.x_prev) CMP(mix.y_prev) CMP(mix.z_prev)
#undef CMP
    return o.str();
}

// Register values that keep channels audible often enough to matter but
// also leave long silent stretches.
uint8_t fuzz_value(std::mt19937& rng, uint16_t reg) {
    // `v` is drawn before the switch, and the $4003/$4007/$400B case draws a second number. Both
    // fixtures get their values from this one call, so the extra draw changes nothing between
    // them; it only moves the seed's later sequence.
    uint8_t v = static_cast<uint8_t>(rng());
    switch (reg) {
        case 0x4002: case 0x4006: case 0x400A:
            return v;
        case 0x4003: case 0x4007: case 0x400B:
            // Keeps the top five bits random and puts 0, 1 or 2 in the low three bits.
            return static_cast<uint8_t>((v & 0xF8) | (rng() % 3));  // low periods, audible
        case 0x4010:
            // Clears bits 4 and 5 of the random byte.
            return static_cast<uint8_t>(v & 0xCF);
        case 0x4013:
            // Keeps only the values 0 to 7.
            return static_cast<uint8_t>(v & 0x07);
        case 0x4017:
            // Keeps only the top two bits.
            return static_cast<uint8_t>(v & 0xC0);
        default:
            return v;
    }
}

// `fast` may skip quiet cycles, while `exact` (second argument true) steps every cycle. Both are
// driven by the same random schedule, and each step is checked as it happens, not just at the end.
TEST(ApuSkip, RandomRegisterTrafficMatchesPerCycleStepping) {
    const uint16_t regs[] = {0x4000, 0x4001, 0x4002, 0x4003, 0x4004, 0x4005, 0x4006, 0x4007, 0x4008, 0x400A,
                             0x400B, 0x400C, 0x400E, 0x400F, 0x4010, 0x4011, 0x4012, 0x4013, 0x4015, 0x4017};
    for (int region : {REGION_NTSC, REGION_PAL}) {
        for (uint32_t seed : {1u, 2u, 3u, 4u}) {
            ApuFixture fast(region, false), exact(region, true);
            fast.attach_mixer();
            exact.attach_mixer();
            // Both fixtures must see the same DMC fetch bytes, so fetches come from a fixed
            // function of the address. For example, for $C000: 0xC000 * 37 + 0xC0 truncates to
            // 0xC0.
            auto bytes = [](uint16_t a) { return static_cast<uint8_t>(a * 37 + (a >> 8)); };
            fast.dmc_byte = bytes;
            exact.dmc_byte = bytes;
            std::mt19937 rng(seed);
            for (int op = 0; op < 3000; op++) {
                uint32_t r = rng() % 100;
                // 60% of waits are under 40 cycles, 30% are under 3000, and 10% are under 40000.
                // The long ones give channels time to fall silent and the skip path something to
                // skip.
                uint64_t wait = r < 60 ? rng() % 40 : r < 90 ? rng() % 3000 : rng() % 40000;
                fast.step(wait);
                exact.step(wait);
                uint16_t reg = regs[rng() % (sizeof regs / sizeof regs[0])];
                uint8_t v = fuzz_value(rng, reg);
                // One operation in four reads $4015 on both fixtures at the same cycle and
                // compares the results; the others write the drawn value to both.
                if (rng() % 4 == 0) {
                    ASSERT_EQ(fast.read_status(), exact.read_status()) << "seed " << seed << " op " << op;
                } else {
                    fast.write(reg, v);
                    exact.write(reg, v);
                }
                // Checked after every operation, so a divergence fails at the operation where it
                // first shows, not thousands of operations later.
                ASSERT_EQ(fast.c.m.irq_lines, exact.c.m.irq_lines) << "seed " << seed << " op " << op;
                ASSERT_EQ(fast.c.m.dmc_dma_pending, exact.c.m.dmc_dma_pending);
                // Only the count of fetch steps is compared here; the fetch lists themselves are
                // compared once at the end.
                ASSERT_EQ(fast.fetch_steps.size(), exact.fetch_steps.size()) << "seed " << seed << " op " << op;
            }
            // The final 100000 cycles let pending work play out. `apu_catch_up` then brings the
            // skipped timers of `fast` up to date, because skipped state may lag behind until
            // something forces a catch-up.
            fast.step(100000);
            exact.step(100000);
            apu_catch_up(fast.c);
            EXPECT_EQ(state_difference(fast.a, exact.a), "") << "seed " << seed;
            EXPECT_EQ(fast.fetch_steps, exact.fetch_steps);
            ASSERT_EQ(fast.samples.size(), exact.samples.size());
            EXPECT_TRUE(fast.samples == exact.samples) << "sample streams differ, seed " << seed;
            EXPECT_GT(fast.samples.size(), 100000u);
            // The skip really ran: a good share of the cycles were quiet.
            EXPECT_GT(fast.quiet_steps, fast.steps / 4) << fast.quiet_steps << " of " << fast.steps;
            // The exact fixture must never take the skip path, or the comparison would test the
            // skip against itself.
            EXPECT_EQ(exact.quiet_steps, 0u);
        }
    }
}

// Silent channels whose timers run on: pulses below period 8 and with volume
// 0, a noise channel with volume 0, a halted triangle, an idle DMC. The
// skipped timers must come out exactly where per-cycle stepping puts them,
// whatever cycle the catch-up happens on. The noise register is shifted in
// chunks there, so both feedback taps are run.
TEST(ApuSkip, SilentTimersCatchUpExactly) {
    // This makes 80 runs: two noise periods, each with 40 end points. Each `offset` moves the
    // cycle where catch-up happens to a different phase of every running timer.
    for (uint8_t noise_period : {0x03, 0x80}) for (int offset = 0; offset < 40; offset++) {
        ApuFixture fast(REGION_NTSC, false), exact(REGION_NTSC, true);
        // Both fixtures get the identical write sequence and the same number of cycles, so any
        // later difference comes from the skip alone.
        for (ApuFixture* f : {&fast, &exact}) {
            f->write(0x4017, 0x40);
            f->write(0x4015, 0x0F);
            f->write(0x4000, 0x30);  // constant volume 0
            f->write(0x4002, 0x37);
            f->write(0x4003, 0x09);
            f->write(0x4004, 0x3F);  // loud, but period 5
            f->write(0x4006, 0x05);
            f->write(0x4007, 0x08);
            f->write(0x4008, 0x80);
            f->write(0x400A, 0x10);
            f->write(0x400B, 0x08);  // linear counter stays 0: triangle holds
            f->write(0x400C, 0x30);  // noise volume 0
            f->write(0x400E, noise_period);
            f->write(0x400F, 0x08);
            // Roughly 1000 cycles, which the test expects to be almost all quiet (see the check
            // below).
            f->step(1000 + offset);
        }
        // Only `fast` needs the catch-up; `exact` already holds every timer at its current value.
        apu_catch_up(fast.c);
        ASSERT_EQ(state_difference(fast.a, exact.a), "") << "offset " << offset << " noise " << int(noise_period);
        // More than 900 quiet steps shows the skip really covered the stretch, so the equality
        // above tested the catch-up and not per-cycle stepping.
        EXPECT_GT(fast.quiet_steps, 900u) << "offset " << offset;
        // A write in the middle of a stretch sees up-to-date timers.
        fast.write(0x4011, 0x20);
        exact.write(0x4011, 0x20);
        // A short stretch of 1 to 118 cycles, different for each offset, so the second catch-up
        // also lands at many phases.
        fast.step(3 * offset + 1);
        exact.step(3 * offset + 1);
        apu_catch_up(fast.c);
        ASSERT_EQ(state_difference(fast.a, exact.a), "") << "offset " << offset;
    }
}

// Captures every $4015 read by the CPU.
std::vector<uint8_t>* g_reads_fast = nullptr;
// `record_4015` is a plain function with no context, so it tells the consoles apart by comparing
// against `g_console_fast`. Every other console goes to `g_reads_exact`. The tests set these
// before running and clear `g_console_fast` afterwards.
std::vector<uint8_t>* g_reads_exact = nullptr;
Console* g_console_fast = nullptr;

// Keeps only CPU reads of $4015; writes and reads of other addresses are ignored.
void record_4015(Console& c, uint16_t address, uint8_t value, bool write) {
    if (write || address != 0x4015) return;
    (&c == g_console_fast ? g_reads_fast : g_reads_exact)->push_back(value);
}

// A 6502 program that writes random values to random registers $4000-$4017
// at random moments, reads $4015 after each write and in its long waits.
const std::vector<uint8_t> kFuzzProgram = {
    0xA2, 0xFF, 0x9A, 0xA9, 0x5A, 0x85, 0x00, 0xA9, 0xA5, 0x85, 0x01, 0x20, 0x42, 0x80, 0x29, 0x1F, 0xC9,
    0x18, 0xB0, 0xF7, 0xAA, 0x20, 0x42, 0x80, 0x9D, 0x00, 0x40, 0xAD, 0x15, 0x40, 0x85, 0x10, 0x20, 0x42,
    0x80, 0xA8, 0x88, 0xD0, 0xFD, 0x20, 0x42, 0x80, 0x29, 0x0F, 0xD0, 0xDD, 0x20, 0x42, 0x80, 0x29, 0x3F,
    0xAA, 0xA0, 0x00, 0x88, 0xD0, 0xFD, 0xAD, 0x15, 0x40, 0xCA, 0xD0, 0xF5, 0x4C, 0x0B, 0x80, 0x46, 0x01,
    0x66, 0x00, 0x90, 0x06, 0xA5, 0x01, 0x49, 0xB4, 0x85, 0x01, 0xA5, 0x00, 0x45, 0x01, 0x60,
};

// A CPU-driven machine running `kFuzzProgram`. The mixer writes into `ring`, and `run_cycles`
// drains it into `samples` after every CPU step. `reads` receives the $4015 values through
// `record_4015`.
struct CpuRun {
    TestMachine t;
    std::unique_ptr<AudioRing> ring = std::make_unique<AudioRing>();
    Mixer mixer;
    std::vector<int16_t> samples;
    std::vector<uint8_t> reads;

    // `exact` selects per-cycle stepping. The seed is written into the program image at $8004, so
    // each seed runs the same code on different input.
    explicit CpuRun(bool exact, uint8_t seed) {
        t.load_program(0x8000, kFuzzProgram);
        t.prg_at(0x8004) = seed;
        t.set_vector(0xFFFC, 0x8000);
        t.c.exact_apu_only = exact;
        // The ring is held by `unique_ptr`, so `mixer.ring` stays valid for the whole life of this
        // object.
        mixer.ring = ring.get();
        t.c.mixer = &mixer;
        set_bus_observer(t.c, record_4015);
        t.power();
    }
    void run_cycles(uint64_t n) {
        // `cpu_step` advances several cycles at once, so the loop can stop past `end`; the test
        // compares both runs' final `cycle_count` for that reason.
        uint64_t end = t.c.m.cycle_count + n;
        while (t.c.m.cycle_count < end) {
            cpu_step(t.c);
            // The counters are free-running, and a slot is `r % kAudioRingSize`. `read_count` is
            // stored only after the samples are copied out.
            uint32_t w = ring->write_count.load(), r = ring->read_count.load();
            for (; r != w; r++) samples.push_back(ring->samples[r % kAudioRingSize]);
            ring->read_count.store(r);
        }
    }
};

TEST(ApuSkip, CpuProgramMatchesPerCycleStepping) {
    // Each seed runs both machines for 20 million cycles.
    for (uint8_t seed : {0x5A, 0x13, 0xC7}) {
        CpuRun fast(false, seed), exact(true, seed);
        // Set before either run, because the observers were installed in the constructors and fire
        // on every read.
        g_console_fast = &fast.t.c;
        g_reads_fast = &fast.reads;
        g_reads_exact = &exact.reads;
        fast.run_cycles(20'000'000);
        exact.run_cycles(20'000'000);
        g_console_fast = nullptr;
        EXPECT_EQ(fast.t.c.m.cycle_count, exact.t.c.m.cycle_count);
        // Requiring over 1000 reads ensures the read comparison below actually covers something.
        EXPECT_GT(fast.reads.size(), 1000u);
        EXPECT_TRUE(fast.reads == exact.reads) << "$4015 reads differ, seed " << int(seed);
        ASSERT_EQ(fast.samples.size(), exact.samples.size());
        EXPECT_TRUE(fast.samples == exact.samples) << "sample streams differ, seed " << int(seed);
        // The program does make sound.
        int loud = 0;
        // Counts samples beyond ±500, so a run that was silent the whole time cannot pass by
        // matching silence.
        for (int16_t s : fast.samples) loud += s > 500 || s < -500;
        EXPECT_GT(loud, 1000);
    }
}

// Test programs from the shared folder, with and without the skip.
TEST(ApuSkip, TestRomsMatchPerCycleStepping) {
    // Programs that are missing are skipped one by one; the test skips only if none of them was
    // found.
    const char* roms[] = {
        "apu_mixer/square.nes",
        "apu_mixer/triangle.nes",
        "apu_mixer/noise.nes",
        "apu_mixer/dmc.nes",
        "apu_test/rom_singles/5-len_timing.nes",
        "apu_test/rom_singles/7-dmc_basics.nes",
        "apu_test/rom_singles/8-dmc_rates.nes",
        "dmc_tests/latency.nes",
        "dmc_tests/status_irq.nes",
        "sprdma_and_dmc_dma/sprdma_and_dmc_dma.nes",
    };
    int ran = 0;
    for (const char* rom : roms) {
        if (!testrom_exists(rom)) continue;
        RomRun fast, exact;
        ASSERT_TRUE(fast.load(rom)) << fast.error;
        ASSERT_TRUE(exact.load(rom)) << exact.error;
        // Set after `load` and before any run, so only the exact run steps every cycle.
        exact.c.exact_apu_only = true;
        std::vector<uint8_t> reads_fast, reads_exact;
        g_console_fast = &fast.c;
        g_reads_fast = &reads_fast;
        g_reads_exact = &reads_exact;
        set_bus_observer(fast.c, record_4015);
        set_bus_observer(exact.c, record_4015);
        // Both runs get 400 frames.
        RomResult rf = fast.run(400, false);
        RomResult re = exact.run(400, false);
        g_console_fast = nullptr;
        // The two statuses are compared with each other, not with 0, so this test asks for
        // agreement, not for a pass.
        EXPECT_EQ(rf.status, re.status) << rom;
        EXPECT_EQ(fast.c.m.cycle_count, exact.c.m.cycle_count) << rom;
        EXPECT_TRUE(reads_fast == reads_exact) << rom << ": $4015 reads differ";
        ASSERT_EQ(fast.samples.size(), exact.samples.size()) << rom;
        EXPECT_TRUE(fast.samples == exact.samples) << rom << ": sample streams differ";
        ran++;
    }
    if (!ran) GTEST_SKIP() << "test ROM folder not present";
}

}  // namespace

// The frame loop owes quiet sound-unit cycles and runs them in batches;
// the same programs stepped cycle by cycle outside it (no batches) give the
// same sample stream and, at every frame's end, the same sound-unit record.
TEST(ApuSkip, FrameLoopBatchesMatchCycleByCycle) {
    // Each program runs for 150 frames two ways and is compared at every frame boundary.
    int ran = 0;
    for (const char* rom : {"apu_mixer/dmc.nes", "apu_mixer/square.nes", "dmc_dma_during_read4/dma_4016_read.nes",
                            "spritecans-2011/spritecans.nes"}) {
        if (!testrom_exists(rom)) continue;
        RomRun batched, stepped;
        ASSERT_TRUE(batched.load(rom)) << batched.error;
        ASSERT_TRUE(stepped.load(rom)) << stepped.error;
        power_on(batched.c);
        power_on(stepped.c);
        for (int frame = 0; frame < 150; frame++) {
            // `frame_done` is cleared before each frame. `stepped` calls `cpu_step` until it is
            // set again, so both machines stop at the same frame end; the `cycle_count` check
            // confirms this.
            batched.c.m.frame_done = 0;
            run_cpu(batched.c);
            // Draining after each frame collects the samples made during that frame.
            batched.drain();
            stepped.c.m.frame_done = 0;
            do {
                cpu_step(stepped.c);
            } while (!stepped.c.m.frame_done);
            stepped.drain();
            const ApuState& x = batched.c.m.apu;
            const ApuState& y = stepped.c.m.apu;
            ASSERT_EQ(state_difference(x, y), "") << rom << " frame " << frame;
            // `state_difference` does not cover these two fields. Comparing them here requires the
            // batched loop to leave the same amount of owed work at each frame's end as the
            // stepped one.
            ASSERT_EQ(x.lag, y.lag) << rom << " frame " << frame;
            ASSERT_EQ(x.quiet_left, y.quiet_left) << rom << " frame " << frame;
            ASSERT_EQ(batched.c.m.cycle_count, stepped.c.m.cycle_count) << rom << " frame " << frame;
        }
        EXPECT_TRUE(batched.samples == stepped.samples) << rom;
        EXPECT_GT(batched.samples.size(), 100000u) << rom;
        ran++;
    }
    // The message names the folder the tests looked in, from `VELTO_TESTROMS_DIR`.
    if (!ran) GTEST_SKIP() << "the public test programs are not in " << VELTO_TESTROMS_DIR;
}
