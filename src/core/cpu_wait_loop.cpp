#include "core/cpu_wait_loop.h"

#include "core/bus_cycle.h"
#include "core/console.h"

namespace {

// A byte the loop reads, as the bus's plain path would deliver it: work RAM
// (no bus observer) or ROM whose reads go unfiltered and unpatched. Anything
// else (registers, the cartridge's low range, filtered ROM) has side effects
// or may change by itself, so the loop is not a candidate.
bool peek_plain(const Console& c, uint16_t address, uint8_t* value) {
    const uint8_t* source = bus_plain_source(c, address);
    if (!source) return false;
    *value = *source;
    return true;
}

enum Kind { NOT_ALLOWED, IMMEDIATE, ZERO_PAGE, ABSOLUTE, BRANCH };

// The instructions a wait loop is made of: loads, compares and logic that
// only read, and branches. Their effect depends only on the registers and
// the bytes read; none touches I or the stack.
Kind kind_of(uint8_t opcode) {
    switch (opcode) {
        case 0xA9: case 0xA2: case 0xA0: case 0xC9: case 0xE0: case 0xC0: case 0x29: case 0x09: case 0x49:
            return IMMEDIATE;
        case 0xA5: case 0xA6: case 0xA4: case 0xC5: case 0xE4: case 0xC4: case 0x24: case 0x25: case 0x05:
        case 0x45:
            return ZERO_PAGE;
        case 0xAD: case 0xAE: case 0xAC: case 0xCD: case 0xEC: case 0xCC: case 0x2C: case 0x2D: case 0x0D:
        case 0x4D:
            return ABSOLUTE;
        case 0x10: case 0x30: case 0x50: case 0x70: case 0x90: case 0xB0: case 0xD0: case 0xF0:
            return BRANCH;
        default:
            return NOT_ALLOWED;
    }
}

bool add_read(Console& c, WaitLoop& w, uint16_t address) {
    if (w.reads >= WAIT_LOOP_MAX_READS) return false;
    if (!peek_plain(c, address, &w.value[w.reads])) return false;
    w.address[w.reads++] = address;
    return true;
}

// The loop's instructions and bus reads, from the head to the taken branch
// at branch_pc, in the order the instructions make them: opcode, operands,
// data. Branches before the last one are expected not taken (recording
// checks it); the last one goes back to the head without a page cross.
bool decode(Console& c, WaitLoop& w, uint16_t branch_pc) {
    w.instructions = w.reads = 0;
    uint16_t pc = w.head;
    for (;;) {
        if (w.instructions == WAIT_LOOP_MAX_INSTRUCTIONS) return false;
        uint8_t opcode, lo, hi;
        if (!peek_plain(c, pc, &opcode) || !peek_plain(c, static_cast<uint16_t>(pc + 1), &lo)) return false;
        const Kind kind = kind_of(opcode);
        if (kind == NOT_ALLOWED) return false;
        w.pc[w.instructions] = pc;
        w.first_read[w.instructions++] = w.reads;
        if (!add_read(c, w, pc) || !add_read(c, w, static_cast<uint16_t>(pc + 1))) return false;
        if (kind == ZERO_PAGE && !add_read(c, w, lo)) return false;
        if (kind == ABSOLUTE) {
            if (!peek_plain(c, static_cast<uint16_t>(pc + 2), &hi) || !add_read(c, w, static_cast<uint16_t>(pc + 2)) ||
                !add_read(c, w, static_cast<uint16_t>(lo | (hi << 8))))
                return false;
        }
        const uint16_t next = static_cast<uint16_t>(pc + (kind == ABSOLUTE ? 3 : 2));
        if (pc == branch_pc) {
            if (kind != BRANCH) return false;
            const uint16_t target = static_cast<uint16_t>(next + static_cast<int8_t>(lo));
            if (target != w.head || (target & 0xFF00) != (next & 0xFF00)) return false;
            // The taken branch's third cycle reads the next opcode's address.
            if (!add_read(c, w, next)) return false;
            w.first_read[w.instructions] = w.reads;
            return true;
        }
        if (next > branch_pc || next < w.head) return false;
        pc = next;
    }
}

bool values_unchanged(const Console& c, const WaitLoop& w) {
    for (unsigned k = 0; k < w.reads; k++) {
        uint8_t v;
        if (!peek_plain(c, w.address[k], &v) || v != w.value[k]) return false;
    }
    return true;
}

void snapshot(WaitLoop& w, unsigned i, const CpuState& cpu) {
    w.a[i] = cpu.a;
    w.x[i] = cpu.x;
    w.y[i] = cpu.y;
    w.p[i] = cpu.p;
}

// One of the loop's reads as the bus makes it (cpu_read): the DMA's halt,
// the clock tick, the byte on the data bus. The byte is the recorded one,
// which the replay has checked is what the bus delivers.
[[gnu::always_inline]] inline void read_cycle(Console& c, const WaitLoop& w, unsigned k) {
    if (__builtin_expect(c.m.dma_halt, 0)) bus_dma_service(c, w.address[k]);
    bus_tick(c);
    c.m.cpu_bus = c.m.open_bus = w.value[k];
}

// Whole passes whose cycles are all quiet for the picture and sound units
// (bus_quiet_ahead), run at once from the head's boundary, which has just
// polled nothing. No DMA may be waiting, and the IRQ lines (which stay as
// they are through such cycles) must be masked or low: then no boundary in
// those passes polls anything either. The passes leave what their last
// cycle and branch leave: the interrupt sample of the lines, the last byte
// read on the bus, and no NMI timing to move. The branch's kept poll only
// sets irq_latched, which the head's instruction clears again.
[[gnu::always_inline]] inline void skip_quiet_passes(Console& c, const WaitLoop& w, unsigned pass_cycles,
                                                     bool irq_masked, uint64_t* passes) {
    const uint32_t n = bus_quiet_ahead(c) / pass_cycles;
    if (n == 0 || c.m.dma_halt || (c.m.irq_lines && !irq_masked)) return;
    bus_quiet_cycles(c, n * pass_cycles);
    c.m.cpu_bus = c.m.open_bus = w.value[w.reads - 1];
    *passes += n;
}

// The diagnostic ring of executed instructions' addresses, as cpu_step
// would have left it after `replayed` instructions of the loop from its head
// (only the last 64 can still be in it).
void record_history(Console& c, const WaitLoop& w, uint64_t replayed) {
    const uint64_t from = replayed > 64 ? replayed - 64 : 0;
    uint8_t h = static_cast<uint8_t>((c.diag.pc_history_index + from) & 63);
    for (uint64_t j = from; j < replayed; j++) {
        h = static_cast<uint8_t>((h + 1) & 63);
        c.diag.pc_history[h] = w.pc[j % w.instructions];
    }
    c.diag.pc_history_index = static_cast<uint8_t>((c.diag.pc_history_index + replayed) & 63);
}

}  // namespace

void wait_loop_observe(Console& c, uint16_t pc_before) {
    WaitLoop& w = c.wait_loop;
    const CpuState& cpu = c.m.cpu;
    if (w.recording) {
        // A boundary of the recorded pass: the instruction just run must have
        // been the expected one, in its own cycles (no interrupt, no DMA).
        const unsigned i = ++w.recorded;
        const bool on_course = c.m.cycle_count == w.record_start_cycle + w.first_read[i];
        if (on_course && i < w.instructions && cpu.pc == w.pc[i]) {
            snapshot(w, i, cpu);
            return;
        }
        w.recording = false;
        // Armed only if the pass came back to the head with the registers it
        // started with: every later pass that reads the same bytes then does
        // exactly the same.
        w.armed = on_course && i == w.instructions && cpu.pc == w.head && cpu.a == w.a[0] && cpu.x == w.x[0] &&
                  cpu.y == w.y[0] && cpu.p == w.p[0] && cpu.s == w.s && values_unchanged(c, w);
        return;
    }
    const uint16_t distance = static_cast<uint16_t>(pc_before - cpu.pc);
    if (distance == 0 || distance > WAIT_LOOP_MAX_BYTES) return;
    w.armed = false;
    w.head = cpu.pc;
    if (c.m.trace_enabled || !decode(c, w, pc_before)) return;
    snapshot(w, 0, cpu);
    w.s = cpu.s;
    w.recorded = 0;
    w.record_start_cycle = c.m.cycle_count;
    w.recording = true;
}

bool wait_loop_replay(Console& c) {
    WaitLoop& w = c.wait_loop;
    Machine& m = c.m;
    CpuState& cpu = m.cpu;
    if (cpu.a != w.a[0] || cpu.x != w.x[0] || cpu.y != w.y[0] || cpu.p != w.p[0] || cpu.s != w.s ||
        m.trace_enabled)
        return false;
    // Only the CPU writes work RAM and maps PRG, and the loop writes
    // nothing: bytes that match now stay the same all through the replay.
    if (!values_unchanged(c, w)) {
        w.armed = false;
        return false;
    }
    // The poll before a CLI, SEI or PLP's next instruction is cpu_step's.
    if (cpu.delayed_i) return false;
    // None of these instructions changes I.
    const bool irq_masked = (w.p[0] & FLAG_I) != 0;
    const unsigned last = w.instructions - 1u;
    const unsigned pass_cycles = w.reads;
    uint64_t passes = 0;
    for (;;) {
        for (unsigned i = 0; i <= last; i++) {
            // The boundary's interrupt poll, as cpu_step makes it: anything
            // to take, or a state it would change, goes back to it.
            const bool irq = (m.irq_sample && m.irq_lines) || cpu.irq_latched;
            if (m.frame_done || cpu.nmi_pending || (irq && !irq_masked)) {
                const uint64_t replayed = passes * w.instructions + i;
                if (replayed == 0) return false;
                record_history(c, w, replayed);
                cpu.a = w.a[i];
                cpu.x = w.x[i];
                cpu.y = w.y[i];
                cpu.p = w.p[i];
                cpu.pc = w.pc[i];
                return true;
            }
            if (i == 0) skip_quiet_passes(c, w, pass_cycles, irq_masked, &passes);
            cpu.irq_latched = 0;
            unsigned k = w.first_read[i];
            const unsigned end = w.first_read[i + 1];
            if (i < last) {
                for (; k < end; k++) read_cycle(c, w, k);
                continue;
            }
            // The taken branch back, with its interrupt-poll quirks (branch()
            // in cpu.cpp): the first poll is kept, the last cycle's dropped.
            read_cycle(c, w, k);
            read_cycle(c, w, k + 1);
            const uint8_t sample_before = m.irq_sample;
            if (sample_before) cpu.irq_latched = 1;
            read_cycle(c, w, k + 2);
            m.irq_sample = sample_before;
            if (cpu.nmi_pending && cpu.nmi_cycle == static_cast<int64_t>(m.cycle_count) - 1)
                cpu.nmi_cycle = static_cast<int64_t>(m.cycle_count);
        }
        passes++;
    }
}
