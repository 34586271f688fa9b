// Run-ahead: each shown frame is emulated N frames ahead of the real
// timeline and thrown away, hiding the game's own input delay.
#pragma once

struct Emulator;

// One displayed frame: a plain frame when run-ahead does not apply, else
// the real frame (with its sound, not shown) plus N hidden frames, the last
// of which is shown, after which the machine returns to the real frame's end.
void run_frame_with_run_ahead(Emulator& e);
