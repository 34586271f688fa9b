// The windowed program after the command line: window, audio, the game,
// the emulation thread, the main loop and the shut-down.
#pragma once

struct CommandLine;
struct Emulator;

int run_windowed(CommandLine& cl, Emulator& e);
