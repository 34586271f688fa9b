// The game file loader: reads or unpacks a file, recognises the format,
// sizes PRG and CHR, picks region and board, and adopts the new game only
// when every check passed (a failed load leaves the previous game running).
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "cart/cartridge.h"

struct Console;

struct LoadSettings {
    int region = -1;        // -1 auto, 0 NTSC, 1 PAL, 2 Dendy (--region / --machine)
    int ram_fill = -1;      // -1: not given (--ram-fill / VELTO_RAMFILL), which means 0
};

// Loads `path`; on success replaces `game` (after storing the previous
// game's battery RAM), points the console at it, sets the region and runs
// board reset. The caller powers the machine on afterwards.
bool load_game(Console& c, std::unique_ptr<Cartridge>& game, const std::string& path, const LoadSettings& settings);

// Reads a file whole, or unpacks it from an archive. inner_name is the name
// used for extension tests (the path, or the archive member's name).
// Fails (with the "cannot unpack" line for a broken archive) when nothing
// usable came out; files over 64 MB are refused like archive members.
bool read_game_file(const std::string& path, std::vector<uint8_t>& data, std::string& inner_name);
enum class ReadProblem { none, missing, unreadable, too_large, unpack_failed };
// read_game_file that says what went wrong: there is no such file, it
// cannot be opened or read (`why` holds the reason; not a regular file), it is over the size cap, or an archive
// gave nothing usable (the unpacker has printed its line).
ReadProblem read_game_file_checked(const std::string& path, std::vector<uint8_t>& data, std::string& inner_name,
                                   std::string* why);
// The unpacking half of read_game_file, for data already in memory: an
// archive is replaced by its member, anything else is left as it is.
bool unpack_game_data(std::vector<uint8_t>& data, const std::string& path, std::string& inner_name);

// Writes the battery save of the loaded game (and, later, disk changes and
// tape): PRG RAM from the console's record goes to game.save_path through a
// temporary file. Does nothing when no game was loaded.
void save_game_data(Console& c, Cartridge& game);
// The battery RAM alone, for the periodic save while the game runs: quiet on
// success unless `announce`; a failure is printed and logged (once until a
// write succeeds again). False when nothing was written.
bool save_battery_ram(Console& c, Cartridge& game, bool announce);

// The battery-backed bytes of the console's PRG RAM for `game`: where they
// start and (in `size`) how many.
uint8_t* battery_ram(Console& c, const Cartridge& game, size_t& size);

// 0 NTSC, 1 PAL, 2 Dendy from the header and the file name's tags.
int guess_region(const uint8_t* header, const std::string& path);

uint32_t crc32(const uint8_t* data, size_t length);
