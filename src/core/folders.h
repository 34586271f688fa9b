// The program's folders as the machine's modules need them (battery saves,
// states, cheats, the Disk System BIOS). Only declared here: the program
// decides and creates them at start-up (frontend/paths.cpp). Every folder
// path ends with '/'.
#pragma once
#include <string>

const std::string& program_dir();
const std::string& settings_path();
const std::string& save_dir();
// Creates a folder (mode 0755); an existing folder is not an error.
bool make_folder(const std::string& path);
