// The loaded game: the image as read and its PRG / CHR views. PRG RAM and
// CHR RAM live in the machine record (CartState) so states and rewind keep them.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "fds/disk_set.h"

struct Console;
enum class SaveBlock : uint8_t { none, too_large, unreadable };
using BoardInitFn = void (*)(Console&);

struct Cartridge {
    std::vector<uint8_t> image;   // whole file after unpacking / conversion
    uint64_t image_size = 0;      // bytes in image
    uint32_t prg_offset = 0;      // first PRG byte inside image (16, or 528 with a trainer)
    uint32_t prg_size = 0;        // at least 8 KB
    uint32_t chr_offset = 0;      // CHR ROM inside image (unused when chr_is_ram)
    uint32_t chr_size = 0;        // CHR ROM bytes, or the CHR RAM size in use
    bool chr_is_ram = false;
    uint32_t prg_ram_size = 8192;  // PRG RAM on the board (work + battery), 8 KB to 32 KB
    uint32_t save_ram_size = 0;    // bytes of PRG RAM kept in the battery save
    uint32_t save_ram_offset = 0;  // where they start in PRG RAM (after the work RAM on SOROM)
    uint16_t mapper = 0;
    uint8_t submapper = 0;
    uint8_t header_mirroring = 0;  // 0 horizontal, 1 vertical, 4 four-screen
    bool has_battery = false;
    bool is_nes2 = false;
    bool is_disk = false;
    bool has_header = false;      // image starts with an iNES header
    bool has_trainer = false;     // 512 bytes between header and PRG
    uint8_t header[16] = {};
    uint32_t game_crc = 0;
    BoardInitFn board_init = nullptr;
    std::string game_path;        // the path the user gave (at most 4,095 characters)
    std::string inner_name;       // the name used for extension tests (archive member or path)
    std::string save_path;        // the battery save
    // Why the battery save must not be written this session: the file there
    // is something else (over 32 KB) or could not be read at the start.
    SaveBlock save_blocked = SaveBlock::none;
    bool save_failure_shown = false;  // a failed write was already reported this session
    bool loaded = false;
    DiskSet disk;                 // the drive's view of the sides (disk games)
};
