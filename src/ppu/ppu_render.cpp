// The plain dot sequence: every dot of every line, one at a time, with the
// background fetches, sprite evaluation, the overflow scan, pixel output,
// vertical blank and the frame boundary.
#include <cstring>

#include "core/bus.h"
#include "core/console.h"
#include "core/frame_handoff.h"
#include "ppu/ppu.h"
#include "ppu/ppu_internal.h"

namespace ppu {

namespace {

void clear_sprite_line(PpuState& p) {
    std::memset(p.sprite_pixel, 0, sizeof p.sprite_pixel);
    std::memset(p.sprite_behind, 0, sizeof p.sprite_behind);
    std::memset(p.sprite_zero, 0, sizeof p.sprite_zero);
}

// Pattern address fetched for an empty sprite slot (tile $FF).
uint16_t empty_sprite_address(const PpuState& p) {
    return (p.ctrl & 0x20) ? 0x1FF0 : static_cast<uint16_t>(((p.ctrl & 0x08) << 9) | 0xFF0);
}

// Sprite evaluation at dot 257 of visible line `line`, for the next line:
// the first eight sprites in range fill the line buffers, earlier entries
// winning each column.
void evaluate_sprites(Console& c, PpuState& p, int line) {
    clear_sprite_line(p);
    const unsigned height = (p.ctrl & 0x20) ? 16 : 8;
    for (uint16_t& a : p.sprite_fetch_addr) a = empty_sprite_address(p);
    int taken = 0;
    for (int i = 0; i < 64; i++) {
        const uint8_t* s = &p.oam[i * 4];
        unsigned row = static_cast<unsigned>(line - s[0]);
        if (row >= height) continue;
        if (taken == 8) break;
        const uint8_t tile = s[1], attr = s[2], x = s[3];
        if (attr & 0x80) row = height - 1 - row;
        unsigned address;
        if (height == 8)
            address = ((p.ctrl & 0x08u) << 9) | (tile << 4) | row;
        else
            address = ((tile & 1u) << 12) | ((tile & 0xFEu) << 4) | ((row & 8u) << 1) | (row & 7u);
        p.sprite_fetch_addr[taken++] = static_cast<uint16_t>(address);
        const uint8_t lo = sprite_chr_read(c, address);
        const uint8_t hi = sprite_chr_read(c, address + 8);
        if (c.links.chr_fetched) c.links.chr_fetched(c, static_cast<uint16_t>(address + 8));
        if (!(lo | hi)) continue;
        const uint8_t base = static_cast<uint8_t>(16 + (attr & 3) * 4);
        const uint8_t behind = (attr >> 5) & 1;
        const uint8_t zero = i == 0;
        for (unsigned px = 0; px < 8 && x + px < 256; px++) {
            unsigned bit = (attr & 0x40) ? px : 7 - px;
            unsigned colour = ((lo >> bit) & 1) | (((hi >> bit) & 1) << 1);
            unsigned column = x + px;
            if (colour && !p.sprite_pixel[column]) {
                p.sprite_pixel[column] = static_cast<uint8_t>(base + colour);
                p.sprite_behind[column] = behind;
                p.sprite_zero[column] = zero;
            }
        }
    }
}

// The chip's faulty overflow search, run at dot 65 of a visible line: the
// dot at which the overflow flag gets set, or 0 when it does not. After the
// eighth sprite in range the search also steps through the bytes of each
// entry (the diagonal scan).
int overflow_scan(const PpuState& p, int line) {
    const unsigned height = (p.ctrl & 0x20) ? 16 : 8;
    int n = 0, m = 0, found = 0, t = 65;
    while (n < 64) {
        unsigned y = p.oam[4 * n + m];
        bool in_range = static_cast<unsigned>(line - static_cast<int>(y)) < height;
        if (found < 8) {
            t += 2;
            if (in_range) {
                found++;
                t += 6;
            }
            n++;
        } else {
            if (in_range) return t;
            n++;
            m = (m + 1) & 3;
            t += 2;
        }
    }
    return 0;
}

// Pattern memory of the cartridge for the direct reads of split and
// extended-attribute tiles.
uint8_t pattern_memory_read(Console& c, uint32_t address) {
    const Cartridge& cart = *c.cart;
    uint32_t size = cart.chr_size;
    if (cart.chr_is_ram) {
        if (size > kChrRamSize) size = kChrRamSize;
        return size ? c.m.cart.chr_ram[address % size] : 0;
    }
    if (cart.chr_offset >= cart.image.size()) return 0;
    uint64_t room = cart.image.size() - cart.chr_offset;
    if (size > room) size = static_cast<uint32_t>(room);
    return size ? cart.image[cart.chr_offset + address % size] : 0;
}

// Nametable fetch with the board's split and extended attributes.
void fetch_nametable(Console& c, PpuState& p, int line, int d) {
    fetch_nametable_plain(c, p);
    if (c.m.cart.split_active && c.links.split_tile_source) {
        int column, split_line;
        if (d >= 321) {
            column = (d - 321) / 8;  // 0, 1 and 2 for the next line's first tiles
            split_line = line + 1 == c.timing->lines_per_frame ? 0 : line + 1;
        } else {
            column = (d + 15) / 8;
            split_line = line;
        }
        uint8_t tile = 0, attribute = 0;
        if (c.links.split_tile_source(c, column, split_line, &tile, &attribute)) {
            p.nt_latch = tile;
            p.tile_attribute = attribute & 3;
            p.tile_source = 1;
            return;
        }
    }
    if (c.m.cart.ext_attribute && p.ext_ram_offset && p.ext_ram_offset + 1024u <= sizeof(Machine)) {
        const uint8_t e = reinterpret_cast<const uint8_t*>(&c.m)[p.ext_ram_offset + (p.v & 0x3FF)];
        p.tile_attribute = e >> 6;
        p.tile_bank = static_cast<uint16_t>((e & 0x3F) + 64u * p.ext_upper);
        p.tile_source = p.ext_banks_off ? 3 : 2;
    }
}

void fetch_attribute(Console& c, PpuState& p) {
    if (p.tile_source)
        p.at_latch = p.tile_attribute;
    else
        fetch_attribute_plain(c, p);
}

uint8_t fetch_pattern_byte(Console& c, PpuState& p, unsigned address) {
    switch (p.tile_source) {
        case 1: return pattern_memory_read(c, (static_cast<uint32_t>(p.split_chr_bank) << 12) | (address & 0xFFF));
        case 2: return pattern_memory_read(c, static_cast<uint32_t>(p.tile_bank) * 4096u + (address & 0xFFF));
        default: return chr_read(c, address);
    }
}

void fetch_pattern_lo(Console& c, PpuState& p) {
    if (!p.tile_source) return fetch_pattern_lo_plain(c, p);
    unsigned a = background_pattern_address(p);
    p.pattern_lo_latch = fetch_pattern_byte(c, p, a);
    if (c.links.ppu_address_seen) c.links.ppu_address_seen(c, static_cast<uint16_t>(a));
}

void fetch_pattern_hi(Console& c, PpuState& p) {
    if (!p.tile_source) return fetch_pattern_hi_plain(c, p);
    unsigned a = background_pattern_address(p) + 8;
    p.pattern_hi_latch = fetch_pattern_byte(c, p, a);
    if (c.links.chr_fetched) c.links.chr_fetched(c, static_cast<uint16_t>(a));
}

// Rendering step of a visible or pre-render line with rendering enabled.
void rendering_step(Console& c, PpuState& p, int line, int d, bool prerender) {
    if (!prerender && d >= 65) {
        if (d == 65) p.overflow_dot = overflow_scan(p, line);
        if (d == p.overflow_dot) {
            p.status |= 0x20;
            p.overflow_dot = 0;
        }
    }
    if ((d >= 2 && d <= 257) || (d >= 321 && d <= 337)) {
        shift_background(p);
        switch ((d - 1) & 7) {
            case 0:
                reload_background(p);
                fetch_nametable(c, p, line, d);
                break;
            case 2: fetch_attribute(c, p); break;
            case 4: fetch_pattern_lo(c, p); break;
            case 6: fetch_pattern_hi(c, p); break;
            case 7: increment_coarse_x(p); break;
            default: break;
        }
    }
    if (d == 256) increment_y(p);
    if (d == 257) {
        p.v = static_cast<uint16_t>((p.v & ~0x041Fu) | (p.t & 0x041F));
        p.oam_addr = 0;
        if (prerender) {
            // No sprites for line 0, but the eight fetches still happen, with
            // the tile $FF that the empty secondary memory holds.
            clear_sprite_line(p);
            for (uint16_t& a : p.sprite_fetch_addr) a = empty_sprite_address(p);
        } else
            evaluate_sprites(c, p, line);
    }
    if (d >= 257 && d <= 320 && ((d - 257) & 7) == 4 && c.links.ppu_address_seen)
        c.links.ppu_address_seen(c, p.sprite_fetch_addr[(d - 257) >> 3]);
    if (prerender && d >= 280 && d <= 304) p.v = static_cast<uint16_t>((p.v & ~0x7BE0u) | (p.t & 0x7BE0));
}

void output_pixel(Console& c, PpuState& p, int line, int column) {
    const uint16_t cell = (p.mask & kRenderBits) ? pixel_any(c, p, column) : pixel_blank(c, p);
    if (uint16_t* frame = c.current_frame) frame[line * 256 + column] = cell;
}

void start_vertical_blank(Console& c, PpuState& p) {
    Machine& m = c.m;
    if (!p.vbl_suppress) {
        p.status |= 0x80;
        p.vbl_cycle = m.cycle_count;
        p.vbl_phase = m.dot_phase;
        if (p.ctrl & 0x80) raise_nmi(c);
    } else {
        p.vbl_suppress = 0;
    }
    m.frame_done = 1;
    if (c.handoff) c.current_frame = publish_frame(*c.handoff);
}

}  // namespace

void general_dot(Console& c) {
    PpuState& p = c.m.ppu;
    const RegionTiming& timing = *c.timing;
    p.ppu_dot_count++;
    const int line = p.scanline;
    int d = p.dot;
    const bool prerender = line == timing.prerender_line;
    if (d == 0) {
        p.overflow_dot = 0;
        if ((line <= 241 || prerender) && c.links.scanline) c.links.scanline(c, line, p.mask & kRenderBits);
    }
    if (line >= 240 && !prerender) {
        if (line == timing.vblank_line && d == 1) start_vertical_blank(c, p);
    } else {
        if (prerender && d == 1) p.status &= 0x1F;
        if (p.mask & kRenderBits)
            rendering_step(c, p, line, d, prerender);
        else if (d == 257)
            clear_sprite_line(p);
        if (!prerender && d >= 1 && d <= 256) output_pixel(c, p, line, d - 1);
    }
    // Advance to the next dot.
    d++;
    if (d == 341) {
        d = 0;
        if (++p.scanline == timing.lines_per_frame) {
            p.scanline = 0;
            p.odd_frame ^= 1;
        }
    } else if (prerender && timing.odd_frame_skip) {
        if (d == 339) {
            p.odd_skip = p.odd_frame && (p.mask & kRenderBits);
        } else if (d == 340 && p.odd_skip) {
            // Odd frames with rendering on skip the last dot of the pre-render line.
            d = 0;
            p.scanline = 0;
            p.odd_frame ^= 1;
        }
    }
    p.dot = d;
}

}  // namespace ppu
