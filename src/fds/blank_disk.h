// A blank, formatted two-sided disk image (.fds with its header): each side
// holds the disk-information block and an empty file-count block.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

constexpr size_t kBlankDiskSize = 16 + 2 * 65500;  // 131,016 bytes

// The image's bytes.
std::vector<uint8_t> blank_disk_image();
// Writes it to `path` (through a temporary file). An existing file is never
// replaced: false, with `why` saying so. False also when any write failed.
bool write_blank_disk(const std::string& path, std::string* why = nullptr);
// The menu's action: the first free "Blank disk N.fds" (N 1-999) in the
// saves folder; the name written, or empty on failure.
std::string write_blank_disk_in_saves();
