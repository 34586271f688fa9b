// The expansion sound chips heard through the whole program: the test
// programs of tests/fixtures/expansion (one per chip, see audio.s) are
// loaded through the loader and run with the sound dump, and the dump is
// measured: the tone's loudness and pitch while it plays, and the chip's
// "stop" action (halt, key-off, $5015 = 0) or restart (5B envelope). The
// programs check their own register read-backs ($4800, $5015) and report
// through the $6000 status bytes.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/emu_thread.h"
#include "core/headless.h"
#include "frontend/paths.h"
#include "ines_file.h"

namespace {

const std::string kFixtures = std::string(VELTO_SOURCE_DIR) + "/tests/fixtures/expansion/";
constexpr int kRate = 48000;

std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

struct DumpRun {
    std::vector<int16_t> samples;
    int status = -1;
};

DumpRun run_fixture(const std::string& name, int frames) {
    DumpRun r;
    TempDir dir;
    set_save_dir(dir.file("saves"));
    std::unique_ptr<Emulator> e = make_emulator();
    if (!emu_load_game(*e, (kFixtures + name).c_str())) return r;
    TestEnvironment env;
    env.audio_dump = dir.file("sound.raw");
    std::FILE* out = std::tmpfile();
    run_headless_frames(*e, frames, "", env, out);
    std::fclose(out);
    std::string raw = read_file(env.audio_dump);
    r.samples.resize(raw.size() / 2);
    for (size_t i = 0; i < r.samples.size(); i++)
        r.samples[i] = static_cast<int16_t>(static_cast<uint8_t>(raw[2 * i]) | static_cast<uint8_t>(raw[2 * i + 1]) << 8);
    r.status = e->console.m.cart.prg_ram[0];
    return r;
}

// Root mean square over [from, to) seconds.
double rms(const DumpRun& r, double from, double to) {
    size_t a = static_cast<size_t>(from * kRate), b = static_cast<size_t>(to * kRate);
    if (b > r.samples.size() || a >= b) return -1;
    double sum = 0;
    for (size_t i = a; i < b; i++) sum += double(r.samples[i]) * r.samples[i];
    return std::sqrt(sum / double(b - a));
}

// Frequency from the rising zero crossings over [from, to) seconds.
double pitch(const DumpRun& r, double from, double to) {
    size_t a = static_cast<size_t>(from * kRate), b = static_cast<size_t>(to * kRate);
    if (b > r.samples.size() || a >= b) return -1;
    int n = 0;
    for (size_t i = a + 1; i < b; i++) n += r.samples[i - 1] < 0 && r.samples[i] >= 0;
    return n / (to - from);
}

// Phase 1 plays from the first frame to about 1.0 s, phase 2 after it.
constexpr double kLoud = 500, kQuiet = 20;

TEST(ExpansionAudio, Vrc6PulsePitchAndHalt) {
    DumpRun r = run_fixture("vrc6.nes", 125);
    ASSERT_GT(r.samples.size(), 2u * kRate);
    EXPECT_GT(rms(r, 0.2, 0.9), kLoud);
    // Period 1FF hex, 16 steps: 1789773 / (16 x 512) = 218.5 Hz.
    EXPECT_NEAR(pitch(r, 0.2, 0.9), 218.5, 4);
    EXPECT_LT(rms(r, 1.2, 2.0), kQuiet);  // $9003 = 1
    EXPECT_EQ(r.status, 0);
}

TEST(ExpansionAudio, Sunsoft5bEnvelopeRestart) {
    DumpRun r = run_fixture("fme7.nes", 125);
    ASSERT_GT(r.samples.size(), 2u * kRate);
    // Tone period 100 hex: 1789773 / (32 x 256) = 218.5 Hz, under a 0.3 s decay.
    EXPECT_GT(rms(r, 0.02, 0.1), kLoud);
    EXPECT_NEAR(pitch(r, 0.02, 0.2), 218.5, 10);
    EXPECT_LT(rms(r, 0.5, 0.95), kQuiet);
    // The same shape value written again restarts the decay.
    EXPECT_GT(rms(r, 1.04, 1.12), kLoud);
    EXPECT_LT(rms(r, 1.5, 2.0), kQuiet);
    EXPECT_EQ(r.status, 0);
}

TEST(ExpansionAudio, Vrc7KeyOnAndKeyOff) {
    DumpRun r = run_fixture("vrc7.nes", 125);
    ASSERT_GT(r.samples.size(), 2u * kRate);
    EXPECT_GT(rms(r, 0.2, 0.9), kLoud);
    // F-number AC hex, block 2, multiplier 1: 49716 x 172 / 2^17 = 65.2 Hz.
    EXPECT_NEAR(pitch(r, 0.2, 0.9), 65.2, 3);
    EXPECT_LT(rms(r, 1.2, 2.0), kQuiet);
    EXPECT_EQ(r.status, 0);
}

TEST(ExpansionAudio, N163WaveFromSoundRam) {
    DumpRun r = run_fixture("n163.nes", 125);
    ASSERT_GT(r.samples.size(), 2u * kRate);
    EXPECT_GT(rms(r, 0.2, 1.9), kLoud);
    // Frequency 4000 hex over a 16-sample wave, one channel every 15 cycles:
    // 1789773 x 4000 hex / (15 x 16 x 65536) = 1864.3 Hz.
    EXPECT_NEAR(pitch(r, 0.2, 0.9), 1864.3, 10);
    EXPECT_EQ(r.status, 0);  // the $4800 read-backs matched
}

TEST(ExpansionAudio, Mmc5PulseAndSilenceOnDisable) {
    DumpRun r = run_fixture("mmc5.nes", 125);
    ASSERT_GT(r.samples.size(), 2u * kRate);
    EXPECT_GT(rms(r, 0.2, 0.9), kLoud);
    EXPECT_NEAR(pitch(r, 0.2, 0.9), 218.5, 4);
    EXPECT_LT(rms(r, 1.2, 2.0), kQuiet);
    EXPECT_EQ(r.status, 0);  // the $5015 read-backs matched
}

bool have_program(const char* name) {
    std::string cmd = std::string("command -v ") + name + " >/dev/null 2>&1";
    return std::system(cmd.c_str()) == 0;
}

TEST(ExpansionAudio, CommittedImagesMatchTheirSource) {
    if (!have_program("ca65") || !have_program("ld65")) GTEST_SKIP() << "cc65 is not installed";
    TempDir t;
    for (const char* chip : {"vrc6", "fme7", "vrc7", "n163", "mmc5"}) {
        std::string upper = chip;
        for (char& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
        std::string obj = t.file(std::string(chip) + ".o"), img = t.file(std::string(chip) + ".nes");
        std::string cmd = "ca65 -D " + upper + " '" + kFixtures + "audio.s' -o '" + obj + "' && ld65 -C '" +
                          kFixtures + "expansion.cfg' '" + obj + "' -o '" + img + "'";
        ASSERT_EQ(std::system(cmd.c_str()), 0) << chip;
        EXPECT_TRUE(read_file(img) == read_file(kFixtures + chip + ".nes"))
            << "tests/fixtures/expansion/" << chip << ".nes is older than audio.s";
    }
}

}  // namespace
