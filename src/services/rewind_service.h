// The rewind requests of the emulation thread: snapshots on request, the
// rewind page's positions and the held Rewind action.
#pragma once

struct Emulator;

// Plugs rewind and run-ahead into the emulation thread's loop.
void install_rewind_and_run_ahead(Emulator& e);
