// Public test programs that judge the sound unit (and the CPU / DMA timing
// measured through it) by the $6000 status protocol.
#include <gtest/gtest.h>

#include <cctype>
#include <ostream>

#include "apu_rom_harness.h"

namespace {

// One test program for the parameterised test: its path under the test-program folder, and how
// many frames it may run before it must have reported a result.
struct RomCase {
    const char* path;
    int frames;
};

// Each entry runs as its own test case. The budgets are 600, 900, 2400 or 3000 frames, and a
// program still running when its budget ends fails the `finished` check, not the status check.
const RomCase kStatusRoms[] = {
    {"apu_test/rom_singles/1-len_ctr.nes", 600},
    {"apu_test/rom_singles/2-len_table.nes", 600},
    {"apu_test/rom_singles/3-irq_flag.nes", 600},
    {"apu_test/rom_singles/4-jitter.nes", 600},
    {"apu_test/rom_singles/5-len_timing.nes", 600},
    {"apu_test/rom_singles/6-irq_flag_timing.nes", 600},
    {"apu_test/rom_singles/7-dmc_basics.nes", 600},
    {"apu_test/rom_singles/8-dmc_rates.nes", 600},
    {"apu_reset/4015_cleared.nes", 900},
    {"apu_reset/4017_timing.nes", 900},
    {"apu_reset/4017_written.nes", 900},
    {"apu_reset/irq_flag_cleared.nes", 900},
    {"apu_reset/len_ctrs_enabled.nes", 900},
    {"apu_reset/works_immediately.nes", 900},
    {"cpu_interrupts_v2/rom_singles/1-cli_latency.nes", 900},
    {"cpu_interrupts_v2/rom_singles/2-nmi_and_brk.nes", 900},
    {"cpu_interrupts_v2/rom_singles/3-nmi_and_irq.nes", 900},
    {"cpu_interrupts_v2/rom_singles/4-irq_and_dma.nes", 900},
    {"cpu_interrupts_v2/rom_singles/5-branch_delays_irq.nes", 900},
    {"instr_misc/rom_singles/04-dummy_reads_apu.nes", 600},
    {"instr_timing/rom_singles/1-instr_timing.nes", 2400},
    {"instr_timing/rom_singles/2-branch_timing.nes", 600},
    {"sprdma_and_dmc_dma/sprdma_and_dmc_dma.nes", 3000},
    {"sprdma_and_dmc_dma/sprdma_and_dmc_dma_512.nes", 3000},
};

// Google Test finds this overload by argument-dependent lookup in the same namespace as `RomCase`,
// so a failing case prints its path instead of a raw byte dump of the struct.
void PrintTo(const RomCase& rc, std::ostream* os) { *os << rc.path; }

class ApuRom : public ::testing::TestWithParam<RomCase> {};

TEST_P(ApuRom, ReportsPass) {
    const RomCase& rc = GetParam();
    // A missing folder skips the case instead of failing it, so the suite still passes on a
    // checkout without the test programs.
    if (!testrom_exists(rc.path)) GTEST_SKIP() << "test ROM folder not present";
    RomRun run;
    ASSERT_TRUE(run.load(rc.path)) << run.error;
    RomResult r = run.run(rc.frames);
    // `finished` says the program reported a result within the budget. On failure the frame count,
    // the status so far and the program's own text are all printed.
    EXPECT_TRUE(r.finished) << rc.path << ": no result after " << r.frames << " frames, status " << r.status
                            << "\n" << r.text;
    // A program can finish and still fail: only status 0 passes.
    EXPECT_EQ(r.status, 0) << rc.path << "\n" << r.text;
}

// Google Test names may hold only letters, digits and underscores, so every other character
// becomes '_'. For example, "apu_reset/4015_cleared.nes" becomes "apu_reset_4015_cleared_nes". The
// cast to unsigned char keeps `isalnum` defined for bytes above 127.
std::string rom_name(const ::testing::TestParamInfo<RomCase>& info) {
    std::string s = info.param.path;
    std::string out;
    for (char ch : s) out += (std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_');
    return out;
}

INSTANTIATE_TEST_SUITE_P(StatusProtocol, ApuRom, ::testing::ValuesIn(kStatusRoms), rom_name);

}  // namespace
