// The fast line renderer: with Console::fast_ppu on, each eligible visible
// line is drawn in one go instead of dot by dot. What the CPU can observe
// stays on its dot: the sprite-zero hit, the sprite evaluation (overflow,
// OAMADDR, $2004), dots 0 and 257-340 (sprite fetches the MMC3 counts), the
// lines outside the picture. A register write or a $2007 read in the middle
// of such a line first brings the line to the exact state of that dot and
// lets the rest of the line run dot by dot.
#pragma once
#include <cstdint>

#include "core/console.h"
#include "ppu/ppu_internal.h"

namespace ppu {

// Whether the board lets lines be drawn in one go: none of the per-fetch
// hooks, no split and no extended attributes; the only pattern-address
// watcher allowed is the MMC3 counter's, which needs just the sprite fetches
// of dots 257-320 and the prefetch of 321-336 (both still run exactly).
bool line_renderable(const Console& c);

// Draws the current visible line into the picture from the line's dot-0
// scroll and the registers, palette and pattern banks in force now, and
// notes the dot of its sprite-zero hit.
void draw_line(Console& c);

// The dot about to run (1-256 of a visible line) in fast mode: starts the
// line at dot 1 when it can be drawn in one go and runs the fast dot.
// False: the dot runs exactly.
bool line_dot(Console& c);

// Whether the line running is a line in one go. Also checks it is a picture
// line: the fields come back with a loaded state, and nothing may draw
// outside the picture.
inline bool in_line(const PpuState& p) {
    return p.line_target == p.scanline + 1 && static_cast<unsigned>(p.scanline) < 240u;
}

// Whether the line's first background pattern fetch (dot 5) must tell the
// board's A12 watcher, the MMC3 counter: not while the fetch would leave it
// as it is.
inline bool first_fetch_noticed(const Console& c) { return c.links.ppu_address_seen && !fetch_notices_idle(c); }

// Whether dots d to d + 2 of a line in one go hold no event (the sprite-zero
// hit, the line's end at 256, the MMC3's fetch notice at dot 5), so they only
// count.
inline bool line_three_quiet(const Console& c, const PpuState& p, int d) {
    return d + 2 < 256 && static_cast<unsigned>(p.s0_hit_dot - d) >= 3u &&
           (d > 5 || d + 2 < 5 || !first_fetch_noticed(c));
}

// The same test for the first of three dots of a CPU cycle, from the event
// noted by the last fast dot: every dot since then only counted. The line's
// end, leaving the line and copying a record back (relink) set
// Console::line_quiet_end to 0, so it holds a dot only within a line in one
// go; the mask stands guard for a reset, which clears it.
inline bool line_quiet(const Console& c, const PpuState& p) {
    return p.dot < c.line_quiet_end && (p.mask & 0x18);  // background | sprites
}

// Three dots of one CPU cycle on a line in one go, the first in 1-254.
// False when the line is not such a line (the caller runs the dots).
bool line_three(Console& c);

// Called before the CPU touches the picture unit during a line in one go
// (r = register 0-7): writes and $2007 reads leave the line at this dot.
void line_register_access(Console& c, uint16_t r, bool write);

// Exact mode: draws the dots of the visible line that were counted but not
// drawn yet (see ppu_fast.cpp), up to the dot that ran last.
void owed_dots_run(Console& c);

}  // namespace ppu
