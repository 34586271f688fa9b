// Quiet cycles of the picture unit run in one go. When ppu_run_cycle finds
// that the next CPU cycles can only count dots (owed dots of a visible line,
// the counted stretch of a line drawn in one go, the idle dots of a line
// after the picture), it counts them all at once and leaves their number in
// Console::ppu_batch_left; the bus's hot path then takes only each cycle's
// interrupt sample (bus_cycle.h) until the counter runs out.
//
// Until then ppu_dot_count and dot stand ahead of the cycles that ran.
// Everything that can see or change the picture unit first calls
// ppu_settle, which takes back the cycles not yet come and ends the batch:
// the register file, peeks, ppu_sync (sprite DMA, writes at $4016 and up),
// the extra PAL dot, every read and write the bus does not take on its
// inline path (board and port hooks, the bus observer), and the end of the
// frame. Batches start only inside the frame loop, with no per-cycle extras
// and no bus observer, and never reach past an event dot, so nothing else
// in a cycle looks at the skipped counters.
#pragma once
#include <cstdint>

#include "core/console.h"

inline void ppu_settle(Console& c) {
    if (const uint32_t left = c.ppu_batch_left) {
        c.ppu_batch_left = 0;
        c.m.ppu.ppu_dot_count -= 3ull * left;
        c.m.ppu.dot -= static_cast<int>(3 * left);
    }
}
