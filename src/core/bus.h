// The CPU address bus: one call is one CPU cycle. Every access first runs
// the clock tick (picture unit, sound unit, board), then the access itself.
#pragma once
#include <cstdint>

struct Console;

uint8_t cpu_read(Console& c, uint16_t address);
void cpu_write(Console& c, uint16_t address, uint8_t value);
// The read map without a clock tick, without touching open bus and without
// side effects on registers and without the board's read filter: for
// reports, the jam trace and the cheat search.
uint8_t cpu_peek(Console& c, uint16_t address);
// Cartridge space as the bus delivers it (through the board's read filter,
// which may remap or replace bytes), the rest as cpu_peek: for the reset
// vector and the DMA engines, whose reads the board sees like the CPU's.
uint8_t cpu_read_filtered(Console& c, uint16_t address);
// One CPU cycle of machine time without a bus access.
void clock_tick(Console& c);
void raise_nmi(Console& c);

// Power-on and the reset button, in the console's order.
void power_on(Console& c);
void soft_reset(Console& c);
