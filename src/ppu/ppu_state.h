// Picture unit part of the machine record. Plain data: copied whole by save
// states, rewind and run-ahead, and zeroed whole at power-on.
#pragma once
#include <cstdint>

namespace ppu {
constexpr unsigned kSpriteClockEnd = 271;  // last index of the sprite line buffers
// Dots from a $2001 write to the dot that first renders (or stops rendering)
// by it: the write lands at the end of its CPU cycle and the chip takes the
// new enable bits through its own clock phases, three more dots here (the
// later of the two latencies the console's clock alignments give; with the
// earlier one a toggle timed to skip a background reload lands on it).
constexpr uint8_t kMaskDelayDots = 4;
}  // namespace ppu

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
    // Sprite evaluation, one OAM access per dot (odd dots read, even dots write).
    uint8_t oam_latch;       // byte on the OAM data path ($2004 while rendering)
    uint8_t sec_addr;        // secondary OAM address of the evaluation, 0-32 (32: full)
    uint8_t eval_copy;       // bytes of an in-range entry still to copy
    uint8_t eval_done;       // the OAM address carried out of its last entry
    uint8_t sprite0_next;    // the first entry checked was in range: slot 0 of the next line is sprite 0
    uint8_t sprite0_line;    // slot 0 of the slots now loaded is sprite 0
    uint8_t oam_corrupt;     // 0 none, else 1 + the OAM row that the next rendered dot overwrites
    uint8_t sprite_lo_latch; // low pattern byte of the slot being fetched
    uint8_t mask_pending;    // rendering bits of the last $2001 write, not yet in effect
    uint8_t mask_delay;      // dots until they take effect; 0 none
    // The slots' X counters take their entries' X at dot 339; slots loaded
    // at 257-320 whose line ran dot 339 without rendering keep counters of
    // 0 and show at once (see sprite_x_pending in the dot sequence).
    uint8_t sprite_x_pending; // slots loaded, dot 339 not yet rendered
    uint8_t sprite_in_range;  // bit n: slot n holds an entry in range of its line
    uint64_t ppu_dot_count;      // dots run since power-on
    uint64_t open_bus_time[8];   // ppu_dot_count at which each latch bit was last driven
    uint64_t vbl_cycle;          // cycle_count at the last setting of the flag
    uint64_t last_2007_read_dot;
    uint16_t bg_pattern_shift[2];    // low and high plane
    uint16_t bg_attribute_shift[2];  // attribute bits 0 and 1, 8 copies per tile
    uint16_t sprite_fetch_addr[8];   // pattern address of each sprite slot of the next line
    // Rendered dots since the sprite slots were loaded: the slots' X counters
    // and shifters advance only on rendered dots, so the line buffers below
    // are indexed by this count, not by the column (0 .. kSpriteClockEnd).
    uint16_t sprite_clock;
    // The first dot of this visible line whose sprite-evaluation step has
    // not run yet. The fast paths leave the evaluation behind and it is run
    // up to date (evaluation_catch_up) before anything can see it.
    uint16_t eval_next;
    // The memory bus around a $2007 read while rendering (ppu_bus.cpp).
    // These took the place of four reserved bytes, so the record keeps its
    // size and layout.
    uint16_t bus_fill_dot;   // dot whose bus read fills the read buffer; 0 none
    uint16_t bus_address;    // address latched by the last fetch; bit 15: sprite pattern view

    // Inputs that a board with extended attributes and a split screen sets
    // (all zero on other boards). The picture unit uses them while the
    // cartridge's ext_attribute / split_active flags are on.
    uint32_t ext_ram_offset;     // byte offset in the Machine record of the 1 KB attribute RAM; 0 none
    uint8_t ext_upper;           // upper bank value of the extended-attribute pattern banks
    uint8_t ext_banks_off;       // non-zero: extended attributes give colours only, no banks
    uint8_t split_chr_bank;      // 4 KB pattern bank of split tiles
    uint8_t reserved3;

    uint8_t oam[256];            // sprite memory
    uint8_t secondary_oam[32];   // the up to eight entries found for the next line
    uint8_t palette[32];         // 6-bit values; $3F10/14/18/1C stored at $3F00/04/08/0C
    // The eight slots' output by sprite_clock: a sprite at X 255 still has
    // pixels for counts 256-262, seen when rendering paused mid-line.
    uint8_t sprite_pixel[272];   // 0 none, else 16 + palette * 4 + colour
    uint8_t sprite_behind[272];  // behind-background flag
    uint8_t sprite_zero[272];    // sprite-zero flag
    alignas(8) uint8_t nametable_ram[4096];
    // Fast line renderer (Console::fast_ppu): the visible line drawn in one go.
    int32_t line_target;         // scanline + 1 of the line handled in one go; 0 none
    int32_t s0_hit_dot;          // dot of that line at which the sprite-zero hit is due; 0 none
    uint16_t line_start_v;       // v at the line's dot 0 (v holds it through dots 1-255)
    uint16_t line_sprite_clock;  // sprite_clock at the line's dot 1
    uint8_t line_drawn;          // the line is already in the picture
    // Exact mode's owed dots (ppu_fast.cpp): dots of a visible line that
    // were counted but whose drawing waits until something can see it;
    // line_target names the line meanwhile.
    uint8_t reserved_owed;
    uint16_t owed_from;          // first dot of the line not drawn yet; 0 none
    // Sprite slots (kept apart from the line renderer's fields above, in
    // bytes that were spare): each slot's X and attributes as fetched, and
    // where rendering was last switched off. The X counters keep running
    // in forced blank while the shifters hold, so a re-enable moves the
    // slots that had not started yet (see resume_sprite_slots).
    // A slot not reloaded at 257-320 (rendering off at its fetch) keeps its
    // data and its place, counted from the new line's first dot (negative:
    // pixels already shifted out).
    int16_t slot_x[8];
    uint8_t slot_attr[8];
    uint8_t slot_stale;          // bit n: slot n still holds the previous line's data
    uint8_t stale_shown;         // the line buffers hold the stale slots' pixels
    uint16_t blank_line;         // line and dot at which rendering last stopped
    uint16_t blank_dot;
    // Sprite evaluation data path.
    uint8_t eval_wrote;          // the last evaluation read was copied into secondary OAM on its write dot
    uint8_t reserved_line[256 - 16 - 31];
};
