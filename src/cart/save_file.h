// User data files: the battery save path rule, reading files that may be
// anything (a FIFO, a folder, a file that fails half-way) without blocking
// and without mistaking "unreadable" for "missing", and writing user data
// through a temporary file that replaces the old one only when everything
// reached the disk.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Longest save path; the folder is cut so that name and ".sav" still fit.
constexpr size_t kMaxSavePath = 4095;
// A battery save is at most this long; a larger file of the same name is
// something else (a Disk System changes file) and is left alone.
constexpr int64_t kMaxBatterySave = 32 * 1024;

// folder + last component of game_path without its extension + ".sav".
// Only '/' separates folders.
std::string build_save_path(const std::string& folder, const std::string& game_path);

// What reading a whole file found. `missing` is only "no such file": a file
// that is there but cannot be read is `unreadable`, never missing.
enum class FileRead { ok, missing, unreadable, too_large };
// Reads a regular file whole, opened without blocking (a FIFO or a device
// is refused, not waited on). Over `limit` bytes: too_large, nothing read.
// `why` (when given) says what went wrong, for messages.
FileRead read_regular_file(const std::string& path, std::vector<uint8_t>& out, int64_t limit,
                           std::string* why = nullptr);
// The first `count` bytes of a regular file (fewer when it is shorter).
FileRead read_file_head(const std::string& path, std::vector<uint8_t>& out, size_t count, std::string* why = nullptr);

enum class SaveRead { missing, loaded, too_large, unreadable };
// Reads up to `max` bytes of `path` into dest (a short file fills only its
// length). dest is written only when the whole file was read; a file over
// kMaxBatterySave is not read.
SaveRead read_battery_save(const std::string& path, uint8_t* dest, size_t max, std::string* why = nullptr);
// Size of the file at path, or -1 when there is none.
int64_t file_size_of(const std::string& path);

// Writes data to a temporary file beside the target (target + ".tmp"),
// flushes it to the disk, optionally reads it back, and renames it over the
// target. A symbolic link is written through to the file it names; a target
// that is not a regular file (a folder, a FIFO) is never replaced. False,
// with the target untouched and `error` saying why, when any step failed.
bool write_file_replacing(const std::string& path, const void* data, size_t size, std::string* error = nullptr,
                          bool read_back = false);
