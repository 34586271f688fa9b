// Per-game save files: the path rule, reading battery RAM back, and writing
// user data through a temporary file that replaces the old one only when
// everything was written.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

// Longest save path; the folder is cut so that name and ".sav" still fit.
constexpr size_t kMaxSavePath = 4095;
// A battery save is at most this long; a larger file of the same name is
// something else (a Disk System changes file) and is left alone.
constexpr int64_t kMaxBatterySave = 32 * 1024;

// folder + last component of game_path without its extension + ".sav".
// Only '/' separates folders.
std::string build_save_path(const std::string& folder, const std::string& game_path);

enum class SaveRead { missing, loaded, too_large };
// Reads up to `max` bytes of `path` into dest (a short file fills only its
// length). A file over kMaxBatterySave is not read.
SaveRead read_battery_save(const std::string& path, uint8_t* dest, size_t max);
// Size of the file at path, or -1 when there is none.
int64_t file_size_of(const std::string& path);

// Writes data to path + ".tmp" beside the target, then renames it over the
// target. False (and the target untouched) when any step failed.
bool write_file_replacing(const std::string& path, const uint8_t* data, size_t size);
