// The entries the machine's modules (loader, disk drive, states, cheats...)
// make in the program's log. Only declared here: the log file itself belongs
// to the program (frontend/log.cpp writes, empties and names it), so the
// machine's code reaches it through these three calls and nothing else.
#pragma once

// Empties the log and writes the INFO "load: game started" line.
void log_game_started(const char* game_path);
void log_warn(const char* module, const char* message, const char* detail);
void log_error(const char* module, const char* message, const char* detail);
