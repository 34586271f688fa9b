// The whole emulated console as one plain, copyable record. Save states,
// rewind and run-ahead copy it whole; nothing in it is a host pointer.
#pragma once
#include <cstdint>
#include <type_traits>

#include "apu/apu_state.h"
#include "cart/cart_state.h"
#include "fds/fds_state.h"
#include "input/port_state.h"
#include "ppu/ppu_state.h"

struct CpuState {
    uint8_t a, x, y, s, p;
    uint8_t prev_p;          // P before the last CLI, SEI or PLP
    uint8_t delayed_i;       // next IRQ poll uses prev_p
    uint8_t nmi_pending;
    uint16_t pc;
    uint8_t irq_latched;     // a taken branch's first poll saw the IRQ line
    uint8_t reserved[5];
    int64_t nmi_cycle;       // cycle the NMI edge counts as latched in
};

enum CpuFlag : uint8_t {
    FLAG_C = 0x01, FLAG_Z = 0x02, FLAG_I = 0x04, FLAG_D = 0x08,
    FLAG_B = 0x10, FLAG_U = 0x20, FLAG_V = 0x40, FLAG_N = 0x80,
};

enum IrqSource : uint8_t { IRQ_FRAME = 0x01, IRQ_DMC = 0x02, IRQ_CART = 0x04 };

struct Machine {
    CpuState cpu;
    uint8_t nz_table[256];
    uint8_t ram[2048];

    uint64_t cycle_count;
    uint8_t open_bus;        // external data bus: what unmapped reads see
    uint8_t irq_lines;
    uint8_t irq_sample;
    uint8_t dot_phase;
    uint8_t pal_dot_counter;
    uint8_t dma_halt;
    uint8_t oam_dma_pending;
    uint8_t oam_dma_page;
    uint8_t dmc_dma_pending;
    uint8_t dmc_dma_dummy;
    uint8_t dma_port_read_done;
    uint8_t frame_done;
    uint8_t trace_enabled;
    uint8_t cpu_bus;         // the CPU chip's internal data bus ($4015 reads drive only this one)
    uint8_t reserved0[2];

    PpuState ppu;
    ApuState apu;
    PortState ports;
    CartState cart;
    FdsState fds;
};

static_assert(std::is_trivially_copyable_v<Machine>, "Machine must stay plain data");
