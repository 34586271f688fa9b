// The command line's start-up choices handed to the emulator, after the
// settings file was read and the overrides applied. No window needed.
#pragma once

struct CommandLine;
struct Emulator;

// Region, RAM fill, run-ahead, game speed, warp, frame skip, accessory and
// the rewind buffer (unless --no-rewind), from the settings in force.
void apply_start_choices(const CommandLine& cl, Emulator& e);
// Once the game of the command line was tried: --state-slot presets the
// save-state slot and --state asks for a load of its slot; both only when a
// game was started.
void apply_after_start(const CommandLine& cl, Emulator& e, bool loaded);
