// The 2A03 processor core: a 6502 without decimal mode, one bus access per cycle.
#pragma once
#include <cstdint>

struct Console;

void cpu_power_on(Console& c);
void cpu_reset(Console& c);
// Runs instructions until the picture unit raises frame_done, then returns at
// the next instruction boundary.
void run_cpu(Console& c);
// Runs exactly one instruction boundary (interrupt polls, then one
// instruction or one interrupt sequence). Used by tests and tracing tools.
void cpu_step(Console& c);
