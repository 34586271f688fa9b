// The log file: a short record of what went wrong with the current game,
// emptied every time a game starts. Thread-safe.
#pragma once
#include <string>

#include "core/log_entries.h"

// Replaces the log path (--log FILE); paths of 4096 bytes or more are refused.
bool log_set_path(const std::string& path);
const std::string& log_path();
// No log for this run: lines are dropped and the file is left as it is.
void log_set_off();
// The pending error notice ("module: message"); true and cleared when one is pending.
bool log_take_error_notice(std::string& text);
