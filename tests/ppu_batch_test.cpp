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

// Sprites everywhere (random OAM and patterns, some at X 248 and up whose
// pixels run past the line's end) and, after waits of 0-63 loop turns,
// accesses that land on every dot of the sprite loads and the prefetch
// (258-339), which boards without fetch hooks owe and run later in one
// step: OAMADDR written (the loads clear it only up to dot 320), a read off
// the bus's inline path (it settles the counters but leaves the dots owed),
// the sprite table and size switched, the flags read and kept. The
// nametables and patterns are random, so every tile shows where it came from.
const std::vector<uint8_t> kTailProgram = {
    0xA9, 0x1E, 0x8D, 0x01, 0x20,  // LDA #$1E; STA $2001
    0xC8,                          // loop: INY
    0x98, 0x29, 0x3F, 0xAA,        //       TYA; AND #$3F; TAX
    0xCA, 0x10, 0xFD,              // wait: DEX; BPL wait
    0x8C, 0x03, 0x20,              //       STY $2003
    0xAD, 0x00, 0x60,              //       LDA $6000
    0x98, 0x29, 0x28,              //       TYA; AND #$28
    0x8D, 0x00, 0x20,              //       STA $2000
    0xAD, 0x02, 0x20,              //       LDA $2002
    0x99, 0x00, 0x03,              //       STA $0300,Y
    0x4C, 0x05, 0x80,              //       JMP loop
};

// The same on an MMC3 board, whose counter watches the sprite and prefetch
// fetches: sprites from $1000 (or 8x16 with mixed tables) against the
// background at $0000 make A12 rise in the tail, where the counter clocks
// and its IRQ is taken; the latch is rewritten and the sprite table and
// size switched at every dot.
const std::vector<uint8_t> kMmc3TailProgram = {
    0x78,                          // E000: SEI
    0xA9, 0x1E, 0x8D, 0x01, 0x20,  // LDA #$1E; STA $2001
    0xA9, 0x05, 0x8D, 0x00, 0xC0,  // LDA #5; STA $C000
    0x8D, 0x01, 0xC0,              // STA $C001
    0x8D, 0x01, 0xE0,              // STA $E001
    0x58,                          // CLI
    0xC8,                          // loop (E012): INY
    0x98, 0x29, 0x3F, 0xAA,        //       TYA; AND #$3F; TAX
    0xCA, 0x10, 0xFD,              // wait: DEX; BPL wait
    0x98, 0x29, 0x28,              //       TYA; AND #$28
    0x8D, 0x00, 0x20,              //       STA $2000
    0x8C, 0x00, 0xC0,              //       STY $C000
    0xAD, 0x00, 0x60,              //       LDA $6000
    0x4C, 0x12, 0xE0,              //       JMP loop
};
const std::vector<uint8_t> kMmc3IrqHandler = {
    0x8D, 0x00, 0xE0,  // E100: STA $E000
    0x8D, 0x01, 0xE0,  //       STA $E001
    0xE6, 0x10,        //       INC $10
    0xA5, 0x10,        //       LDA $10
    0x99, 0x00, 0x03,  //       STA $0300,Y
    0x40,              //       RTI
};

// Machines 0-2 as in PpuBatch; program: the one to run; mapper: its board.
void run_tail_machines(const std::vector<uint8_t>& program, uint16_t at, int mapper,
                       const std::vector<uint8_t>& irq_handler = {}) {
    TestMachine machines[3] = {TestMachine(32, 8, mapper), TestMachine(32, 8, mapper), TestMachine(32, 8, mapper)};
    std::vector<uint16_t> pictures[3];
    for (int i = 0; i < 3; i++) {
        TestMachine& t = machines[i];
        t.load_program(at, program);
        t.set_vector(0xFFFC, at);
        if (!irq_handler.empty()) {
            t.load_program(0xE100, irq_handler);
            t.set_vector(0xFFFE, 0xE100);
        }
        uint32_t seed = 12345;
        auto next = [&seed] {
            seed = seed * 1103515245u + 12345u;
            return static_cast<uint8_t>(seed >> 16);
        };
        for (uint32_t a = 0; a < 8192; a++) t.cart.image[t.cart.chr_offset + a] = next();
        t.c.exact_ppu_only = i == 0;
        t.c.fast_ppu = i == 2;
        t.power();
        for (int page = 0; page < 4; page++)
            for (int a = 0; a < 0x400; a++) t.c.links.nametable[page][a] = next();
        for (int e = 0; e < 64; e++) {
            uint8_t* entry = t.c.m.ppu.oam + 4 * e;
            entry[0] = static_cast<uint8_t>(next() % 240);
            entry[1] = next();
            entry[2] = next();
            entry[3] = e % 4 == 0 ? static_cast<uint8_t>(248 + next() % 8) : next();
        }
        pictures[i].assign(256 * 240, 0);
        t.c.current_frame = pictures[i].data();
    }
    for (int frame = 0; frame < 6; frame++) {
        for (TestMachine& t : machines) {
            t.c.m.frame_done = 0;
            run_cpu(t.c);
        }
        for (int i = 1; i < 3; i++) {
            ASSERT_EQ(pictures[0], pictures[i]) << "machine " << i << " frame " << frame;
            ASSERT_EQ(std::memcmp(machines[0].c.m.ram, machines[i].c.m.ram, sizeof machines[0].c.m.ram), 0)
                << "machine " << i << " frame " << frame;
            ASSERT_EQ(machines[0].c.m.ppu.oam_addr, machines[i].c.m.ppu.oam_addr) << "machine " << i;
        }
        ASSERT_EQ(std::memcmp(&machines[0].c.m, &machines[1].c.m, sizeof(Machine)), 0) << "frame " << frame;
    }
    if (!irq_handler.empty()) {
        EXPECT_GT(machines[0].c.m.ram[0x10], 20);  // the counter's IRQ was taken
    }
}

TEST(PpuBatchTail, AccessesInTheOwedSpriteLoadsSeeTheirOwnDot) { run_tail_machines(kTailProgram, 0x8000, 0); }

TEST(PpuBatchTail, Mmc3CounterClocksOnTheDotOfItsRise) {
    run_tail_machines(kMmc3TailProgram, 0xE000, 4, kMmc3IrqHandler);
}

INSTANTIATE_TEST_SUITE_P(Hooks, PpuBatch, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "WriteAndRead" : "WriteOnly";
                         });

}  // namespace
