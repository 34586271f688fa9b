// The wait-loop replay against plain instruction-by-instruction running: a
// bus observer turns the replay off (it must see every read), so the same
// program with and without one must leave the same machine, cycle for cycle.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "core/frame_loop.h"
#include "test_machine.h"

namespace {

void watch_nothing(Console&, uint16_t, uint8_t, bool) {}

// How the machine around the loop is set up.
struct LoopSetup {
    const char* name;
    bool irq_masked;  // SEI: the frame IRQ stays raised, unanswered, all through
    bool rendering;   // background and sprites on
    bool fast_ppu;    // lines drawn in one go
};

// Main loop: waits on a zero-page byte the NMI handler bumps, then counts
// the exit. The frame counter's IRQ (left on) lands in the middle of the
// loop and is acknowledged by its handler, or with I set stays raised.
TestMachine* make_program(bool observed, const LoopSetup& setup) {
    auto* t = new TestMachine();
    t->load_program(0x8000, {
                                static_cast<uint8_t>(setup.irq_masked ? 0x78 : 0x58),  // SEI or CLI
                                0xA9, static_cast<uint8_t>(setup.rendering ? 0x1E : 0x00),
                                0x8D, 0x01, 0x20,  // STA $2001
                                0xA9, 0x80,        // LDA #$80
                                0x8D, 0x00, 0x20,  // STA $2000   NMI on
                                0xA5, 0x10,        // wait: LDA $10
                                0xC5, 0x13,        //       CMP $13
                                0xF0, 0xFA,        //       BEQ wait
                                0x85, 0x13,        // STA $13
                                0xE6, 0x11,        // INC $11
                                0x4C, 0x0B, 0x80,  // JMP wait
                            });
    t->load_program(0x8100, {0xE6, 0x10, 0x40});  // NMI: INC $10, RTI
    t->load_program(0x8200, {0xAD, 0x15, 0x40, 0xE6, 0x12, 0x40});  // IRQ: LDA $4015, INC $12, RTI
    t->set_vector(0xFFFC, 0x8000);
    t->set_vector(0xFFFA, 0x8100);
    t->set_vector(0xFFFE, 0x8200);
    if (observed) set_bus_observer(t->c, watch_nothing);
    t->c.fast_ppu = setup.fast_ppu;
    t->power();
    return t;
}

// Runs the program replayed and plain (the bus observer keeps the plain
// machine out of the replay and of every batch) and compares them frame by frame.
void compare_with_plain(const LoopSetup& setup) {
    SCOPED_TRACE(setup.name);
    std::unique_ptr<TestMachine> replayed(make_program(false, setup)), plain(make_program(true, setup));
    bool armed_seen = false;
    for (int frame = 0; frame < 40; frame++) {
        run_frame(replayed->c);
        run_frame(plain->c);
        armed_seen |= replayed->c.wait_loop.armed;
        const Machine& a = replayed->c.m;
        const Machine& b = plain->c.m;
        ASSERT_EQ(a.cycle_count, b.cycle_count) << "frame " << frame;
        ASSERT_EQ(0, std::memcmp(a.ram, b.ram, sizeof a.ram)) << "frame " << frame;
        ASSERT_EQ(0, std::memcmp(&a.cpu, &b.cpu, sizeof a.cpu)) << "frame " << frame;
        ASSERT_EQ(a.open_bus, b.open_bus);
        ASSERT_EQ(a.irq_lines, b.irq_lines);
        ASSERT_EQ(a.irq_sample, b.irq_sample);
        ASSERT_EQ(a.cpu_bus, b.cpu_bus);
        ASSERT_EQ(a.ppu.ppu_dot_count, b.ppu.ppu_dot_count);
        ASSERT_EQ(a.ppu.scanline, b.ppu.scanline);
        ASSERT_EQ(a.ppu.dot, b.ppu.dot);
        // The jam report's ring of the last instructions' addresses too.
        ASSERT_EQ(replayed->c.diag.pc_history_index, plain->c.diag.pc_history_index);
        ASSERT_EQ(0, std::memcmp(replayed->c.diag.pc_history, plain->c.diag.pc_history,
                                 sizeof plain->c.diag.pc_history));
        EXPECT_FALSE(plain->c.wait_loop.armed) << "the observer must see every read";
    }
    EXPECT_TRUE(armed_seen) << "the loop was never replayed";
    // The program ran: one exit per NMI, and the frame IRQ taken unless masked.
    EXPECT_GE(replayed->c.m.ram[0x11], 38);
    if (setup.irq_masked) {
        EXPECT_EQ(replayed->c.m.ram[0x12], 0);
    } else {
        EXPECT_GT(replayed->c.m.ram[0x12], 0);
    }
}

}  // namespace

// The replay runs whole passes at once where both units' batches cover them.
TEST(CpuWaitLoop, ReplayedLoopLeavesTheSameMachineAsPlainRunning) {
    const LoopSetup setups[] = {
        {"irq taken, rendering off", false, false, false},
        {"irq masked, rendering off", true, false, false},
        {"irq taken, rendering on", false, true, false},
        {"irq taken, rendering on, fast lines", false, true, true},
        {"irq masked, rendering on, fast lines", true, true, true},
    };
    for (const LoopSetup& setup : setups) compare_with_plain(setup);
}
