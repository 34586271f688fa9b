// The command line: one table of options, read once at start-up before the
// settings file. Information and test modes end the program from here.
#pragma once
#include <cstddef>

#include "frontend/options.h"

extern const char kUsageText[];
extern const char kVersionLine[];

// One row of the option table. A handler returns -1 to go on, or an exit
// status that ends the program at once.
struct OptionSpec {
    const char* name;        // "--long-name"
    const char* short_name;  // "-x" or nullptr
    int arguments;           // 0, 1 or 2
    int (*handler)(CommandLine& cl, const OptionSpec& row, char** args);
};

const OptionSpec* option_table(size_t* count);

// Reads the arguments into `cl` (steps up to and including the handlers).
// Returns -1 to go on, or the exit status of an error or of an option that
// ends the program (--help, --version, --list-mappers, --make-blank-disk).
int parse_arguments(int argc, char** argv, CommandLine& cl);
// After parsing: runs --test, --nestest, --cheat-scan or --info (in that order
// of priority) and returns its exit status, or -1 when none was asked for.
int run_command_line_modes(CommandLine& cl);
// Both of the above, as the program's start-up calls it; in between, --log,
// --config and --save-dir are put in force.
int parse_command_line(int argc, char** argv, CommandLine& cl);

// The picture choices of the command line for this run: a --preset's
// settings, then each picture option over them.
void apply_picture_options(const CommandLine& cl);

// After the settings file has been read: puts the one-run choices in force
// over the saved values and resolves --dir to a full path.
void apply_command_line_overrides(CommandLine& cl);

// Number readers used by the option handlers (exposed for tests).
// Strict: whole C integer with automatic base, nothing after it.
bool parse_strict_number(const char* text, long& value);
// Lenient: leading decimal digits, as atoi.
long parse_lenient_number(const char* text);
