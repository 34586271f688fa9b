// Picture unit interface used by the bus and the frame loop.
#pragma once
#include <cstdint>

struct Console;

// Power-on: the whole PpuState is zeroed, then the power-on values are set.
void ppu_power_on(Console& c);
// Reset button: ctrl, mask, w, fine_x, read_buffer and t cleared; the rest kept.
void ppu_reset(Console& c);
// Register access for r = address & 7.
uint8_t ppu_read_register(Console& c, uint16_t r);
void ppu_write_register(Console& c, uint16_t r, uint8_t value);
// The register read without side effects (reports, cheat search).
uint8_t ppu_peek_register(Console& c, uint16_t r);
// The three dots of one CPU cycle; takes irq_sample after the first dot and
// leaves dot_phase at 2. Runs the fast paths unless c.exact_ppu_only is set.
void ppu_run_cycle(Console& c);
// One extra dot (PAL: the sixteenth dot of every five cycles).
void ppu_dot(Console& c);
// Brings up to date the work the fast paths run late (the sprite
// evaluation); call before changing picture-unit state from outside the
// register file, as the OAM DMA does.
void ppu_sync(Console& c);
