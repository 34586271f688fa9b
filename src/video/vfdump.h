// The filter dump hook of headless test runs: VELTO_VFDUMP (output PPM),
// VELTO_VFFILTER (filter id), VELTO_VFBENCH (runs) and VELTO_VFSET (the
// eleven picture settings).
#pragma once
#include <cstdint>

// Puts VELTO_VFSET's settings in force when it holds eleven numbers
// (out-of-range values take their defaults).
void apply_vfset_environment();

// With VELTO_VFDUMP set: filters `cells` and writes the output. Returns
// false when the file could not be written completely (an error line is
// printed); true when the hook is off or the dump was written.
bool video_dump_hook(const uint16_t* cells);
