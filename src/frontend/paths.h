// Where the program's files live: the program folder, the settings file,
// the saves folder and the log file. Every folder path ends with '/'.
#pragma once
#include <string>

const std::string& program_dir();
const std::string& settings_path();
void set_settings_path(const std::string& path);
const std::string& save_dir();
// Replaces the saves folder (a '/' is appended when missing) and creates it.
void set_save_dir(const std::string& folder);
// Creates a folder (mode 0755); an existing folder is not an error.
bool make_folder(const std::string& path);
