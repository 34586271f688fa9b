// Sound unit interface used by the bus and the frame loop.
#pragma once
#include <cstdint>

struct Console;
struct ApuState;

void apu_power_on(Console& c);
void apu_reset(Console& c);
// One CPU cycle, from clock_tick (after the picture unit's dots).
void apu_step(Console& c);
void apu_write(Console& c, uint16_t address, uint8_t value);
uint8_t apu_read_status(Console& c);
// $4015 without side effects (reports, cheat search).
uint8_t apu_peek_status(Console& c);
// The DMA service hands over the fetched sample byte.
void dmc_deliver(Console& c, uint8_t byte);

// Brings the timers skipped on the quiet path up to date (the record then
// shows every counter as per-cycle stepping would). Emulation does this by
// itself; reports and tests call it before looking at the timers.
void apu_catch_up(Console& c);

// Channel levels as the mixer sums them: pulse 1 + pulse 2 (0-30) and
// 3 x triangle + 2 x noise + DMC (0-202).
void apu_levels(const ApuState& a, int& pulse_sum, int& tnd_sum);
