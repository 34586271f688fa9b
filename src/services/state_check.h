// The check of a machine record that comes from outside (a state file):
// every field used as an index or offset must lie in range, so a crafted
// file can never make the emulator read or write outside its memory.
#pragma once

struct Console;
struct Machine;

// True when every window, hook identifier and counter of `m` is in range for
// the game loaded in `c`.
bool machine_block_valid(const Console& c, const Machine& m);
