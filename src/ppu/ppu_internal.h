// Pieces of the picture unit shared by the register file, the plain dot
// sequence and the fast paths. Everything here is inline: these run per dot.
#pragma once
#include <cstdint>

#include "core/console.h"

namespace ppu {

constexpr uint8_t kRenderBits = 0x18;            // mask: background | sprites
constexpr uint64_t kOpenBusDecayDots = 3220000;  // about 0.6 s of dots

// Palette memory index of a PPU address: $3F10/14/18/1C share $3F00/04/08/0C.
inline unsigned palette_slot(unsigned address) {
    address &= 0x1F;
    if ((address & 0x13) == 0x10) address &= 0x0F;
    return address;
}

inline uint8_t chr_read(Console& c, unsigned address) {
    return c.links.chr[(address >> 10) & 7][address & 0x3FF];
}

inline uint8_t sprite_chr_read(Console& c, unsigned address) {
    return c.links.sprite_chr[(address >> 10) & 7][address & 0x3FF];
}

inline uint8_t nametable_read(Console& c, unsigned address) {
    return c.links.nametable[(address >> 10) & 3][address & 0x3FF];
}

// Emphasis bits of a cell from the mask register. The 2C07 has red and green
// exchanged, so cell bit 6 always means red on screen.
inline uint16_t emphasis_bits(const Console& c, uint8_t mask) {
    unsigned e = mask >> 5;
    if (c.timing->emphasis_swap) e = (e & 4) | ((e & 1) << 1) | ((e >> 1) & 1);
    return static_cast<uint16_t>(e << 6);
}

// ---- background pipeline ----

inline void shift_background(PpuState& p) {
    p.bg_pattern_shift[0] = static_cast<uint16_t>(p.bg_pattern_shift[0] << 1);
    p.bg_pattern_shift[1] = static_cast<uint16_t>(p.bg_pattern_shift[1] << 1);
    p.bg_attribute_shift[0] = static_cast<uint16_t>(p.bg_attribute_shift[0] << 1);
    p.bg_attribute_shift[1] = static_cast<uint16_t>(p.bg_attribute_shift[1] << 1);
}

inline void reload_background(PpuState& p) {
    p.bg_pattern_shift[0] = static_cast<uint16_t>((p.bg_pattern_shift[0] & 0xFF00) | p.pattern_lo_latch);
    p.bg_pattern_shift[1] = static_cast<uint16_t>((p.bg_pattern_shift[1] & 0xFF00) | p.pattern_hi_latch);
    p.bg_attribute_shift[0] = static_cast<uint16_t>((p.bg_attribute_shift[0] & 0xFF00) | ((p.at_latch & 1) ? 0xFF : 0));
    p.bg_attribute_shift[1] = static_cast<uint16_t>((p.bg_attribute_shift[1] & 0xFF00) | ((p.at_latch & 2) ? 0xFF : 0));
}

// Background fetches from the nametable pages and the pattern windows (no
// split, no extended attributes). kHooks false: the caller has checked that
// the board has none of the fetch hooks.
template <bool kHooks = true>
inline void fetch_nametable_plain(Console& c, PpuState& p) {
    unsigned a = 0x2000 | (p.v & 0xFFF);
    p.nt_latch = nametable_read(c, a);
    p.tile_source = 0;
    if (kHooks && c.links.nametable_seen) c.links.nametable_seen(c, static_cast<uint16_t>(a));
}

inline void fetch_attribute_plain(Console& c, PpuState& p) {
    unsigned v = p.v;
    unsigned a = 0x23C0 | (v & 0xC00) | ((v >> 4) & 0x38) | ((v >> 2) & 7);
    unsigned b = nametable_read(c, a);
    if (v & 0x40) b >>= 4;
    if (v & 0x02) b >>= 2;
    p.at_latch = static_cast<uint8_t>(b & 3);
}

inline unsigned background_pattern_address(const PpuState& p) {
    return ((p.ctrl & 0x10) << 8) | (p.nt_latch << 4) | (p.v >> 12);
}

template <bool kHooks = true>
inline void fetch_pattern_lo_plain(Console& c, PpuState& p) {
    unsigned a = background_pattern_address(p);
    p.pattern_lo_latch = chr_read(c, a);
    if (kHooks && c.links.ppu_address_seen) c.links.ppu_address_seen(c, static_cast<uint16_t>(a));
}

template <bool kHooks = true>
inline void fetch_pattern_hi_plain(Console& c, PpuState& p) {
    unsigned a = background_pattern_address(p) + 8;
    p.pattern_hi_latch = chr_read(c, a);
    if (kHooks && c.links.chr_fetched) c.links.chr_fetched(c, static_cast<uint16_t>(a));
}

inline void increment_coarse_x(PpuState& p) {
    if ((p.v & 0x1F) == 31)
        p.v = static_cast<uint16_t>((p.v & ~0x1Fu) ^ 0x400);
    else
        p.v = static_cast<uint16_t>(p.v + 1);
}

inline void increment_y(PpuState& p) {
    unsigned v = p.v;
    if ((v & 0x7000) != 0x7000) {
        v += 0x1000;
    } else {
        v &= ~0x7000u;
        unsigned y = (v >> 5) & 31;
        if (y == 29) {
            y = 0;
            v ^= 0x800;
        } else if (y == 31) {
            y = 0;
        } else {
            y++;
        }
        v = (v & ~0x3E0u) | (y << 5);
    }
    p.v = static_cast<uint16_t>(v);
}

// Background colour index (0-15, 0 when transparent) at the current shifter
// position.
inline unsigned background_index(const PpuState& p) {
    unsigned sh = 15u - p.fine_x;
    unsigned bg = ((p.bg_pattern_shift[0] >> sh) & 1) | (((p.bg_pattern_shift[1] >> sh) & 1) << 1);
    if (bg) bg |= (((p.bg_attribute_shift[0] >> sh) & 1) << 2) | (((p.bg_attribute_shift[1] >> sh) & 1) << 3);
    return bg;
}

// The cell for a palette index under the current mask (greyscale, emphasis).
inline uint16_t cell_of(const Console& c, const PpuState& p, unsigned index) {
    const uint8_t mask = p.mask;
    unsigned colour = p.palette[index & 31] & ((mask & 1) ? 0x30 : 0x3F);
    return static_cast<uint16_t>(colour | emphasis_bits(c, mask));
}

// Pixel of a column of 8-254 with rendering enabled (the left-column masks
// and the column-255 rule cannot apply there): sets the sprite-zero hit and
// returns the cell.
inline uint16_t pixel_middle(const Console& c, PpuState& p, int column) {
    const uint8_t mask = p.mask;
    unsigned bg = (mask & 0x08) ? background_index(p) : 0;
    unsigned sp = (mask & 0x10) ? p.sprite_pixel[column] : 0;
    unsigned index = bg;
    if (sp) {
        if (bg) {
            if (p.sprite_zero[column]) p.status |= 0x40;
            if (!p.sprite_behind[column]) index = sp;
        } else {
            index = sp;
        }
    }
    return cell_of(c, p, index);
}

// Pixel of any column with rendering enabled: the left-column masks and the
// column-255 rule included.
inline uint16_t pixel_any(const Console& c, PpuState& p, int column) {
    const uint8_t mask = p.mask;
    const bool inside = column >= 8;
    unsigned bg = ((mask & 0x08) && (inside || (mask & 0x02))) ? background_index(p) : 0;
    unsigned sp = ((mask & 0x10) && (inside || (mask & 0x04))) ? p.sprite_pixel[column] : 0;
    unsigned index = bg;
    if (sp) {
        if (bg) {
            if (p.sprite_zero[column] && column != 255) p.status |= 0x40;
            if (!p.sprite_behind[column]) index = sp;
        } else {
            index = sp;
        }
    }
    return cell_of(c, p, index);
}

// Pixel with rendering disabled: the backdrop, or the palette entry v points at.
inline uint16_t pixel_blank(const Console& c, const PpuState& p) {
    unsigned index = (p.v & 0x3F00) == 0x3F00 ? palette_slot(p.v) : 0;
    return cell_of(c, p, index);
}

// The plain dot sequence for one dot (never takes a fast path).
void general_dot(Console& c);

}  // namespace ppu
