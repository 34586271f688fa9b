// Where the program's files live: the program folder, the settings file,
// the saves folder and the log file. Every folder path ends with '/'.
#pragma once
#include <string>

#include "core/folders.h"

void set_settings_path(const std::string& path);
// Replaces the saves folder (a '/' is appended when missing), creating it
// and the folders above it. False, with the saves folder unchanged and
// `why` saying why, when it cannot be made or written to.
bool set_save_dir(const std::string& folder, std::string* why = nullptr);
