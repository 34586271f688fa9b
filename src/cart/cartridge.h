// The loaded game: the image as read and its PRG / CHR views. PRG RAM and
// CHR RAM live in the machine record (CartState) so states and rewind keep them.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct Console;
using BoardInitFn = void (*)(Console&);

struct Cartridge {
    std::vector<uint8_t> image;   // whole file after unpacking / conversion
    uint64_t image_size = 0;
    uint32_t prg_offset = 0;      // first PRG byte inside image
    uint32_t prg_size = 0;
    uint32_t chr_offset = 0;      // CHR ROM inside image (unused when chr_is_ram)
    uint32_t chr_size = 0;        // CHR ROM bytes, or the CHR RAM size in use
    bool chr_is_ram = false;
    uint32_t prg_ram_size = 8192;  // PRG RAM present on the board (work + battery)
    uint32_t save_ram_size = 0;    // bytes of PRG RAM kept in the battery save
    uint16_t mapper = 0;
    uint8_t submapper = 0;
    uint8_t header_mirroring = 0;
    bool has_battery = false;
    bool is_nes2 = false;
    bool is_disk = false;
    bool has_header = false;      // image starts with an iNES header
    uint8_t header[16] = {};
    uint32_t game_crc = 0;
    BoardInitFn board_init = nullptr;
    std::string game_path;
    std::string save_path;
    bool loaded = false;
};
