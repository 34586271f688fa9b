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
// The rest of a cycle with Console::cycle_extras set.
void bus_cycle_with_extras(Console& c);
void bus_dma_service(Console& c, uint16_t address);
// Registers, the cartridge's low range and filtered or patched ROM.
uint8_t bus_read_other(Console& c, uint16_t address);

// One CPU cycle of the rest of the machine.
[[gnu::always_inline]] inline void bus_tick(Console& c) {
    Machine& m = c.m;
    m.cycle_count++;
    ppu_run_cycle(c);
    if (__builtin_expect(c.cycle_extras, 0)) {
        bus_cycle_with_extras(c);
        return;
    }
    apu_tick(c);
    if (__builtin_expect(m.ports.cpu_out_pending, 0)) bus_port_cycle(c);
}

// cpu_read (bus.h), inline.
[[gnu::always_inline]] inline uint8_t bus_read_inline(Console& c, uint16_t address) {
    if (__builtin_expect(c.m.dma_halt, 0)) bus_dma_service(c, address);
    bus_tick(c);
    uint8_t v;
    const uint8_t* rom;
    if (address < 0x2000)
        v = c.m.ram[address & 0x7FF];
    else if (address >= 0x8000 && (rom = c.links.plain_prg[(address >> 13) & 3]))
        v = rom[address & 0x1FFF];
    else
        return bus_read_other(c, address);
    c.m.cpu_bus = c.m.open_bus = v;
    if (c.bus_observer) c.bus_observer(c, address, v, false);
    return v;
}
