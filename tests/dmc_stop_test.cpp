// A DMC sample ending around a fetch request, measured on a small 6502
// program (tests/fixtures/dma/dmcstop.s) at every phase of the output unit:
// the cycles the DMA takes from the CPU against the console's figures.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "apu/apu.h"
#include "cart/board.h"
#include "cart/hooks.h"
#include "core/cpu.h"
#include "ines_file.h"
#include "test_machine.h"

namespace {

const std::string kFixtures = std::string(VELTO_SOURCE_DIR) + "/tests/fixtures/dma/";
const std::string kProgram = kFixtures + "dmcstop.nes";

std::string file_bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<uint8_t> read_prg() {
    std::vector<uint8_t> prg;
    std::FILE* f = std::fopen(kProgram.c_str(), "rb");
    if (!f) return prg;
    std::vector<uint8_t> all(16 + 16384);
    size_t n = std::fread(all.data(), 1, all.size(), f);
    std::fclose(f);
    if (n == all.size()) prg.assign(all.begin() + 16, all.end());
    return prg;
}

// What one run saw, cycle by cycle from the window's start (`sync`).
struct Trace {
    int64_t sync = -1;
    std::vector<int64_t> requests;  // cycles on which a DMC fetch was requested
    int64_t fetch = -1;             // cycle of the first sample fetch
    int64_t byte_end = -1;          // cycle on which the output unit first ended a byte
    std::set<int64_t> writes;       // CPU write cycles
    int64_t status_write = -1;      // cycle of the $4015 write at `sync`
    bool was_pending = false;
    uint16_t address = 0;           // the sample address counter at `sync`
};
Trace* g_trace = nullptr;

void watch_cycle(Console& c) {
    Trace& t = *g_trace;
    if (t.sync < 0) return;
    int64_t now = static_cast<int64_t>(c.m.cycle_count);
    apu_catch_up(c);  // the output unit's timer may be owed
    bool pending = c.m.dmc_dma_pending != 0;
    if (pending && !t.was_pending) t.requests.push_back(now);
    t.was_pending = pending;
    const DmcChannel& d = c.m.apu.dmc;
    // The sample's first fetch moves the address counter past its start
    // after the fetch cycle's clock: seen one cycle on. The output unit's
    // first byte end reloads its bit count.
    uint16_t first_fetched = static_cast<uint16_t>(d.sample_address + 1);
    if (t.fetch < 0 && d.current_address == first_fetched && t.address != first_fetched) t.fetch = now - 1;
    if (t.byte_end < 0 && d.bits_remaining == 8) t.byte_end = now;
}

VELTO_HOOK(HOOK_CPU_CYCLE, watch_cycle);

void watch_bus(Console& c, uint16_t address, uint8_t, bool write) {
    Trace& t = *g_trace;
    if (!write || t.sync < 0) return;
    int64_t now = static_cast<int64_t>(c.m.cycle_count);
    t.writes.insert(now);
    if (address == 0x4015 && t.status_write < 0) t.status_write = now;
}

struct Case {
    uint8_t status;        // written to $4015 at `sync`
    uint8_t length;        // $4013
    bool started;          // the sample plays before `sync`
    int window;            // 0: NOPs, 1-4: JSRs after 0-3 NOPs
    int phase;             // the output unit's timer at `sync`: it ends its byte `phase + 1` cycles on
    uint8_t parity = 0;    // CPU/APU alignment at power-on
};

struct Outcome {
    int64_t cycles = 0;    // from `sync` to `done`
    uint8_t status = 0;    // $4015 at `done`
    Trace trace;
};

Outcome run(const std::vector<uint8_t>& prg, const Case& k) {
    TestMachine m(16, 8);
    m.load_program(0xC000, prg);
    Console& c = m.c;
    m.power();
    c.m.apu.apu_parity = k.parity;
    auto word = [&](uint16_t at) { return static_cast<uint16_t>(cpu_peek(c, at) | cpu_peek(c, at + 1) << 8); };
    uint16_t done = word(0xFFE0), window = word(static_cast<uint16_t>(0xFFE2 + 2 * k.window));
    uint16_t sync = window;  // the window's first instruction: the $4015 write
    c.m.ram[0] = k.status;
    c.m.ram[1] = k.length;
    c.m.ram[2] = k.started ? 1 : 0;
    c.m.ram[4] = static_cast<uint8_t>(window);
    c.m.ram[5] = static_cast<uint8_t>(window >> 8);
    Outcome out;
    g_trace = &out.trace;
    set_cpu_cycle(c, watch_cycle);
    set_bus_observer(c, watch_bus);
    for (int i = 0; i < 400 && c.m.cpu.pc != sync; i++) cpu_step(c);
    EXPECT_EQ(c.m.cpu.pc, sync);
    if (k.started) {
        EXPECT_EQ(c.m.apu.dmc.buffer_empty, 0) << "the first byte was not fetched before the window";
    }
    // The output unit ends its current byte after `phase + 1` cycles (the
    // timers first brought up to date, the skip-ahead restarted).
    apu_catch_up(c);
    c.m.apu.quiet_left = 0;
    c.m.apu.dmc.counter = static_cast<uint32_t>(k.phase);
    c.m.apu.dmc.bits_remaining = 1;
    out.trace.sync = static_cast<int64_t>(c.m.cycle_count);
    out.trace.address = c.m.apu.dmc.current_address;
    for (int i = 0; i < 200 && c.m.cpu.pc != done; i++) cpu_step(c);
    EXPECT_EQ(c.m.cpu.pc, done);
    out.cycles = static_cast<int64_t>(c.m.cycle_count) - out.trace.sync;
    out.status = apu_peek_status(c);
    set_bus_observer(c, nullptr);
    g_trace = nullptr;
    return out;
}

// The cycles of the window with no DMA at all.
int64_t quiet_cycles(const std::vector<uint8_t>& prg, int window, uint8_t parity) {
    Outcome o = run(prg, Case{0x00, 0, false, window, 200, parity});
    EXPECT_TRUE(o.trace.requests.empty());
    return o.cycles;
}

}  // namespace

// Stopping a playing sample through $4015 at every position around the
// fetch its output unit asks for. H is the fetch's first halt attempt (a
// put cycle) and W the write's cycle: written on the 4th cycle before H or
// earlier, no DMA; on the 3rd or 2nd, the DMA halts the CPU and ends after
// that one cycle; on the cycle before, it runs whole (4 cycles); on H
// itself the halt waits for the next read (3 cycles); later, the DMA ran
// before the write (4 cycles).
TEST(DmcStop, DisableAtEveryPositionAroundAFetch) {
    std::vector<uint8_t> prg = read_prg();
    if (prg.empty()) GTEST_SKIP() << "missing " << kProgram;
    std::set<int> seen;
    for (uint8_t parity = 0; parity < 2; parity++) {
        int64_t quiet = quiet_cycles(prg, 0, parity);
        for (int phase = 0; phase < 16; phase++) {
            Case keep{0x10, 1, true, 0, phase, parity};
            Outcome control = run(prg, keep);
            ASSERT_FALSE(control.trace.requests.empty()) << "phase " << phase;
            int64_t halt = control.trace.requests.front() + 1;
            Case stop = keep;
            stop.status = 0x00;
            Outcome o = run(prg, stop);
            int64_t d = o.trace.status_write - halt;
            int64_t expect = d <= -4 ? 0 : d <= -2 ? 1 : d == -1 ? 4 : d == 0 ? 3 : 4;
            EXPECT_EQ(o.cycles - quiet, expect) << "parity " << +parity << " write at H" << d;
            EXPECT_EQ(o.status & 0x10, 0) << "the sample still plays";
            seen.insert(static_cast<int>(d));
        }
    }
    for (int d = -5; d <= 0; d++) EXPECT_TRUE(seen.count(d)) << "no write at H" << d;
}

// A one-byte sample: its only byte is fetched and the sample ends. When the
// output unit takes that byte at once (on either cycle of the next APU
// cycle), the fetch it asks for is requested before the sample's end
// reaches the request: the DMA halts the CPU for one cycle and ends there,
// or, if its halt cycle is a write cycle, does not happen at all.
TEST(DmcStop, OneByteSampleTakenAtOnceMakesOneAbortedCycle) {
    std::vector<uint8_t> prg = read_prg();
    if (prg.empty()) GTEST_SKIP() << "missing " << kProgram;
    int aborted = 0, vanished = 0;
    for (uint8_t parity = 0; parity < 2; parity++) {
        for (int window = 0; window < 5; window++) {
            int64_t quiet = quiet_cycles(prg, window, parity);
            // The load fetch alone, with the output unit far away.
            Outcome far = run(prg, Case{0x10, 0, false, window, 150, parity});
            int64_t load = far.cycles - quiet;
            ASSERT_TRUE(load == 3 || load == 4) << "window " << window << " load " << load;
            for (int phase = 0; phase < 24; phase++) {
                Outcome o = run(prg, Case{0x10, 0, false, window, phase, parity});
                const Trace& t = o.trace;
                ASSERT_GE(t.fetch, 0) << "parity " << +parity << " window " << window << " phase " << phase
                                      << " requests " << t.requests.size() << " cycles " << o.cycles;
                // The output unit takes the fetched byte when it ends its
                // byte after the fetch.
                int64_t gap = t.byte_end - t.fetch;
                bool taken_at_once = gap == 1 || gap == 2;
                bool halt_on_write = t.writes.count(t.fetch + 3) != 0;
                int64_t extra = taken_at_once && !halt_on_write ? 1 : 0;
                if (taken_at_once) (halt_on_write ? vanished : aborted)++;
                EXPECT_EQ(o.cycles - quiet, load + extra)
                    << "parity " << +parity << " window " << window << " phase " << phase << " gap " << gap;
                EXPECT_EQ(o.status & 0x10, 0) << "the sample still plays";
            }
        }
    }
    EXPECT_GT(aborted, 0);
    EXPECT_GT(vanished, 0);
}

TEST(DmcStop, CommittedImageMatchesItsSource) {
    if (std::system("command -v ca65 >/dev/null 2>&1 && command -v ld65 >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "cc65 is not installed";
    TempDir t;
    std::string obj = t.file("dmcstop.o"), img = t.file("dmcstop.nes");
    std::string cmd = "ca65 '" + kFixtures + "dmcstop.s' -o '" + obj + "' && ld65 -C '" + kFixtures +
                      "dmcstop.cfg' '" + obj + "' -o '" + img + "'";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    EXPECT_TRUE(file_bytes(img) == file_bytes(kProgram)) << "tests/fixtures/dma/dmcstop.nes is older than dmcstop.s";
}
