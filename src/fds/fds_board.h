// Board 20, the Disk System RAM adapter: 32 KB of RAM at $6000-$DFFF, the
// BIOS at $E000-$FFFF, the timer and disk registers at $4020-$4033 and the
// wavetable sound registers at $4040-$408A.
#pragma once

struct Console;

void board_init_fds(Console& c);
