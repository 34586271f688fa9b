// Picture unit part of the machine record. Plain data: copied whole by save
// states, rewind and run-ahead, and zeroed whole at power-on.
#pragma once
#include <cstdint>

struct PpuState {
    // Registers and latches.
    uint8_t ctrl;            // $2000
    uint8_t mask;            // $2001
    uint8_t status;          // bits 7 vertical blank, 6 sprite-zero hit, 5 overflow
    uint8_t oam_addr;        // $2003
    uint16_t v, t;           // VRAM address and its temporary copy (15 bits)
    uint8_t fine_x;          // fine horizontal scroll, 0-7
    uint8_t w;               // $2005/$2006 write toggle
    uint8_t read_buffer;     // $2007 read buffer
    uint8_t ppu_open_bus;    // the chip's data latch (see open_bus_time)
    uint8_t odd_frame;       // toggles at every frame start
    uint8_t vbl_suppress;    // $2002 read one dot before the flag would be set
    uint8_t vbl_phase;       // dot_phase at the last setting of the flag
    uint8_t odd_skip;        // decided at dot 339 of the pre-render line
    uint8_t nt_latch, at_latch, pattern_lo_latch, pattern_hi_latch;
    uint8_t last_2007_value; // result of the last $2007 read below the palette
    // Where the tile being fetched comes from: 0 the nametable, 1 the board's
    // split (patterns from split_chr_bank), 2 extended attributes
    // (patterns from the 4 KB bank in tile_bank), 3 extended attributes
    // that give only the colour (normal pattern fetches).
    uint8_t tile_source;
    uint8_t tile_attribute;  // attribute bits supplied with a split / extended tile
    uint8_t reserved0;
    uint16_t tile_bank;      // 4 KB pattern bank of an extended-attribute tile
    uint16_t reserved1;
    int32_t scanline;        // 0 .. lines per frame - 1
    int32_t dot;             // 0 .. 340: the dot that runs next
    int32_t overflow_dot;    // dot of this line at which overflow is flagged; 0 none
    uint64_t ppu_dot_count;      // dots run since power-on
    uint64_t open_bus_time[8];   // ppu_dot_count at which each latch bit was last driven
    uint64_t vbl_cycle;          // cycle_count at the last setting of the flag
    uint64_t last_2007_read_dot;
    uint16_t bg_pattern_shift[2];    // low and high plane
    uint16_t bg_attribute_shift[2];  // attribute bits 0 and 1, 8 copies per tile
    uint16_t sprite_fetch_addr[8];   // pattern address of each sprite slot of the next line

    // Inputs that a board with extended attributes and a split screen sets
    // (all zero on other boards). The picture unit uses them while the
    // cartridge's ext_attribute / split_active flags are on.
    uint32_t ext_ram_offset;     // byte offset in the Machine record of the 1 KB attribute RAM; 0 none
    uint8_t ext_upper;           // upper bank value of the extended-attribute pattern banks
    uint8_t ext_banks_off;       // non-zero: extended attributes give colours only, no banks
    uint8_t split_chr_bank;      // 4 KB pattern bank of split tiles
    uint8_t reserved3;

    uint8_t oam[256];            // sprite memory
    uint8_t palette[32];         // 6-bit values; $3F10/14/18/1C stored at $3F00/04/08/0C
    uint8_t sprite_pixel[256];   // 0 none, else 16 + palette * 4 + colour
    uint8_t sprite_behind[256];  // behind-background flag per column
    uint8_t sprite_zero[256];    // sprite-zero flag per column
    alignas(8) uint8_t nametable_ram[4096];
    uint8_t fast[256];           // fast line renderer bookkeeping
};
