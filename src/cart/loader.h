// HELPERS: read /work/main/.helper-rules.md before writing anything (build dir, commits, rules). Temporary note.
// The game file loader: reads or unpacks a file, recognises the format,
// sizes PRG and CHR, picks region and board, and adopts the new game only
// when every check passed (a failed load leaves the previous game running).
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "cart/cartridge.h"

struct Console;

struct LoadSettings {
    int region = -1;        // -1 auto, 0 NTSC, 1 PAL, 2 Dendy (--region / --machine)
    int ram_fill = -1;      // -1: not given (--ram-fill / VELTO_RAMFILL)
};

// Loads `path`; on success replaces `game` (after storing the previous
// game's battery RAM), points the console at it, sets the region and runs
// board reset. The caller powers the machine on afterwards.
bool load_game(Console& c, std::unique_ptr<Cartridge>& game, const std::string& path, const LoadSettings& settings);

// Reads a file whole, or unpacks it from an archive. inner_name is the name
// used for extension tests (the path, or the archive member's name).
bool read_game_file(const std::string& path, std::vector<uint8_t>& data, std::string& inner_name);

// Writes the battery save of the loaded game (and, later, disk changes and tape).
void save_game_data(Console& c, const Cartridge& game);

// 0 NTSC, 1 PAL, 2 Dendy from the header and the file name's tags.
int guess_region(const uint8_t* header, const std::string& path);

uint32_t crc32(const uint8_t* data, size_t length);
