// iNES / NES 2.0 header reading, the repair of sizes that do not match the
// file, and the per-game fixes keyed by CRC. Everything here only looks at
// the bytes it is given; sizes are 64-bit signed so a hostile header can
// neither overflow a computation nor point a read past the buffer.
#pragma once
#include <cstddef>
#include <cstdint>

constexpr int64_t kHeaderSize = 16;
constexpr int64_t kTrainerSize = 512;

struct GameLayout {
    bool nes2 = false;
    int mapper = 0;
    int submapper = 0;
    int64_t trainer = 0;          // 0 or 512
    int64_t prg_size = 0;
    int64_t chr_size = 0;         // 0: no CHR ROM (the board gets CHR RAM)
    uint32_t save_ram_size = 0;   // battery-backed part of PRG RAM
    uint32_t prg_ram_size = 0;    // all PRG RAM (work + battery)
    uint32_t save_ram_offset = 0; // where the battery-backed part starts in PRG RAM
    int chr_ram_shift = 0;        // NES 2.0 byte 11 low nibble
    uint8_t mirroring = 0;        // 0 horizontal, 1 vertical, 4 four-screen
    bool battery = false;
};

enum class LayoutResult { ok, not_a_game, truncated };

// size(msb, lsb, shift) of an NES 2.0 ROM size field, with the
// exponent-multiplier form when msb is F. 0 when the size is unusable.
int64_t nes2_rom_size(int msb, int lsb, int shift);

// Header fields of a 16-byte header (which must begin with "NES" 1A).
GameLayout parse_ines_header(const uint8_t* header);

// Cuts PRG / CHR down to what a file of file_size bytes really holds.
// truncated when even 8 KB of PRG is missing.
LayoutResult repair_sizes(GameLayout& g, int64_t file_size);

// The header of an image of `size` bytes, checked and repaired: PRG below
// 8 KB or a missing signature is not a game; a short file is truncated.
LayoutResult read_game_layout(const uint8_t* data, int64_t size, GameLayout& g);

// Overrides for known bad dumps. file_data = bytes after header and
// trainer. True when an entry matched.
bool apply_rom_fix(uint32_t game_crc, int64_t file_data, GameLayout& g);
// Power-on console RAM fill forced to FF for this game.
bool needs_ff_ram_fill(uint32_t game_crc);
// PRG RAM filled with FF instead of 0 for this game.
bool needs_ff_prg_ram(uint32_t game_crc);
// CHR RAM size for a game without CHR ROM.
uint32_t chr_ram_size_for(int mapper, int chr_ram_shift);
