// Entry points of the VRC2 / VRC4 core for boards that carry the chip beside others.
#pragma once
#include <cstddef>

struct Console;

// Upper bound of the chip's register record in the board area.
constexpr size_t kVrc24RegsSize = 64;

// Puts the chip back in charge of $8000-$FFFF and its IRQ counter with the
// registers it has, and maps its banks again.
void vrc2_vrc4_resume(Console& c);
