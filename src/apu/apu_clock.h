// The sound unit's per-cycle entry, inline for the bus's clock tick: a quiet
// cycle (see apu.cpp) only counts the frame cycle, flips the parity and mixes
// the cached level, which changes only where an audible timer expires
// (Console::apu_steady_left); every other cycle takes the full step.
//
// In the frame loop the quiet cycles are not even run one by one: they are
// owed and run in one go on the next cycle that needs the unit (a full step)
// or when something outside looks at or changes the unit (apu_sync), and at
// the end of the frame; the output samples they complete are made then.
// Nothing outside sees the difference.
#pragma once
#include "apu/mixer.h"

void apu_full_step(Console& c);
// A quiet cycle on which an audible timer expires: the timers brought up to
// date and the level read again.
void apu_level_turn(Console& c);
// Runs the owed quiet cycles and ends the batch.
void apu_run_owed(Console& c);
// Quiet cycles after this one that may be owed: none with a board sound
// hook (it runs every cycle) or while an output to the controller port is
// on its way (the port reads the cycle's half).
uint32_t apu_next_batch(const Console& c);

inline void apu_clock(Console& c) {
    ApuState& a = c.m.apu;
    if (a.quiet_left && !c.exact_apu_only) {
        a.quiet_left--;
        a.lag++;
        a.frame_cycle++;
        a.apu_parity ^= 1;
        if (c.apu_steady_left)
            c.apu_steady_left--;
        else
            apu_level_turn(c);
        mix_cycle(c);
        return;
    }
    apu_full_step(c);
}

// A cycle that ends a batch or is not batched, from the bus's clock tick
// (bus_cycle.h counts down the batch's own cycles). Out of line so the
// bus's read and write paths stay small.
void apu_tick_stepped(Console& c);

// The record up to date before it is read or changed from outside the
// sound unit; the next cycle is stepped again.
inline void apu_sync(Console& c) {
    if (c.apu_batch) apu_run_owed(c);
}

// The parity apu_sync would leave (0: the next cycle is a get cycle),
// without paying the owed cycles: the DMA engine asks it on each of its
// cycles and needs nothing else of the unit.
inline uint8_t apu_parity_now(const Console& c) {
    const uint32_t owed = c.apu_batch - c.apu_batch_left - c.apu_batch_held;
    return static_cast<uint8_t>(c.m.apu.apu_parity ^ (owed & 1));
}
