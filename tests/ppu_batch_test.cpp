// Quiet picture-unit cycles counted ahead (ppu/ppu_batch.h): a board hook
// called from the CPU's side in the middle of such a run must see the
// counters of its own cycle, as with the plain dot sequence.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "cart/board.h"
#include "cart/hooks.h"
#include "core/console.h"
#include "core/cpu.h"
#include "test_machine.h"

namespace {

// What each board call saw, folded into one hash per machine.
struct SeenLog {
    const Console* console = nullptr;
    uint64_t hash = 1469598103934665603ull;
    unsigned calls = 0;
    void add(uint64_t x) {
        for (int i = 0; i < 8; i++) {
            hash ^= (x >> (8 * i)) & 0xFF;
            hash *= 1099511628211ull;
        }
    }
    void record(const Console& c, uint16_t address) {
        calls++;
        add(c.m.ppu.ppu_dot_count);
        add(c.m.cycle_count);
        add(static_cast<uint64_t>(address) | (static_cast<uint64_t>(c.m.irq_sample) << 16) |
            (static_cast<uint64_t>(c.m.dot_phase) << 24) | (static_cast<uint64_t>(c.m.ppu.dot) << 32) |
            (static_cast<uint64_t>(c.m.ppu.scanline & 0xFFFF) << 48));
    }
};

SeenLog g_seen[3];

SeenLog& seen_by(const Console& c) {
    for (SeenLog& l : g_seen)
        if (l.console == &c) return l;
    return g_seen[0];
}

void batch_write_low(Console& c, uint16_t address, uint8_t) { seen_by(c).record(c, address); }
uint8_t batch_read_low(Console& c, uint16_t address) {
    seen_by(c).record(c, address);
    return 0;
}
VELTO_HOOK(HOOK_WRITE_LOW, batch_write_low);
VELTO_HOOK(HOOK_READ_LOW, batch_read_low);

// Rendering on and the frame IRQ line rising (the I flag keeps it from
// being taken): writes and reads of $6000 after waits of 0-63 loop turns
// land on every kind of dot, in visible lines and in vertical blank.
const std::vector<uint8_t> kProgram = {
    0xA9, 0x1E, 0x8D, 0x01, 0x20,  // LDA #$1E; STA $2001
    0xA9, 0x00, 0x8D, 0x17, 0x40,  // LDA #0; STA $4017
    0xC8,                          // loop: INY
    0x98, 0x29, 0x3F, 0xAA,        //       TYA; AND #$3F; TAX
    0xCA, 0x10, 0xFD,              // wait: DEX; BPL wait
    0x8C, 0x00, 0x60,              //       STY $6000
    0xAD, 0x00, 0x60,              //       LDA $6000
    0x4C, 0x0A, 0x80,              //       JMP loop
};

// Plain dots, the exact machine's fast paths and the fast line renderer.
// With only the write hook the exact machine owes the dots of visible
// lines; a read hook rules that out, leaving the other quiet runs.
class PpuBatch : public ::testing::TestWithParam<bool> {};

TEST_P(PpuBatch, BoardHooksSeeTheCountersOfTheirOwnCycle) {
    const bool read_hook = GetParam();
    TestMachine machines[3];
    std::vector<uint16_t> pictures[3];
    for (int i = 0; i < 3; i++) {
        TestMachine& t = machines[i];
        t.load_program(0x8000, kProgram);
        t.set_vector(0xFFFC, 0x8000);
        t.c.exact_ppu_only = i == 0;
        t.c.fast_ppu = i == 2;
        t.power();
        set_write_low(t.c, batch_write_low);
        if (read_hook) set_read_low(t.c, batch_read_low);
        pictures[i].assign(256 * 240, 0);
        t.c.current_frame = pictures[i].data();
        g_seen[i] = SeenLog{};
        g_seen[i].console = &t.c;
    }
    for (int frame = 0; frame < 4; frame++) {
        for (TestMachine& t : machines) {
            t.c.m.frame_done = 0;
            run_cpu(t.c);
        }
        for (int i = 1; i < 3; i++) {
            ASSERT_EQ(g_seen[0].calls, g_seen[i].calls) << "machine " << i << " frame " << frame;
            ASSERT_EQ(g_seen[0].hash, g_seen[i].hash) << "machine " << i << " frame " << frame;
            ASSERT_EQ(pictures[0], pictures[i]) << "machine " << i << " frame " << frame;
        }
        ASSERT_EQ(std::memcmp(&machines[0].c.m, &machines[1].c.m, sizeof(Machine)), 0) << "frame " << frame;
    }
    EXPECT_GT(g_seen[0].calls, 500u);
    EXPECT_TRUE(machines[0].c.m.irq_lines);  // the frame IRQ line did rise
    for (SeenLog& l : g_seen) l.console = nullptr;
}

INSTANTIATE_TEST_SUITE_P(Hooks, PpuBatch, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "WriteAndRead" : "WriteOnly";
                         });

}  // namespace
