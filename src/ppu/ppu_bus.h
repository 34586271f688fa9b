// The picture unit's memory bus while rendering: every access is an
// address-latch dot (the low eight address bits go into the external latch,
// as the same pins then carry data) followed by a read dot. The rendering
// fetches keep this bus busy on every dot of a rendered line, so a $2007
// read or a $2006 write that lands among them shares it with a fetch.
#pragma once
#include <cstdint>

#include "core/console.h"

namespace ppu {

// Dots from the end of a $2007 read (the next dot to run then) to the dot
// whose bus read fills the read buffer: the read's own address latch comes
// two dots after the CPU's read, the memory read two dots after that.
constexpr int kReadFillDots = 4;

// Dots from the end of the second $2006 write to the first dot whose bus
// read uses the new v.
constexpr int kAddressWriteDots = 3;

// Whether the rendering fetches own the bus now: a visible or the pre-render
// line with rendering on.
bool bus_rendering(const Console& c, const PpuState& p);

// A $2007 read while rendering (after the buffer has been filled the plain
// way from v): the fill is redone kReadFillDots later from whatever the
// bus reads in that dot.
void bus_schedule_read(Console& c);

// The second $2006 write while rendering, after v took its new value: a
// nametable or attribute fetch whose address was latched in the dot that
// just ran reads from the new v's high bits and the latched low byte.
void bus_address_written(Console& c, uint16_t old_v);

// v moves after a $2007 access (ppu_registers.cpp).
void increment_after_2007(Console& c);

// Ends a $2007 read whose fill is still due: v steps, the buffer keeps its
// plain fill. Nothing when the due event is not a read.
void bus_finish_read(Console& c);

// Called by the plain dot sequence for dot d while bus_fill_dot is set,
// before (after = false) and after (after = true) the dot's rendering work.
void bus_dot(Console& c, PpuState& p, int d, bool after);

}  // namespace ppu
