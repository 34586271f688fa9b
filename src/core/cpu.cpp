#include "core/cpu.h"

#include <cinttypes>
#include <cstdio>

#include "apu/apu_clock.h"
#include "core/bus.h"
#include "core/bus_cycle.h"
#include "core/console.h"
#include "core/cpu_wait_loop.h"

namespace {

inline uint8_t rd(Console& c, uint16_t a) { return cpu_read(c, a); }
inline void wr(Console& c, uint16_t a, uint8_t v) { cpu_write(c, a, v); }
inline uint8_t fetch(Console& c) { return cpu_read(c, c.m.cpu.pc++); }

inline void set_nz(Machine& m, uint8_t v) {
    m.cpu.p = static_cast<uint8_t>((m.cpu.p & ~(FLAG_N | FLAG_Z)) | m.nz_table[v]);
}
inline void set_flag(Machine& m, uint8_t flag, bool on) {
    m.cpu.p = static_cast<uint8_t>(on ? (m.cpu.p | flag) : (m.cpu.p & ~flag));
}
inline void delay_i(Machine& m) {
    m.cpu.prev_p = m.cpu.p;
    m.cpu.delayed_i = 1;
}

inline void push(Console& c, uint8_t v) {
    wr(c, static_cast<uint16_t>(0x100 | c.m.cpu.s), v);
    c.m.cpu.s--;
}
inline uint8_t pull(Console& c) {
    c.m.cpu.s++;
    return rd(c, static_cast<uint16_t>(0x100 | c.m.cpu.s));
}

enum Mode { IMM, ZP, ZPX, ZPY, ABS, ABX, ABY, IZX, IZY };

// Effective address with the dummy reads of the mode. For read instructions
// (Write = false) indexed modes make the dummy read only on a page cross;
// for writes and read-modify-writes it is always made.
template <Mode M, bool Write>
inline uint16_t effective_address(Console& c) {
    Machine& m = c.m;
    if constexpr (M == IMM) {
        return m.cpu.pc++;
    } else if constexpr (M == ZP) {
        return fetch(c);
    } else if constexpr (M == ZPX || M == ZPY) {
        uint8_t base = fetch(c);
        rd(c, base);
        return static_cast<uint8_t>(base + (M == ZPX ? m.cpu.x : m.cpu.y));
    } else if constexpr (M == ABS) {
        uint8_t lo = fetch(c);
        uint8_t hi = fetch(c);
        return static_cast<uint16_t>(lo | (hi << 8));
    } else if constexpr (M == ABX || M == ABY) {
        uint8_t lo = fetch(c);
        uint8_t hi = fetch(c);
        uint8_t index = M == ABX ? m.cpu.x : m.cpu.y;
        unsigned sum = lo + index;
        if (Write || sum > 0xFF) rd(c, static_cast<uint16_t>((hi << 8) | (sum & 0xFF)));
        return static_cast<uint16_t>(((hi << 8) | lo) + index);
    } else if constexpr (M == IZX) {
        uint8_t ptr = fetch(c);
        rd(c, ptr);
        uint8_t lo = rd(c, static_cast<uint8_t>(ptr + m.cpu.x));
        uint8_t hi = rd(c, static_cast<uint8_t>(ptr + m.cpu.x + 1));
        return static_cast<uint16_t>(lo | (hi << 8));
    } else {  // IZY
        uint8_t ptr = fetch(c);
        uint8_t lo = rd(c, ptr);
        uint8_t hi = rd(c, static_cast<uint8_t>(ptr + 1));
        unsigned sum = lo + m.cpu.y;
        if (Write || sum > 0xFF) rd(c, static_cast<uint16_t>((hi << 8) | (sum & 0xFF)));
        return static_cast<uint16_t>(((hi << 8) | lo) + m.cpu.y);
    }
}

template <Mode M>
inline uint16_t ea_write(Console& c) {
    return effective_address<M, true>(c);
}

// The operation is a template argument, not a pointer: each opcode gets its
// own copy with the operation inlined instead of an indirect call.
template <Mode M, auto Op>
inline void read_op(Console& c) {
    const uint16_t a = effective_address<M, false>(c);
    // Zero page is always work RAM: the bus's inline path.
    uint8_t v;
    if constexpr (M == ZP || M == ZPX || M == ZPY)
        v = bus_read_inline(c, a);
    else
        v = rd(c, a);
    Op(c.m, v);
}

template <Mode M, auto Op>
inline void rmw(Console& c) {
    uint16_t a = effective_address<M, true>(c);
    uint8_t v = rd(c, a);
    wr(c, a, v);
    wr(c, a, Op(c.m, v));
}

// ---- arithmetic and logic ----

inline void adc(Machine& m, uint8_t v) {
    unsigned sum = m.cpu.a + v + (m.cpu.p & FLAG_C);
    uint8_t r = static_cast<uint8_t>(sum);
    set_flag(m, FLAG_C, sum > 0xFF);
    set_flag(m, FLAG_V, ((m.cpu.a ^ r) & ~(m.cpu.a ^ v) & 0x80) != 0);
    m.cpu.a = r;
    set_nz(m, r);
}
inline void compare(Machine& m, uint8_t reg, uint8_t v) {
    set_flag(m, FLAG_C, reg >= v);
    set_nz(m, static_cast<uint8_t>(reg - v));
}

inline void op_lda(Machine& m, uint8_t v) { set_nz(m, m.cpu.a = v); }
inline void op_ldx(Machine& m, uint8_t v) { set_nz(m, m.cpu.x = v); }
inline void op_ldy(Machine& m, uint8_t v) { set_nz(m, m.cpu.y = v); }
inline void op_lax(Machine& m, uint8_t v) { set_nz(m, m.cpu.a = m.cpu.x = v); }
inline void op_ora(Machine& m, uint8_t v) { set_nz(m, m.cpu.a |= v); }
inline void op_and(Machine& m, uint8_t v) { set_nz(m, m.cpu.a &= v); }
inline void op_eor(Machine& m, uint8_t v) { set_nz(m, m.cpu.a ^= v); }
inline void op_adc(Machine& m, uint8_t v) { adc(m, v); }
inline void op_sbc(Machine& m, uint8_t v) { adc(m, static_cast<uint8_t>(v ^ 0xFF)); }
inline void op_cmp(Machine& m, uint8_t v) { compare(m, m.cpu.a, v); }
inline void op_cpx(Machine& m, uint8_t v) { compare(m, m.cpu.x, v); }
inline void op_cpy(Machine& m, uint8_t v) { compare(m, m.cpu.y, v); }
inline void op_bit(Machine& m, uint8_t v) {
    m.cpu.p = static_cast<uint8_t>((m.cpu.p & ~(FLAG_N | FLAG_V | FLAG_Z)) | (v & (FLAG_N | FLAG_V)) |
                                   ((m.cpu.a & v) ? 0 : FLAG_Z));
}
inline void op_nop(Machine&, uint8_t) {}
inline void op_las(Machine& m, uint8_t v) { set_nz(m, m.cpu.a = m.cpu.x = m.cpu.s = static_cast<uint8_t>(v & m.cpu.s)); }
inline void op_anc(Machine& m, uint8_t v) {
    set_nz(m, m.cpu.a &= v);
    set_flag(m, FLAG_C, m.cpu.a & 0x80);
}
inline void op_alr(Machine& m, uint8_t v) {
    uint8_t t = m.cpu.a & v;
    set_flag(m, FLAG_C, t & 1);
    set_nz(m, m.cpu.a = static_cast<uint8_t>(t >> 1));
}
inline void op_arr(Machine& m, uint8_t v) {
    uint8_t t = m.cpu.a & v;
    m.cpu.a = static_cast<uint8_t>((t >> 1) | ((m.cpu.p & FLAG_C) << 7));
    set_nz(m, m.cpu.a);
    set_flag(m, FLAG_C, m.cpu.a & 0x40);
    set_flag(m, FLAG_V, ((m.cpu.a >> 6) ^ (m.cpu.a >> 5)) & 1);
}
inline void op_ane(Machine& m, uint8_t v) { set_nz(m, m.cpu.a = static_cast<uint8_t>(m.cpu.x & v)); }
inline void op_lxa(Machine& m, uint8_t v) { set_nz(m, m.cpu.a = m.cpu.x = v); }
inline void op_sbx(Machine& m, uint8_t v) {
    uint8_t t = m.cpu.a & m.cpu.x;
    set_flag(m, FLAG_C, t >= v);
    set_nz(m, m.cpu.x = static_cast<uint8_t>(t - v));
}

inline uint8_t alu_asl(Machine& m, uint8_t v) {
    set_flag(m, FLAG_C, v & 0x80);
    v = static_cast<uint8_t>(v << 1);
    set_nz(m, v);
    return v;
}
inline uint8_t alu_lsr(Machine& m, uint8_t v) {
    set_flag(m, FLAG_C, v & 1);
    v = static_cast<uint8_t>(v >> 1);
    set_nz(m, v);
    return v;
}
inline uint8_t alu_rol(Machine& m, uint8_t v) {
    uint8_t carry = m.cpu.p & FLAG_C;
    set_flag(m, FLAG_C, v & 0x80);
    v = static_cast<uint8_t>((v << 1) | carry);
    set_nz(m, v);
    return v;
}
inline uint8_t alu_ror(Machine& m, uint8_t v) {
    uint8_t carry = m.cpu.p & FLAG_C;
    set_flag(m, FLAG_C, v & 1);
    v = static_cast<uint8_t>((v >> 1) | (carry << 7));
    set_nz(m, v);
    return v;
}
inline uint8_t rmw_asl(Machine& m, uint8_t v) { return alu_asl(m, v); }
inline uint8_t rmw_lsr(Machine& m, uint8_t v) { return alu_lsr(m, v); }
inline uint8_t rmw_rol(Machine& m, uint8_t v) { return alu_rol(m, v); }
inline uint8_t rmw_ror(Machine& m, uint8_t v) { return alu_ror(m, v); }
inline uint8_t rmw_inc(Machine& m, uint8_t v) {
    set_nz(m, ++v);
    return v;
}
inline uint8_t rmw_dec(Machine& m, uint8_t v) {
    set_nz(m, --v);
    return v;
}
inline uint8_t rmw_slo(Machine& m, uint8_t v) {
    v = alu_asl(m, v);
    op_ora(m, v);
    return v;
}
inline uint8_t rmw_rla(Machine& m, uint8_t v) {
    v = alu_rol(m, v);
    op_and(m, v);
    return v;
}
inline uint8_t rmw_sre(Machine& m, uint8_t v) {
    v = alu_lsr(m, v);
    op_eor(m, v);
    return v;
}
inline uint8_t rmw_rra(Machine& m, uint8_t v) {
    v = alu_ror(m, v);
    adc(m, v);
    return v;
}
inline uint8_t rmw_dcp(Machine& m, uint8_t v) {
    --v;
    compare(m, m.cpu.a, v);
    return v;
}
inline uint8_t rmw_isc(Machine& m, uint8_t v) {
    ++v;
    op_sbc(m, v);
    return v;
}

// ---- unofficial stores that AND with the address high byte + 1 ----

// Base address lo/hi already read. On a page cross the written value also
// replaces the address high byte. When a DMA halted the dummy read just
// before the write, the high byte is gone from the internal bus by then and
// the AND with it is dropped.
inline void store_and_high(Console& c, uint8_t lo, uint8_t hi, uint8_t index, uint8_t value_without_high,
                           bool tas) {
    Machine& m = c.m;
    unsigned sum = lo + index;
    bool dma_before_write = m.dma_halt != 0;  // the DMA halts on the dummy read below
    rd(c, static_cast<uint16_t>((hi << 8) | (sum & 0xFF)));
    if (tas) m.cpu.s = static_cast<uint8_t>(m.cpu.a & m.cpu.x);
    uint8_t v = tas ? m.cpu.s : value_without_high;
    if (!dma_before_write) v &= static_cast<uint8_t>(hi + 1);
    uint16_t address = static_cast<uint16_t>(((hi << 8) | lo) + index);
    if (sum > 0xFF) address = static_cast<uint16_t>((v << 8) | (address & 0xFF));
    wr(c, address, v);
}
inline void store_and_high_abs(Console& c, uint8_t index, uint8_t value_without_high, bool tas) {
    uint8_t lo = fetch(c);
    uint8_t hi = fetch(c);
    store_and_high(c, lo, hi, index, value_without_high, tas);
}
inline void op_shy_abx(Console& c) { store_and_high_abs(c, c.m.cpu.x, c.m.cpu.y, false); }
inline void op_shx_aby(Console& c) { store_and_high_abs(c, c.m.cpu.y, c.m.cpu.x, false); }
inline void op_sha_aby(Console& c) {
    store_and_high_abs(c, c.m.cpu.y, static_cast<uint8_t>(c.m.cpu.a & c.m.cpu.x), false);
}
inline void op_tas_aby(Console& c) { store_and_high_abs(c, c.m.cpu.y, 0, true); }
inline void op_sha_izy(Console& c) {
    uint8_t ptr = fetch(c);
    uint8_t lo = rd(c, ptr);
    uint8_t hi = rd(c, static_cast<uint8_t>(ptr + 1));
    store_and_high(c, lo, hi, c.m.cpu.y, static_cast<uint8_t>(c.m.cpu.a & c.m.cpu.x), false);
}

// ---- interrupts and flow ----

void interrupt_tail(Console& c, uint16_t vector, bool brk) {
    Machine& m = c.m;
    if (m.trace_enabled)
        std::printf("---- interrupt vector %04X pc %04X sp %02X irq_lines %02X\n", vector, m.cpu.pc, m.cpu.s,
                    m.irq_lines);
    push(c, static_cast<uint8_t>(m.cpu.pc >> 8));
    push(c, static_cast<uint8_t>(m.cpu.pc));
    push(c, static_cast<uint8_t>((m.cpu.p | FLAG_U | (brk ? FLAG_B : 0)) & (brk ? 0xFF : ~FLAG_B)));
    m.cpu.p |= FLAG_I;
    if (vector == 0xFFFE && m.cpu.nmi_pending && m.cpu.nmi_cycle < static_cast<int64_t>(m.cycle_count)) {
        m.cpu.nmi_pending = 0;
        vector = 0xFFFA;
    }
    uint8_t lo = rd(c, vector);
    uint8_t hi = rd(c, static_cast<uint16_t>(vector + 1));
    m.cpu.pc = static_cast<uint16_t>(lo | (hi << 8));
    if (m.cpu.nmi_pending) m.cpu.nmi_cycle = static_cast<int64_t>(m.cycle_count);
}

void interrupt(Console& c, uint16_t vector) {
    rd(c, c.m.cpu.pc);
    rd(c, c.m.cpu.pc);
    interrupt_tail(c, vector, false);
}

inline void brk(Console& c) {
    fetch(c);
    interrupt_tail(c, 0xFFFE, true);
}

// Branches are frequent and have one copy: their first two reads take the
// bus's inline path.
inline void branch(Console& c, bool taken) {
    Machine& m = c.m;
    uint8_t offset = bus_fetch_inline(c, m.cpu.pc++);
    if (!taken) return;
    uint8_t sample_before = m.irq_sample;
    // The first poll's result is kept: the IRQ is taken after the branch
    // even when the line drops before the later cycles.
    if (sample_before) m.cpu.irq_latched = 1;
    bus_fetch_inline(c, m.cpu.pc);
    uint16_t target = static_cast<uint16_t>(m.cpu.pc + static_cast<int8_t>(offset));
    if ((target & 0xFF00) == (m.cpu.pc & 0xFF00)) {
        m.irq_sample = sample_before;
        if (m.cpu.nmi_pending && m.cpu.nmi_cycle == static_cast<int64_t>(m.cycle_count) - 1)
            m.cpu.nmi_cycle = static_cast<int64_t>(m.cycle_count);
    } else {
        rd(c, static_cast<uint16_t>((m.cpu.pc & 0xFF00) | (target & 0xFF)));
    }
    m.cpu.pc = target;
}

inline void jam(Console& c) {
    Machine& m = c.m;
    m.cpu.pc--;
    if (!c.diag.jammed) {
        c.diag.jammed = true;
        for (int i = 0; i < 64; i++) c.diag.jam_snapshot[i] = c.diag.pc_history[i];
        c.diag.jam_snapshot_index = c.diag.pc_history_index;
    }
    clock_tick(c);
}

inline void op_php(Console& c) {
    rd(c, c.m.cpu.pc);
    push(c, static_cast<uint8_t>(c.m.cpu.p | FLAG_B | FLAG_U));
}
inline void op_pha(Console& c) {
    rd(c, c.m.cpu.pc);
    push(c, c.m.cpu.a);
}
inline void op_pla(Console& c) {
    rd(c, c.m.cpu.pc);
    rd(c, static_cast<uint16_t>(0x100 | c.m.cpu.s));
    c.m.cpu.a = pull(c);
    set_nz(c.m, c.m.cpu.a);
}
inline void op_plp(Console& c) {
    rd(c, c.m.cpu.pc);
    rd(c, static_cast<uint16_t>(0x100 | c.m.cpu.s));
    uint8_t v = pull(c);
    delay_i(c.m);
    c.m.cpu.p = static_cast<uint8_t>((v & ~FLAG_B) | FLAG_U);
}
inline void op_rti(Console& c) {
    Machine& m = c.m;
    rd(c, m.cpu.pc);
    rd(c, static_cast<uint16_t>(0x100 | m.cpu.s));
    m.cpu.p = static_cast<uint8_t>((pull(c) & ~FLAG_B) | FLAG_U);
    uint8_t lo = pull(c);
    uint8_t hi = pull(c);
    m.cpu.pc = static_cast<uint16_t>(lo | (hi << 8));
}
inline void op_rts(Console& c) {
    Machine& m = c.m;
    rd(c, m.cpu.pc);
    rd(c, static_cast<uint16_t>(0x100 | m.cpu.s));
    uint8_t lo = pull(c);
    uint8_t hi = pull(c);
    uint16_t address = static_cast<uint16_t>(lo | (hi << 8));
    rd(c, address);
    m.cpu.pc = static_cast<uint16_t>(address + 1);
}
inline void op_jsr(Console& c) {
    Machine& m = c.m;
    uint8_t lo = fetch(c);
    rd(c, static_cast<uint16_t>(0x100 | m.cpu.s));
    push(c, static_cast<uint8_t>(m.cpu.pc >> 8));
    push(c, static_cast<uint8_t>(m.cpu.pc));
    uint8_t hi = rd(c, m.cpu.pc);
    m.cpu.pc = static_cast<uint16_t>(lo | (hi << 8));
}
inline void jmp_abs(Console& c) {
    uint8_t lo = fetch(c);
    uint8_t hi = rd(c, c.m.cpu.pc);
    c.m.cpu.pc = static_cast<uint16_t>(lo | (hi << 8));
}
inline void jmp_ind(Console& c) {
    uint8_t lo = fetch(c);
    uint8_t hi = fetch(c);
    uint16_t ptr = static_cast<uint16_t>(lo | (hi << 8));
    uint8_t tlo = rd(c, ptr);
    uint8_t thi = rd(c, static_cast<uint16_t>((ptr & 0xFF00) | ((ptr + 1) & 0xFF)));
    c.m.cpu.pc = static_cast<uint16_t>(tlo | (thi << 8));
}

// Inline in cpu_step, its one caller: the frame loop then runs without a
// call and register saves per instruction.
[[gnu::always_inline]] inline void execute(Console& c, uint8_t opcode) {
    Machine& m = c.m;
    switch (opcode) {
        case 0x00: brk(c); break;  // BRK imp
        case 0x01: read_op<IZX, op_ora>(c); break;  // ORA izx
        case 0x02: jam(c); break;  // JAM imp
        case 0x03: rmw<IZX, rmw_slo>(c); break;  // SLO izx
        case 0x04: read_op<ZP, op_nop>(c); break;  // NOP zp
        case 0x05: read_op<ZP, op_ora>(c); break;  // ORA zp
        case 0x06: rmw<ZP, rmw_asl>(c); break;  // ASL zp
        case 0x07: rmw<ZP, rmw_slo>(c); break;  // SLO zp
        case 0x08: op_php(c); break;  // PHP imp
        case 0x09: read_op<IMM, op_ora>(c); break;  // ORA imm
        case 0x0A: cpu_read(c, m.cpu.pc); m.cpu.a = alu_asl(m, m.cpu.a); break;  // ASL acc
        case 0x0B: read_op<IMM, op_anc>(c); break;  // ANC imm
        case 0x0C: read_op<ABS, op_nop>(c); break;  // NOP abs
        case 0x0D: read_op<ABS, op_ora>(c); break;  // ORA abs
        case 0x0E: rmw<ABS, rmw_asl>(c); break;  // ASL abs
        case 0x0F: rmw<ABS, rmw_slo>(c); break;  // SLO abs
        case 0x10: branch(c, !(m.cpu.p & FLAG_N)); break;  // BPL rel
        case 0x11: read_op<IZY, op_ora>(c); break;  // ORA izy
        case 0x12: jam(c); break;  // JAM imp
        case 0x13: rmw<IZY, rmw_slo>(c); break;  // SLO izy
        case 0x14: read_op<ZPX, op_nop>(c); break;  // NOP zpx
        case 0x15: read_op<ZPX, op_ora>(c); break;  // ORA zpx
        case 0x16: rmw<ZPX, rmw_asl>(c); break;  // ASL zpx
        case 0x17: rmw<ZPX, rmw_slo>(c); break;  // SLO zpx
        case 0x18: cpu_read(c, m.cpu.pc); m.cpu.p &= ~FLAG_C; break;  // CLC imp
        case 0x19: read_op<ABY, op_ora>(c); break;  // ORA aby
        case 0x1A: cpu_read(c, m.cpu.pc);  break;  // NOP imp
        case 0x1B: rmw<ABY, rmw_slo>(c); break;  // SLO aby
        case 0x1C: read_op<ABX, op_nop>(c); break;  // NOP abx
        case 0x1D: read_op<ABX, op_ora>(c); break;  // ORA abx
        case 0x1E: rmw<ABX, rmw_asl>(c); break;  // ASL abx
        case 0x1F: rmw<ABX, rmw_slo>(c); break;  // SLO abx
        case 0x20: op_jsr(c); break;  // JSR abs
        case 0x21: read_op<IZX, op_and>(c); break;  // AND izx
        case 0x22: jam(c); break;  // JAM imp
        case 0x23: rmw<IZX, rmw_rla>(c); break;  // RLA izx
        case 0x24: read_op<ZP, op_bit>(c); break;  // BIT zp
        case 0x25: read_op<ZP, op_and>(c); break;  // AND zp
        case 0x26: rmw<ZP, rmw_rol>(c); break;  // ROL zp
        case 0x27: rmw<ZP, rmw_rla>(c); break;  // RLA zp
        case 0x28: op_plp(c); break;  // PLP imp
        case 0x29: read_op<IMM, op_and>(c); break;  // AND imm
        case 0x2A: cpu_read(c, m.cpu.pc); m.cpu.a = alu_rol(m, m.cpu.a); break;  // ROL acc
        case 0x2B: read_op<IMM, op_anc>(c); break;  // ANC imm
        case 0x2C: read_op<ABS, op_bit>(c); break;  // BIT abs
        case 0x2D: read_op<ABS, op_and>(c); break;  // AND abs
        case 0x2E: rmw<ABS, rmw_rol>(c); break;  // ROL abs
        case 0x2F: rmw<ABS, rmw_rla>(c); break;  // RLA abs
        case 0x30: branch(c, (m.cpu.p & FLAG_N)); break;  // BMI rel
        case 0x31: read_op<IZY, op_and>(c); break;  // AND izy
        case 0x32: jam(c); break;  // JAM imp
        case 0x33: rmw<IZY, rmw_rla>(c); break;  // RLA izy
        case 0x34: read_op<ZPX, op_nop>(c); break;  // NOP zpx
        case 0x35: read_op<ZPX, op_and>(c); break;  // AND zpx
        case 0x36: rmw<ZPX, rmw_rol>(c); break;  // ROL zpx
        case 0x37: rmw<ZPX, rmw_rla>(c); break;  // RLA zpx
        case 0x38: cpu_read(c, m.cpu.pc); m.cpu.p |= FLAG_C; break;  // SEC imp
        case 0x39: read_op<ABY, op_and>(c); break;  // AND aby
        case 0x3A: cpu_read(c, m.cpu.pc);  break;  // NOP imp
        case 0x3B: rmw<ABY, rmw_rla>(c); break;  // RLA aby
        case 0x3C: read_op<ABX, op_nop>(c); break;  // NOP abx
        case 0x3D: read_op<ABX, op_and>(c); break;  // AND abx
        case 0x3E: rmw<ABX, rmw_rol>(c); break;  // ROL abx
        case 0x3F: rmw<ABX, rmw_rla>(c); break;  // RLA abx
        case 0x40: op_rti(c); break;  // RTI imp
        case 0x41: read_op<IZX, op_eor>(c); break;  // EOR izx
        case 0x42: jam(c); break;  // JAM imp
        case 0x43: rmw<IZX, rmw_sre>(c); break;  // SRE izx
        case 0x44: read_op<ZP, op_nop>(c); break;  // NOP zp
        case 0x45: read_op<ZP, op_eor>(c); break;  // EOR zp
        case 0x46: rmw<ZP, rmw_lsr>(c); break;  // LSR zp
        case 0x47: rmw<ZP, rmw_sre>(c); break;  // SRE zp
        case 0x48: op_pha(c); break;  // PHA imp
        case 0x49: read_op<IMM, op_eor>(c); break;  // EOR imm
        case 0x4A: cpu_read(c, m.cpu.pc); m.cpu.a = alu_lsr(m, m.cpu.a); break;  // LSR acc
        case 0x4B: read_op<IMM, op_alr>(c); break;  // ALR imm
        case 0x4C: jmp_abs(c); break;  // JMP abs
        case 0x4D: read_op<ABS, op_eor>(c); break;  // EOR abs
        case 0x4E: rmw<ABS, rmw_lsr>(c); break;  // LSR abs
        case 0x4F: rmw<ABS, rmw_sre>(c); break;  // SRE abs
        case 0x50: branch(c, !(m.cpu.p & FLAG_V)); break;  // BVC rel
        case 0x51: read_op<IZY, op_eor>(c); break;  // EOR izy
        case 0x52: jam(c); break;  // JAM imp
        case 0x53: rmw<IZY, rmw_sre>(c); break;  // SRE izy
        case 0x54: read_op<ZPX, op_nop>(c); break;  // NOP zpx
        case 0x55: read_op<ZPX, op_eor>(c); break;  // EOR zpx
        case 0x56: rmw<ZPX, rmw_lsr>(c); break;  // LSR zpx
        case 0x57: rmw<ZPX, rmw_sre>(c); break;  // SRE zpx
        case 0x58: cpu_read(c, m.cpu.pc); delay_i(m); m.cpu.p &= ~FLAG_I; break;  // CLI imp
        case 0x59: read_op<ABY, op_eor>(c); break;  // EOR aby
        case 0x5A: cpu_read(c, m.cpu.pc);  break;  // NOP imp
        case 0x5B: rmw<ABY, rmw_sre>(c); break;  // SRE aby
        case 0x5C: read_op<ABX, op_nop>(c); break;  // NOP abx
        case 0x5D: read_op<ABX, op_eor>(c); break;  // EOR abx
        case 0x5E: rmw<ABX, rmw_lsr>(c); break;  // LSR abx
        case 0x5F: rmw<ABX, rmw_sre>(c); break;  // SRE abx
        case 0x60: op_rts(c); break;  // RTS imp
        case 0x61: read_op<IZX, op_adc>(c); break;  // ADC izx
        case 0x62: jam(c); break;  // JAM imp
        case 0x63: rmw<IZX, rmw_rra>(c); break;  // RRA izx
        case 0x64: read_op<ZP, op_nop>(c); break;  // NOP zp
        case 0x65: read_op<ZP, op_adc>(c); break;  // ADC zp
        case 0x66: rmw<ZP, rmw_ror>(c); break;  // ROR zp
        case 0x67: rmw<ZP, rmw_rra>(c); break;  // RRA zp
        case 0x68: op_pla(c); break;  // PLA imp
        case 0x69: read_op<IMM, op_adc>(c); break;  // ADC imm
        case 0x6A: cpu_read(c, m.cpu.pc); m.cpu.a = alu_ror(m, m.cpu.a); break;  // ROR acc
        case 0x6B: read_op<IMM, op_arr>(c); break;  // ARR imm
        case 0x6C: jmp_ind(c); break;  // JMP ind
        case 0x6D: read_op<ABS, op_adc>(c); break;  // ADC abs
        case 0x6E: rmw<ABS, rmw_ror>(c); break;  // ROR abs
        case 0x6F: rmw<ABS, rmw_rra>(c); break;  // RRA abs
        case 0x70: branch(c, (m.cpu.p & FLAG_V)); break;  // BVS rel
        case 0x71: read_op<IZY, op_adc>(c); break;  // ADC izy
        case 0x72: jam(c); break;  // JAM imp
        case 0x73: rmw<IZY, rmw_rra>(c); break;  // RRA izy
        case 0x74: read_op<ZPX, op_nop>(c); break;  // NOP zpx
        case 0x75: read_op<ZPX, op_adc>(c); break;  // ADC zpx
        case 0x76: rmw<ZPX, rmw_ror>(c); break;  // ROR zpx
        case 0x77: rmw<ZPX, rmw_rra>(c); break;  // RRA zpx
        case 0x78: cpu_read(c, m.cpu.pc); delay_i(m); m.cpu.p |= FLAG_I; break;  // SEI imp
        case 0x79: read_op<ABY, op_adc>(c); break;  // ADC aby
        case 0x7A: cpu_read(c, m.cpu.pc);  break;  // NOP imp
        case 0x7B: rmw<ABY, rmw_rra>(c); break;  // RRA aby
        case 0x7C: read_op<ABX, op_nop>(c); break;  // NOP abx
        case 0x7D: read_op<ABX, op_adc>(c); break;  // ADC abx
        case 0x7E: rmw<ABX, rmw_ror>(c); break;  // ROR abx
        case 0x7F: rmw<ABX, rmw_rra>(c); break;  // RRA abx
        case 0x80: read_op<IMM, op_nop>(c); break;  // NOP imm
        case 0x81: wr(c, ea_write<IZX>(c), m.cpu.a); break;  // STA izx
        case 0x82: read_op<IMM, op_nop>(c); break;  // NOP imm
        case 0x83: wr(c, ea_write<IZX>(c), static_cast<uint8_t>(m.cpu.a & m.cpu.x)); break;  // SAX izx
        case 0x84: wr(c, ea_write<ZP>(c), m.cpu.y); break;  // STY zp
        case 0x85: wr(c, ea_write<ZP>(c), m.cpu.a); break;  // STA zp
        case 0x86: wr(c, ea_write<ZP>(c), m.cpu.x); break;  // STX zp
        case 0x87: wr(c, ea_write<ZP>(c), static_cast<uint8_t>(m.cpu.a & m.cpu.x)); break;  // SAX zp
        case 0x88: cpu_read(c, m.cpu.pc); set_nz(m, --m.cpu.y); break;  // DEY imp
        case 0x89: read_op<IMM, op_nop>(c); break;  // NOP imm
        case 0x8A: cpu_read(c, m.cpu.pc); m.cpu.a = m.cpu.x; set_nz(m, m.cpu.a); break;  // TXA imp
        case 0x8B: read_op<IMM, op_ane>(c); break;  // ANE imm
        case 0x8C: wr(c, ea_write<ABS>(c), m.cpu.y); break;  // STY abs
        case 0x8D: wr(c, ea_write<ABS>(c), m.cpu.a); break;  // STA abs
        case 0x8E: wr(c, ea_write<ABS>(c), m.cpu.x); break;  // STX abs
        case 0x8F: wr(c, ea_write<ABS>(c), static_cast<uint8_t>(m.cpu.a & m.cpu.x)); break;  // SAX abs
        case 0x90: branch(c, !(m.cpu.p & FLAG_C)); break;  // BCC rel
        case 0x91: wr(c, ea_write<IZY>(c), m.cpu.a); break;  // STA izy
        case 0x92: jam(c); break;  // JAM imp
        case 0x93: op_sha_izy(c); break;  // SHA izy
        case 0x94: wr(c, ea_write<ZPX>(c), m.cpu.y); break;  // STY zpx
        case 0x95: wr(c, ea_write<ZPX>(c), m.cpu.a); break;  // STA zpx
        case 0x96: wr(c, ea_write<ZPY>(c), m.cpu.x); break;  // STX zpy
        case 0x97: wr(c, ea_write<ZPY>(c), static_cast<uint8_t>(m.cpu.a & m.cpu.x)); break;  // SAX zpy
        case 0x98: cpu_read(c, m.cpu.pc); m.cpu.a = m.cpu.y; set_nz(m, m.cpu.a); break;  // TYA imp
        case 0x99: wr(c, ea_write<ABY>(c), m.cpu.a); break;  // STA aby
        case 0x9A: cpu_read(c, m.cpu.pc); m.cpu.s = m.cpu.x; break;  // TXS imp
        case 0x9B: op_tas_aby(c); break;  // TAS aby
        case 0x9C: op_shy_abx(c); break;  // SHY abx
        case 0x9D: wr(c, ea_write<ABX>(c), m.cpu.a); break;  // STA abx
        case 0x9E: op_shx_aby(c); break;  // SHX aby
        case 0x9F: op_sha_aby(c); break;  // SHA aby
        case 0xA0: read_op<IMM, op_ldy>(c); break;  // LDY imm
        case 0xA1: read_op<IZX, op_lda>(c); break;  // LDA izx
        case 0xA2: read_op<IMM, op_ldx>(c); break;  // LDX imm
        case 0xA3: read_op<IZX, op_lax>(c); break;  // LAX izx
        case 0xA4: read_op<ZP, op_ldy>(c); break;  // LDY zp
        case 0xA5: read_op<ZP, op_lda>(c); break;  // LDA zp
        case 0xA6: read_op<ZP, op_ldx>(c); break;  // LDX zp
        case 0xA7: read_op<ZP, op_lax>(c); break;  // LAX zp
        case 0xA8: cpu_read(c, m.cpu.pc); m.cpu.y = m.cpu.a; set_nz(m, m.cpu.y); break;  // TAY imp
        case 0xA9: read_op<IMM, op_lda>(c); break;  // LDA imm
        case 0xAA: cpu_read(c, m.cpu.pc); m.cpu.x = m.cpu.a; set_nz(m, m.cpu.x); break;  // TAX imp
        case 0xAB: read_op<IMM, op_lxa>(c); break;  // LXA imm
        case 0xAC: read_op<ABS, op_ldy>(c); break;  // LDY abs
        case 0xAD: read_op<ABS, op_lda>(c); break;  // LDA abs
        case 0xAE: read_op<ABS, op_ldx>(c); break;  // LDX abs
        case 0xAF: read_op<ABS, op_lax>(c); break;  // LAX abs
        case 0xB0: branch(c, (m.cpu.p & FLAG_C)); break;  // BCS rel
        case 0xB1: read_op<IZY, op_lda>(c); break;  // LDA izy
        case 0xB2: jam(c); break;  // JAM imp
        case 0xB3: read_op<IZY, op_lax>(c); break;  // LAX izy
        case 0xB4: read_op<ZPX, op_ldy>(c); break;  // LDY zpx
        case 0xB5: read_op<ZPX, op_lda>(c); break;  // LDA zpx
        case 0xB6: read_op<ZPY, op_ldx>(c); break;  // LDX zpy
        case 0xB7: read_op<ZPY, op_lax>(c); break;  // LAX zpy
        case 0xB8: cpu_read(c, m.cpu.pc); m.cpu.p &= ~FLAG_V; break;  // CLV imp
        case 0xB9: read_op<ABY, op_lda>(c); break;  // LDA aby
        case 0xBA: cpu_read(c, m.cpu.pc); m.cpu.x = m.cpu.s; set_nz(m, m.cpu.x); break;  // TSX imp
        case 0xBB: read_op<ABY, op_las>(c); break;  // LAS aby
        case 0xBC: read_op<ABX, op_ldy>(c); break;  // LDY abx
        case 0xBD: read_op<ABX, op_lda>(c); break;  // LDA abx
        case 0xBE: read_op<ABY, op_ldx>(c); break;  // LDX aby
        case 0xBF: read_op<ABY, op_lax>(c); break;  // LAX aby
        case 0xC0: read_op<IMM, op_cpy>(c); break;  // CPY imm
        case 0xC1: read_op<IZX, op_cmp>(c); break;  // CMP izx
        case 0xC2: read_op<IMM, op_nop>(c); break;  // NOP imm
        case 0xC3: rmw<IZX, rmw_dcp>(c); break;  // DCP izx
        case 0xC4: read_op<ZP, op_cpy>(c); break;  // CPY zp
        case 0xC5: read_op<ZP, op_cmp>(c); break;  // CMP zp
        case 0xC6: rmw<ZP, rmw_dec>(c); break;  // DEC zp
        case 0xC7: rmw<ZP, rmw_dcp>(c); break;  // DCP zp
        case 0xC8: cpu_read(c, m.cpu.pc); set_nz(m, ++m.cpu.y); break;  // INY imp
        case 0xC9: read_op<IMM, op_cmp>(c); break;  // CMP imm
        case 0xCA: cpu_read(c, m.cpu.pc); set_nz(m, --m.cpu.x); break;  // DEX imp
        case 0xCB: read_op<IMM, op_sbx>(c); break;  // SBX imm
        case 0xCC: read_op<ABS, op_cpy>(c); break;  // CPY abs
        case 0xCD: read_op<ABS, op_cmp>(c); break;  // CMP abs
        case 0xCE: rmw<ABS, rmw_dec>(c); break;  // DEC abs
        case 0xCF: rmw<ABS, rmw_dcp>(c); break;  // DCP abs
        case 0xD0: branch(c, !(m.cpu.p & FLAG_Z)); break;  // BNE rel
        case 0xD1: read_op<IZY, op_cmp>(c); break;  // CMP izy
        case 0xD2: jam(c); break;  // JAM imp
        case 0xD3: rmw<IZY, rmw_dcp>(c); break;  // DCP izy
        case 0xD4: read_op<ZPX, op_nop>(c); break;  // NOP zpx
        case 0xD5: read_op<ZPX, op_cmp>(c); break;  // CMP zpx
        case 0xD6: rmw<ZPX, rmw_dec>(c); break;  // DEC zpx
        case 0xD7: rmw<ZPX, rmw_dcp>(c); break;  // DCP zpx
        case 0xD8: cpu_read(c, m.cpu.pc); m.cpu.p &= ~FLAG_D; break;  // CLD imp
        case 0xD9: read_op<ABY, op_cmp>(c); break;  // CMP aby
        case 0xDA: cpu_read(c, m.cpu.pc);  break;  // NOP imp
        case 0xDB: rmw<ABY, rmw_dcp>(c); break;  // DCP aby
        case 0xDC: read_op<ABX, op_nop>(c); break;  // NOP abx
        case 0xDD: read_op<ABX, op_cmp>(c); break;  // CMP abx
        case 0xDE: rmw<ABX, rmw_dec>(c); break;  // DEC abx
        case 0xDF: rmw<ABX, rmw_dcp>(c); break;  // DCP abx
        case 0xE0: read_op<IMM, op_cpx>(c); break;  // CPX imm
        case 0xE1: read_op<IZX, op_sbc>(c); break;  // SBC izx
        case 0xE2: read_op<IMM, op_nop>(c); break;  // NOP imm
        case 0xE3: rmw<IZX, rmw_isc>(c); break;  // ISC izx
        case 0xE4: read_op<ZP, op_cpx>(c); break;  // CPX zp
        case 0xE5: read_op<ZP, op_sbc>(c); break;  // SBC zp
        case 0xE6: rmw<ZP, rmw_inc>(c); break;  // INC zp
        case 0xE7: rmw<ZP, rmw_isc>(c); break;  // ISC zp
        case 0xE8: cpu_read(c, m.cpu.pc); set_nz(m, ++m.cpu.x); break;  // INX imp
        case 0xE9: read_op<IMM, op_sbc>(c); break;  // SBC imm
        case 0xEA: cpu_read(c, m.cpu.pc);  break;  // NOP imp
        case 0xEB: read_op<IMM, op_sbc>(c); break;  // SBC imm
        case 0xEC: read_op<ABS, op_cpx>(c); break;  // CPX abs
        case 0xED: read_op<ABS, op_sbc>(c); break;  // SBC abs
        case 0xEE: rmw<ABS, rmw_inc>(c); break;  // INC abs
        case 0xEF: rmw<ABS, rmw_isc>(c); break;  // ISC abs
        case 0xF0: branch(c, (m.cpu.p & FLAG_Z)); break;  // BEQ rel
        case 0xF1: read_op<IZY, op_sbc>(c); break;  // SBC izy
        case 0xF2: jam(c); break;  // JAM imp
        case 0xF3: rmw<IZY, rmw_isc>(c); break;  // ISC izy
        case 0xF4: read_op<ZPX, op_nop>(c); break;  // NOP zpx
        case 0xF5: read_op<ZPX, op_sbc>(c); break;  // SBC zpx
        case 0xF6: rmw<ZPX, rmw_inc>(c); break;  // INC zpx
        case 0xF7: rmw<ZPX, rmw_isc>(c); break;  // ISC zpx
        case 0xF8: cpu_read(c, m.cpu.pc); m.cpu.p |= FLAG_D; break;  // SED imp
        case 0xF9: read_op<ABY, op_sbc>(c); break;  // SBC aby
        case 0xFA: cpu_read(c, m.cpu.pc);  break;  // NOP imp
        case 0xFB: rmw<ABY, rmw_isc>(c); break;  // ISC aby
        case 0xFC: read_op<ABX, op_nop>(c); break;  // NOP abx
        case 0xFD: read_op<ABX, op_sbc>(c); break;  // SBC abx
        case 0xFE: rmw<ABX, rmw_inc>(c); break;  // INC abx
        case 0xFF: rmw<ABX, rmw_isc>(c); break;  // ISC abx
    }
}

}  // namespace

static uint16_t reset_vector(Console& c) {
    return static_cast<uint16_t>(cpu_read_filtered(c, 0xFFFC) | (cpu_read_filtered(c, 0xFFFD) << 8));
}

static void clear_dma(Machine& m) {
    m.dma_halt = m.oam_dma_pending = m.dmc_dma_pending = m.dmc_dma_dummy = m.dma_port_read_done = 0;
}

void cpu_power_on(Console& c) {
    Machine& m = c.m;
    m.cpu.a = m.cpu.x = m.cpu.y = 0;
    m.cpu.s = 0xFD;
    m.cpu.p = 0x24;
    m.cpu.prev_p = m.cpu.p;
    m.cpu.delayed_i = 0;
    m.cpu.nmi_pending = 0;
    m.cpu.nmi_cycle = 0;
    m.cpu.irq_latched = 0;
    m.irq_lines = 0;
    clear_dma(m);
    m.cpu.pc = reset_vector(c);
    m.cycle_count = 7;
}

void cpu_reset(Console& c) {
    Machine& m = c.m;
    m.cpu.s = static_cast<uint8_t>(m.cpu.s - 3);
    m.cpu.p |= FLAG_I;
    m.cpu.delayed_i = 0;
    m.cpu.nmi_pending = 0;
    m.cpu.irq_latched = 0;
    clear_dma(m);
    m.cpu.pc = reset_vector(c);
    m.cycle_count = 7;
}

// One instruction, or the interrupt sequence polled before it; inline in
// the frame loop's run_cpu, out of line as cpu_step.
[[gnu::always_inline]] inline void step_instruction(Console& c) {
    Machine& m = c.m;
    CpuState& cpu = m.cpu;
    if (cpu.nmi_pending) {
        if (cpu.nmi_cycle != static_cast<int64_t>(m.cycle_count)) {
            cpu.nmi_pending = 0;
            interrupt(c, 0xFFFA);
            return;
        }
        cpu.nmi_cycle = -1;
    }
    // The interrupt polled: the I flag in force is the one from before a
    // CLI, SEI or PLP just run. Either way both one-instruction states end.
    const bool irq = (m.irq_sample && m.irq_lines) || cpu.irq_latched;
    if (irq && !((cpu.delayed_i ? cpu.prev_p : cpu.p) & FLAG_I)) {
        cpu.delayed_i = 0;
        cpu.irq_latched = 0;
        interrupt(c, 0xFFFE);
        return;
    }
    cpu.delayed_i = 0;
    cpu.irq_latched = 0;
    if (m.trace_enabled)
        std::printf("%04X A:%02X X:%02X Y:%02X P:%02X SP:%02X CYC:%" PRIu64 "\n", cpu.pc, cpu.a, cpu.x, cpu.y,
                    cpu.p, cpu.s, m.cycle_count);
    const uint8_t h = static_cast<uint8_t>((c.diag.pc_history_index + 1) & 63);
    c.diag.pc_history_index = h;
    c.diag.pc_history[h] = cpu.pc;
    // The opcode fetch, once per instruction, takes the bus's inline path.
    execute(c, bus_fetch_inline(c, cpu.pc++));
}

void cpu_step(Console& c) { step_instruction(c); }

void run_cpu(Console& c) {
    c.apu_batching = true;
    WaitLoop& w = c.wait_loop;
    // Cheat holds and loaded states change bytes between frames: a pass
    // being recorded starts again.
    w.recording = false;
    do {
        if (w.armed && c.m.cpu.pc == w.head && wait_loop_replay(c)) continue;
        const uint16_t pc_before = c.m.cpu.pc;
        step_instruction(c);
        // A short jump backward may close a wait loop.
        if (static_cast<uint16_t>(pc_before - c.m.cpu.pc - 1) < WAIT_LOOP_MAX_BYTES || w.recording)
            wait_loop_observe(c, pc_before);
    } while (!c.m.frame_done);
    c.apu_batching = false;
    apu_sync(c);
}
