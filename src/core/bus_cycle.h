// The hot path of a CPU cycle: the clock tick and a read of work RAM or
// plain ROM. Inline for the bus's own read and write paths and for the
// CPU's opcode fetch; everything rare goes to bus.cpp out of line, so the
// callers keep few registers live around the picture unit's call.
#pragma once
#include <cstdint>

#include "apu/apu_clock.h"
#include "core/console.h"
#include "ppu/ppu.h"

// Out of line in bus.cpp.
void bus_pal_extra_dot(Console& c);
void bus_port_cycle(Console& c);
// The rest of a cycle that is not a quiet sound cycle of a batch: the sound
// unit's step, an output to the controller port, Console::cycle_extras.
void bus_cycle_slow(Console& c);
void bus_dma_service(Console& c, uint16_t address);
// Registers, the cartridge's low range and filtered or patched ROM.
uint8_t bus_read_other(Console& c, uint16_t address);

// One CPU cycle of the rest of the machine. Most cycles are quiet sound
// cycles owed to a batch (apu_clock.h) with nothing else to do: one counter
// tells them apart. Many are also quiet picture-unit cycles already counted
// (ppu/ppu_batch.h), which only take the interrupt sample after the first dot.
[[gnu::always_inline]] inline void bus_tick(Console& c) {
    c.m.cycle_count++;
    if (c.ppu_batch_left) {
        c.ppu_batch_left--;
        c.m.irq_sample = c.m.irq_lines;
    } else {
        ppu_run_cycle(c);
    }
    if (__builtin_expect(c.apu_batch_left != 0, 1)) {
        c.apu_batch_left--;
        return;
    }
    bus_cycle_slow(c);
}

// The number of CPU cycles from now that are quiet for both units: each
// would only count itself down in both batches and take the interrupt
// sample (bus_tick's first branches). Nothing in such a cycle can change the
// IRQ lines, an NMI, the DMA's halt or the frame's end: the picture unit's
// batch never reaches an event dot, the sound unit's never a full step, and
// neither runs with per-cycle extras or the bus observer.
[[gnu::always_inline]] inline uint32_t bus_quiet_ahead(const Console& c) {
    return c.ppu_batch_left < c.apu_batch_left ? c.ppu_batch_left : c.apu_batch_left;
}

// n (1 to bus_quiet_ahead) such cycles at once, as n bus_ticks leave them.
[[gnu::always_inline]] inline void bus_quiet_cycles(Console& c, uint32_t n) {
    c.m.cycle_count += n;
    c.ppu_batch_left -= n;
    c.apu_batch_left -= n;
    c.m.irq_sample = c.m.irq_lines;
}

// Where the bus's inline path finds the byte at `address`: work RAM or
// plain ROM (plain_prg is null while a bus observer watches, so only work RAM
// asks), or nullptr for everything bus_read_other takes. kRomFirst: ROM is
// tested first, for reads at the program counter.
template <bool kRomFirst = false>
[[gnu::always_inline]] inline const uint8_t* bus_plain_source(const Console& c, uint16_t address) {
    const uint8_t* rom = address >= 0x8000 ? c.links.plain_prg[(address >> 13) & 3] : nullptr;
    if (kRomFirst && rom) return rom + (address & 0x1FFF);
    if (address < 0x2000 && !c.bus_observer) return c.m.ram + (address & 0x7FF);
    return rom ? rom + (address & 0x1FFF) : nullptr;
}

template <bool kRomFirst>
[[gnu::always_inline]] inline uint8_t bus_read_plain(Console& c, uint16_t address) {
    if (__builtin_expect(c.m.dma_halt, 0)) bus_dma_service(c, address);
    bus_tick(c);
    const uint8_t* source = bus_plain_source<kRomFirst>(c, address);
    if (!source) return bus_read_other(c, address);
    const uint8_t v = *source;
    c.m.cpu_bus = c.m.open_bus = v;
    return v;
}

// cpu_read (bus.h), inline.
[[gnu::always_inline]] inline uint8_t bus_read_inline(Console& c, uint16_t address) {
    return bus_read_plain<false>(c, address);
}

// The same for a read at the program counter.
[[gnu::always_inline]] inline uint8_t bus_fetch_inline(Console& c, uint16_t address) {
    return bus_read_plain<true>(c, address);
}
