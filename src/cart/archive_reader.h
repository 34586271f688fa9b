// Unpacking a game from an archive held in memory. The member is chosen by
// its extension; its name is used only for extension tests and messages.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Largest member (and largest plain file) the loader accepts.
constexpr int64_t kMaxGameFileSize = 64 * 1024 * 1024;
// Bytes of other members unpacked while looking for the game: beyond this
// the archive is refused (a small archive can unpack to gigabytes).
constexpr int64_t kMaxSkippedBytes = 64 * 1024 * 1024;
// Longest member name kept.
constexpr size_t kMaxMemberName = 1023;

// Name ends in ".nes", ".fds" or ".raw", letters compared without case.
bool has_game_extension(const char* name, size_t length);
// A copy without control characters, safe to print or log.
std::string printable_name(const std::string& name);

// Which archive kind the first bytes announce (the ZIP signature excluded).
bool looks_like_other_archive(const uint8_t* data, int64_t size);

enum class UnpackError { none, broken, too_large, no_game_found };

// 7z, RAR, gzip (a bare .gz is read as one member) and tar through
// libarchive. On success `out` holds the member's bytes and `member_name`
// its name; for a bare .gz the name is the path's last component without
// ".gz".
UnpackError archive_unpack(const uint8_t* data, int64_t size, const std::string& path, std::vector<uint8_t>& out,
                           std::string& member_name);
bool archive_extract(const uint8_t* data, int64_t size, const std::string& path, std::vector<uint8_t>& out,
                     std::string& member_name);
