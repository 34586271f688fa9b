/*
 * Checks the CPU core cycle by cycle: a bus observer appends each read and write to a log through
 * a global pointer, and the tests compare these logs, cycle counts, registers, trace output and
 * interrupt timing after single cpu_step calls. CpuFixture points the reset vector at $8000 and
 * installs the recorder, and g_log is set only around the measured step, so the accesses made
 * while powering up are dropped. Tests that need exact interrupt timing swap in lambda observers
 * that raise or drop lines on chosen addresses. Every case builds a fresh machine so no state
 * carries over between cases.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "core/cpu.h"
#include "test_machine.h"

namespace {

// One bus access as the observer reports it; equality compares address, value and direction
// together.
struct Access {
    uint16_t address;
    uint8_t value;
    bool write;
    bool operator==(const Access& o) const { return address == o.address && value == o.value && write == o.write; }
};

// Null except around the measured cpu_step, so record drops everything else; it points into a
// local vector, so it has to be reset to nullptr before that vector goes out of scope.
std::vector<Access>* g_log = nullptr;

// Has the bus observer's signature; the console is ignored and only the access is logged.
void record(Console&, uint16_t address, uint8_t value, bool write) {
    if (g_log) g_log->push_back({address, value, write});
}

// Renders a log as text so a failed EXPECT_EQ prints both sequences side by side; a write of $80
// to $01FD becomes "W01FD=80 ".
std::string show(const std::vector<Access>& v) {
    std::string s;
    // Each entry is nine characters plus the terminator, so 32 bytes always fit.
    char buf[32];
    for (const Access& a : v) {
        std::snprintf(buf, sizeof buf, "%c%04X=%02X ", a.write ? 'W' : 'R', a.address, a.value);
        s += buf;
    }
    return s;
}

// Runs one instruction of the program at $8000 and returns its bus accesses.
struct CpuFixture {
    TestMachine t;
    std::vector<Access> log;
    CpuFixture() {
        // Reset vector at $8000, so power() starts execution at the loaded program.
        t.set_vector(0xFFFC, 0x8000);
        set_bus_observer(t.c, record);
    }
    // Loads the program, then powers up, then logs exactly one instruction; the log is cleared so
    // the fixture can be reused across calls.
    std::vector<Access> run_one(const std::vector<uint8_t>& program) {
        t.load_program(0x8000, program);
        t.power();
        log.clear();
        g_log = &log;
        cpu_step(t.c);
        g_log = nullptr;
        return log;
    }
};

// Shorthands for the expected reads and writes in the case tables.
Access R(uint16_t a, uint8_t v) { return {a, v, false}; }
Access W(uint16_t a, uint8_t v) { return {a, v, true}; }

}  // namespace

// Every addressing mode, in its read / write / read-modify-write form, makes
// exactly the bus accesses of the real chip.
TEST(Cpu, BusAccessesPerAddressingMode) {
    struct Case {
        const char* name;
        std::vector<uint8_t> program;
        uint8_t x, y;
        // Copied into RAM from $00 after power-up, so the pointers for indexed modes can be
        // preset.
        std::vector<uint8_t> zero_page;  // bytes at $00..
        std::vector<Access> expected;
    };
    // Worked examples: "zpx LDA wraps" reads the base $FF as a dummy read, then $FF+2, which wraps
    // to $01 inside the zero page; "abx read cross" first reads $C0FF+1 without the carry ($C000),
    // then the right address $C100; "branch taken cross" reads $8002+$80 without carry ($8082)
    // before landing; JSR pushes $80 then $02, the address of its own last byte.
    const std::vector<Case> cases = {
        {"imp NOP", {0xEA, 0x55}, 0, 0, {}, {R(0x8000, 0xEA), R(0x8001, 0x55)}},
        {"acc ASL", {0x0A, 0x55}, 0, 0, {}, {R(0x8000, 0x0A), R(0x8001, 0x55)}},
        {"imm LDA", {0xA9, 0x42}, 0, 0, {}, {R(0x8000, 0xA9), R(0x8001, 0x42)}},
        {"zp LDA", {0xA5, 0x10}, 0, 0, {}, {R(0x8000, 0xA5), R(0x8001, 0x10), R(0x0010, 0)}},
        {"zpx LDA wraps", {0xB5, 0xFF}, 2, 0, {}, {R(0x8000, 0xB5), R(0x8001, 0xFF), R(0x00FF, 0), R(0x0001, 0)}},
        {"zpy LDX", {0xB6, 0x10}, 0, 3, {}, {R(0x8000, 0xB6), R(0x8001, 0x10), R(0x0010, 0), R(0x0013, 0)}},
        {"abs LDA", {0xAD, 0x34, 0x02}, 0, 0, {}, {R(0x8000, 0xAD), R(0x8001, 0x34), R(0x8002, 0x02), R(0x0234, 0)}},
        {"abx read no cross", {0xBD, 0xFF, 0xC0}, 0, 0, {},
         {R(0x8000, 0xBD), R(0x8001, 0xFF), R(0x8002, 0xC0), R(0xC0FF, 0)}},
        {"abx read cross", {0xBD, 0xFF, 0xC0}, 1, 0, {},
         {R(0x8000, 0xBD), R(0x8001, 0xFF), R(0x8002, 0xC0), R(0xC000, 0), R(0xC100, 0)}},
        {"abx write always dummy", {0x9D, 0xFF, 0x02}, 0, 0, {},
         {R(0x8000, 0x9D), R(0x8001, 0xFF), R(0x8002, 0x02), R(0x02FF, 0), W(0x02FF, 0)}},
        {"aby rmw INC (unofficial ISC)", {0xFB, 0x00, 0x03}, 0, 1, {},
         {R(0x8000, 0xFB), R(0x8001, 0x00), R(0x8002, 0x03), R(0x0301, 0), R(0x0301, 0), W(0x0301, 0),
          W(0x0301, 1)}},
        {"izx LDA", {0xA1, 0xFE}, 1, 0, {},
         {R(0x8000, 0xA1), R(0x8001, 0xFE), R(0x00FE, 0), R(0x00FF, 0), R(0x0000, 0), R(0x0000, 0)}},
        {"izy read cross", {0xB1, 0x20}, 0, 0x10, {},
         {R(0x8000, 0xB1), R(0x8001, 0x20), R(0x0020, 0), R(0x0021, 0), R(0x0010, 0)}},
        {"izy write always dummy", {0x91, 0x20}, 0, 0x10, {},
         {R(0x8000, 0x91), R(0x8001, 0x20), R(0x0020, 0), R(0x0021, 0), R(0x0010, 0), W(0x0010, 0)}},
        {"zp rmw ASL", {0x06, 0x10}, 0, 0, {},
         {R(0x8000, 0x06), R(0x8001, 0x10), R(0x0010, 0), W(0x0010, 0), W(0x0010, 0)}},
        {"JMP ind page wrap", {0x6C, 0xFF, 0x02}, 0, 0, {},
         {R(0x8000, 0x6C), R(0x8001, 0xFF), R(0x8002, 0x02), R(0x02FF, 0), R(0x0200, 0)}},
        {"JSR", {0x20, 0x00, 0x90}, 0, 0, {},
         {R(0x8000, 0x20), R(0x8001, 0x00), R(0x01FD, 0), W(0x01FD, 0x80), W(0x01FC, 0x02), R(0x8002, 0x90)}},
        {"PHA", {0x48, 0x00}, 0, 0, {}, {R(0x8000, 0x48), R(0x8001, 0x00), W(0x01FD, 0)}},
        {"PLA", {0x68, 0x00}, 0, 0, {}, {R(0x8000, 0x68), R(0x8001, 0x00), R(0x01FD, 0), R(0x01FE, 0)}},
        {"RTS", {0x60, 0x00}, 0, 0, {},
         {R(0x8000, 0x60), R(0x8001, 0x00), R(0x01FD, 0), R(0x01FE, 0), R(0x01FF, 0), R(0x0000, 0)}},
        {"SHA izy", {0x93, 0x20}, 0, 0, {},
         {R(0x8000, 0x93), R(0x8001, 0x20), R(0x0020, 0), R(0x0021, 0), R(0x0000, 0), W(0x0000, 0)}},
        {"NOP abx cross reads", {0x1C, 0xFF, 0x02}, 1, 0, {},
         {R(0x8000, 0x1C), R(0x8001, 0xFF), R(0x8002, 0x02), R(0x0200, 0), R(0x0300, 0)}},
        {"branch taken no cross", {0xD0, 0x02}, 0, 0, {}, {R(0x8000, 0xD0), R(0x8001, 0x02), R(0x8002, 0)}},
        {"branch not taken", {0xF0, 0x02}, 0, 0, {}, {R(0x8000, 0xF0), R(0x8001, 0x02)}},
        {"branch taken cross", {0xD0, 0x80}, 0, 0, {},
         {R(0x8000, 0xD0), R(0x8001, 0x80), R(0x8002, 0), R(0x8082, 0)}},
    };
    // A fresh fixture per case; registers and flags are set after power() because powering up
    // would overwrite them.
    for (const Case& k : cases) {
        CpuFixture f;
        f.t.load_program(0x8000, k.program);
        f.t.power();
        f.t.c.m.cpu.x = k.x;
        f.t.c.m.cpu.y = k.y;
        f.t.c.m.cpu.p = 0x24;  // Z clear: BNE taken, BEQ not
        // Empty in every case here, so the zero-page pointers read whatever power-up left.
        for (size_t i = 0; i < k.zero_page.size(); i++) f.t.c.m.ram[i] = k.zero_page[i];
        f.log.clear();
        g_log = &f.log;
        cpu_step(f.t.c);
        g_log = nullptr;
        // Strings are compared instead of vectors so a failure lists every access by name.
        EXPECT_EQ(show(f.log), show(k.expected)) << k.name;
    }
}

// $8002 minus $80 is $7F82; the high byte drops from $80 to $7F, so there are four accesses:
// opcode, operand, the dummy read at $8002 and the wrong-page dummy read.
TEST(Cpu, BackwardBranchAcrossPageTakesFourCycles) {
    CpuFixture f;
    // Branch backwards from $8002 by $80 lands on $7F82: the page changes.
    auto log = f.run_one({0xD0, 0x80});
    ASSERT_EQ(log.size(), 4u);
    EXPECT_EQ(f.t.c.m.cpu.pc, 0x7F82);
}

// INC $2007 is a read-modify-write, which writes the old value back and then the result, so the
// register sees two writes.
TEST(Cpu, IncOfPpuDataWritesTwice) {
    CpuFixture f;
    auto log = f.run_one({0xEE, 0x07, 0x20});
    int writes = 0;
    for (const Access& a : log) writes += a.write && a.address == 0x2007;
    EXPECT_EQ(writes, 2);
}

// Each opcode runs once from a fresh machine with operands $00 $02, and only its own cycle count
// is measured.
TEST(Cpu, CyclesPerOpcodeMatchTable) {
    // Expected cycle counts from the datasheet table (no page cross, branch not taken).
    static const uint8_t kCycles[256] = {
        7, 6, 2, 8, 3, 3, 5, 5, 3, 2, 2, 2, 4, 4, 6, 6, 2, 5, 2, 8, 4, 4, 6, 6, 2, 4, 2, 7, 4, 4, 7, 7,
        6, 6, 2, 8, 3, 3, 5, 5, 4, 2, 2, 2, 4, 4, 6, 6, 2, 5, 2, 8, 4, 4, 6, 6, 2, 4, 2, 7, 4, 4, 7, 7,
        6, 6, 2, 8, 3, 3, 5, 5, 3, 2, 2, 2, 3, 4, 6, 6, 2, 5, 2, 8, 4, 4, 6, 6, 2, 4, 2, 7, 4, 4, 7, 7,
        6, 6, 2, 8, 3, 3, 5, 5, 4, 2, 2, 2, 5, 4, 6, 6, 2, 5, 2, 8, 4, 4, 6, 6, 2, 4, 2, 7, 4, 4, 7, 7,
        2, 6, 2, 6, 3, 3, 3, 3, 2, 2, 2, 2, 4, 4, 4, 4, 2, 6, 2, 6, 4, 4, 4, 4, 2, 5, 2, 5, 5, 5, 5, 5,
        2, 6, 2, 6, 3, 3, 3, 3, 2, 2, 2, 2, 4, 4, 4, 4, 2, 5, 2, 5, 4, 4, 4, 4, 2, 4, 2, 4, 4, 4, 4, 4,
        2, 6, 2, 8, 3, 3, 5, 5, 2, 2, 2, 2, 4, 4, 6, 6, 2, 5, 2, 8, 4, 4, 6, 6, 2, 4, 2, 7, 4, 4, 7, 7,
        2, 6, 2, 8, 3, 3, 5, 5, 2, 2, 2, 2, 4, 4, 6, 6, 2, 5, 2, 8, 4, 4, 6, 6, 2, 4, 2, 7, 4, 4, 7, 7,
    };
    for (int op = 0; op < 256; op++) {
        CpuFixture f;
        // Operands $00 $02: zero page / absolute $0200, pointers in RAM read as 0.
        f.t.load_program(0x8000, {static_cast<uint8_t>(op), 0x00, 0x02});
        f.t.power();
        // Flags chosen so every branch is not taken: N V C clear... set per branch below.
        uint8_t p = 0x24;
        switch (op) {
            case 0x10: p |= FLAG_N; break;  // BPL
            case 0x50: p |= FLAG_V; break;  // BVC
            case 0x90: p |= FLAG_C; break;  // BCC
            case 0xD0: p |= FLAG_Z; break;  // BNE
            default: break;
        }
        f.t.c.m.cpu.p = p;
        // Power-up cycles are already counted, so only the difference for this one step is
        // checked.
        uint64_t before = f.t.c.m.cycle_count;
        cpu_step(f.t.c);
        EXPECT_EQ(f.t.c.m.cycle_count - before, kCycles[op]) << "opcode " << std::hex << op;
    }
}

// The line reflects the state before the NOP runs: PC $8000, SP $FD and the seven cycles counted
// by power-up.
TEST(Cpu, TraceLineFormat) {
    TestMachine t;
    t.set_vector(0xFFFC, 0x8000);
    t.load_program(0x8000, {0xEA});
    t.power();
    t.c.m.trace_enabled = 1;
    // Flushing first keeps earlier buffered output out of the capture.
    std::fflush(stdout);
    testing::internal::CaptureStdout();
    cpu_step(t.c);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out, "8000 A:00 X:00 Y:00 P:24 SP:FD CYC:7\n");
}

// The NOP at $8000 runs first, then the jam opcode $02 at $8001.
TEST(Cpu, JamRepeatsAndRecordsHistoryOnce) {
    TestMachine t;
    t.set_vector(0xFFFC, 0x8000);
    t.load_program(0x8000, {0xEA, 0x02});
    t.power();
    cpu_step(t.c);
    uint64_t before = t.c.m.cycle_count;
    cpu_step(t.c);
    // A jammed step still spends two cycles and leaves PC on the jam opcode.
    EXPECT_EQ(t.c.m.cycle_count - before, 2u);
    EXPECT_EQ(t.c.m.cpu.pc, 0x8001);
    EXPECT_TRUE(t.c.diag.jammed);
    // The jam snapshot's current slot holds the address of the jam opcode.
    EXPECT_EQ(t.c.diag.jam_snapshot[t.c.diag.jam_snapshot_index], 0x8001);
    // A further step stays jammed at the same address.
    cpu_step(t.c);
    EXPECT_EQ(t.c.m.cpu.pc, 0x8001);
}

// Interrupt timing: the I-flag delay of CLI / SEI / PLP, and RTI without it.
TEST(Cpu, InterruptPollingDelays) {
    struct Case {
        const char* name;
        std::vector<uint8_t> program;
        uint8_t p;
        // The step that enters the handler at $9000 is not counted.
        int steps_before_irq;  // instructions that run before the IRQ is taken
    };
    const std::vector<Case> cases = {
        {"CLI delays by one instruction", {0x58, 0xEA, 0xEA}, 0x24, 2},
        {"SEI still takes an IRQ raised during it", {0x78, 0xEA}, 0x20, 1},
        {"PLP clearing I delays by one instruction", {0x28, 0xEA, 0xEA}, 0x24, 2},
    };
    for (const Case& k : cases) {
        TestMachine t;
        t.set_vector(0xFFFC, 0x8000);
        t.set_vector(0xFFFE, 0x9000);
        t.load_program(0x8000, k.program);
        t.power();
        t.c.m.cpu.p = k.p;
        t.c.m.ram[0x1FE] = 0x20;  // status pulled by PLP: I clear
        // The IRQ line rises during the first instruction's opcode fetch.
        set_bus_observer(t.c, [](Console& c, uint16_t address, uint8_t, bool) {
            if (address == 0x8000) c.m.irq_lines = IRQ_CART;
        });
        int steps = 0;
        while (t.c.m.cpu.pc != 0x9000 && steps < 10) {
            cpu_step(t.c);
            if (t.c.m.cpu.pc != 0x9000) steps++;
        }
        EXPECT_EQ(steps, k.steps_before_irq) << k.name;
    }
}

// A taken branch polls the IRQ line at its operand fetch; what that poll
// saw is taken after the branch even when the line drops before the later
// cycles (with and without a page cross).
TEST(Cpu, BranchKeepsIrqSeenAtItsFirstPoll) {
    // From $8000 the target $8012 stays on the same page; from $80FD the target $810F crosses one.
    for (uint16_t at : {0x8000, 0x80FD}) {
        TestMachine t;
        t.set_vector(0xFFFC, at);
        t.set_vector(0xFFFE, 0x9000);
        t.load_program(at, {0xD0, 0x10});  // BNE +16, taken
        // A NOP at the target, which is at + 2 + 0x10.
        t.load_program(static_cast<uint16_t>(at + 0x12), {0xEA});
        t.power();
        t.c.m.cpu.p = 0x20;
        // Static because the observer must be a captureless lambda that converts to a function
        // pointer; it is reassigned on each pass.
        static uint16_t branch_at;
        branch_at = at;
        // The line is up for the operand fetch's poll only.
        set_bus_observer(t.c, [](Console& c, uint16_t address, uint8_t, bool write) {
            // Writes are ignored; the line rises at the opcode fetch and drops at the operand
            // fetch.
            if (write) return;
            if (address == branch_at) c.m.irq_lines = IRQ_CART;
            if (address == branch_at + 1) c.m.irq_lines = 0;
        });
        cpu_step(t.c);
        EXPECT_EQ(t.c.m.cpu.pc, static_cast<uint16_t>(at + 2 + 0x10));
        // Observer removed so the next step runs with the line already low.
        set_bus_observer(t.c, nullptr);
        // The IRQ seen by the operand-fetch poll is taken after the branch.
        cpu_step(t.c);
        EXPECT_EQ(t.c.m.cpu.pc, 0x9000) << "branch at " << std::hex << at;
    }
}

// SHA / SHX / SHY / TAS write their value ANDed with the base address high
// byte + 1; on a page cross the value also replaces the address high byte
// (SHA (ind),Y included), and a DMA that halted the dummy read just before
// the write drops the AND.
TEST(Cpu, UnofficialStoresAndWithHighByte) {
    struct Case {
        const char* name;
        std::vector<uint8_t> program;
        uint8_t a, x, y;
        bool dma;
        uint16_t address;  // where the value lands (work RAM, mirrored)
        uint8_t value;
    };
    // Traces: SHA (ind),Y reads the pointer $12F0 and adds Y=8 to get $12F8, storing A&X=$05 AND
    // ($12+1) = $01. With Y=$20 the sum $1310 crosses a page, so the value $01 replaces the high
    // byte: $0110. SHX $0280,Y stores X=$FF AND $03 at $0290.
    const std::vector<Case> cases = {
        {"SHA (ind),Y no cross", {0x93, 0x10}, 0x05, 0xFF, 0x08, false, 0x12F8, 0x01},
        {"SHA (ind),Y page cross", {0x93, 0x10}, 0x05, 0xFF, 0x20, false, 0x0110, 0x01},
        {"SHA abs,Y page cross", {0x9F, 0xF0, 0x12}, 0x05, 0xFF, 0x20, false, 0x0110, 0x01},
        {"SHX abs,Y", {0x9E, 0x80, 0x02}, 0x00, 0xFF, 0x10, false, 0x0290, 0x03},
        {"SHX abs,Y after a DMA", {0x9E, 0x80, 0x02}, 0x00, 0xFF, 0x10, true, 0x0290, 0xFF},
        {"SHY abs,X after a DMA", {0x9C, 0x80, 0x02}, 0x00, 0x10, 0xEE, true, 0x0290, 0xEE},
        {"SHA abs,Y after a DMA", {0x9F, 0x80, 0x02}, 0x3C, 0xF5, 0x10, true, 0x0290, 0x34},
        {"TAS abs,Y after a DMA", {0x9B, 0x80, 0x02}, 0x3C, 0xF5, 0x10, true, 0x0290, 0x34},
    };
    for (const Case& k : cases) {
        TestMachine t;
        t.set_vector(0xFFFC, 0x8000);
        t.load_program(0x8000, k.program);
        t.power();
        Console& c = t.c;
        // Pointer for the (ind),Y cases, kept in zero page at $10/$11.
        c.m.ram[0x10] = 0xF0;  // pointer $12F0
        c.m.ram[0x11] = 0x12;
        c.m.cpu.a = k.a;
        c.m.cpu.x = k.x;
        c.m.cpu.y = k.y;
        if (k.dma) {
            // A DMC fetch requested during the operand's last byte halts the dummy read.
            c.m.apu.dmc.current_address = 0xC000;
            c.m.apu.dmc.bytes_remaining = 1;
            // Raising the DMC request while the last operand byte is read means the halt lands on
            // the dummy read.
            set_bus_observer(c, [](Console& cc, uint16_t address, uint8_t, bool write) {
                if (!write && address == 0x8002) cc.m.dmc_dma_pending = cc.m.dmc_dma_dummy = cc.m.dma_halt = 1;
            });
        }
        cpu_step(c);
        // Work RAM is 2 KiB mirrored, so the address is masked to $7FF; $12F8 lands in ram[$2F8].
        EXPECT_EQ(c.m.ram[k.address & 0x7FF], k.value) << k.name;
        if (k.program[0] == 0x9B) {
            // TAS also sets S to A&X: $3C&$F5 = $34.
            EXPECT_EQ(c.m.cpu.s, k.a & k.x) << k.name;
        }
    }
}

// BRK's status push at SP $FD lands at $01FB, after PCH at $01FD and PCL at $01FC.
TEST(Cpu, BrkHijackedByNmiKeepsBFlag) {
    TestMachine t;
    t.set_vector(0xFFFC, 0x8000);
    t.set_vector(0xFFFE, 0x9000);
    t.set_vector(0xFFFA, 0xA000);
    t.load_program(0x8000, {0x00, 0x00});
    t.power();
    // NMI latched early in the BRK (before its status push).
    set_bus_observer(t.c, [](Console& c, uint16_t address, uint8_t, bool write) {
        // Latched when the padding byte at $8001 is read, before the pushes, so the vector comes
        // from $FFFA.
        if (!write && address == 0x8001) {
            c.m.cpu.nmi_pending = 1;
            c.m.cpu.nmi_cycle = static_cast<int64_t>(c.m.cycle_count);
        }
    });
    cpu_step(t.c);
    EXPECT_EQ(t.c.m.cpu.pc, 0xA000);
    EXPECT_EQ(t.c.m.ram[0x1FB] & 0x30, 0x30);  // pushed status has B set
    // The NMI is consumed by the hijacked BRK, not taken again.
    EXPECT_EQ(t.c.m.cpu.nmi_pending, 0);
}

// An NMI edge dated to the current cycle counts as arriving late, so one more instruction runs
// before it is taken.
TEST(Cpu, LateNmiWaitsOneInstruction) {
    TestMachine t;
    t.set_vector(0xFFFC, 0x8000);
    t.set_vector(0xFFFA, 0xA000);
    t.load_program(0x8000, {0xEA, 0xEA, 0xEA});
    t.power();
    cpu_step(t.c);
    // Edge in the last cycle of the previous instruction.
    t.c.m.cpu.nmi_pending = 1;
    t.c.m.cpu.nmi_cycle = static_cast<int64_t>(t.c.m.cycle_count);
    cpu_step(t.c);
    EXPECT_EQ(t.c.m.cpu.pc, 0x8002);  // one more NOP ran
    cpu_step(t.c);
    EXPECT_EQ(t.c.m.cpu.pc, 0xA000);
}

// The line goes up between steps, after the NOP's last-cycle sample, so the second NOP still runs.
TEST(Cpu, IrqRaisedInLastCycleIsTakenAfterNextInstruction) {
    TestMachine t;
    t.set_vector(0xFFFC, 0x8000);
    t.set_vector(0xFFFE, 0x9000);
    t.load_program(0x8000, {0xEA, 0xEA, 0xEA});
    t.power();
    t.c.m.cpu.p = 0x20;
    cpu_step(t.c);
    t.c.m.irq_lines = IRQ_CART;  // raised after the sample of the NOP's last cycle
    cpu_step(t.c);
    EXPECT_EQ(t.c.m.cpu.pc, 0x8002);
    cpu_step(t.c);
    EXPECT_EQ(t.c.m.cpu.pc, 0x9000);
}

TEST(Cpu, ArithmeticAndUnofficialResults) {
    struct Case {
        const char* name;
        std::vector<uint8_t> program;
        uint8_t a, x, p;
        uint8_t want_a, want_x, want_p;
    };
    // Flag traces: $50+$50 gives $A0 with N and V set (0xE4); $FF+1 gives $00 with Z and C (0x27);
    // SBX computes (A&X)-imm = ($0F&$03)-1 = 2 with C set for no borrow (0x25); with D set, 9+9
    // gives binary $12, not decimal.
    const std::vector<Case> cases = {
        {"ADC overflow", {0x69, 0x50}, 0x50, 0, 0x24, 0xA0, 0, 0xE4},
        {"ADC carry out", {0x69, 0x01}, 0xFF, 0, 0x24, 0x00, 0, 0x27},
        {"SBC borrow", {0xE9, 0x01}, 0x00, 0, 0x25, 0xFF, 0, 0xA4},
        {"SBC $EB same as $E9", {0xEB, 0x01}, 0x00, 0, 0x25, 0xFF, 0, 0xA4},
        {"CMP equal", {0xC9, 0x40}, 0x40, 0, 0x24, 0x40, 0, 0x27},
        {"ANC sets C from bit 7", {0x0B, 0x80}, 0xFF, 0, 0x24, 0x80, 0, 0xA5},
        {"ALR", {0x4B, 0x03}, 0x03, 0, 0x24, 0x01, 0, 0x25},
        {"ARR", {0x6B, 0xFF}, 0xFF, 0, 0x25, 0xFF, 0, 0xA5},
        {"SBX", {0xCB, 0x01}, 0x0F, 0x03, 0x24, 0x0F, 0x02, 0x25},
        {"LXA", {0xAB, 0x00}, 0x12, 0x34, 0x24, 0x00, 0x00, 0x26},
        {"ANE", {0x8B, 0xF0}, 0x12, 0x3C, 0x24, 0x30, 0x3C, 0x24},
        {"D flag ignored by ADC", {0x69, 0x09}, 0x09, 0, 0x2C, 0x12, 0, 0x2C},
    };
    // Only A, X and P are preset and checked; Y and memory keep their power-up values.
    for (const Case& k : cases) {
        TestMachine t;
        t.set_vector(0xFFFC, 0x8000);
        t.load_program(0x8000, k.program);
        t.power();
        t.c.m.cpu.a = k.a;
        t.c.m.cpu.x = k.x;
        t.c.m.cpu.p = k.p;
        cpu_step(t.c);
        EXPECT_EQ(t.c.m.cpu.a, k.want_a) << k.name;
        EXPECT_EQ(t.c.m.cpu.x, k.want_x) << k.name;
        EXPECT_EQ(t.c.m.cpu.p, k.want_p) << k.name;
    }
}
