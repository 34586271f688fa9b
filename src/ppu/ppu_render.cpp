// The plain dot sequence: every dot of every line, one at a time, with the
// background fetches, the sprite pipeline (secondary OAM cleared on dots
// 1-64, evaluated one OAM access per dot on 65-256, the eight slots loaded
// on 257-320), the $2001 delay, OAM corruption, pixel output, vertical
// blank and the frame boundary.
#include <cstring>

#include "core/bus.h"
#include "core/console.h"
#include "core/frame_handoff.h"
#include "ppu/ppu.h"
#include "ppu/ppu_bus.h"
#include "ppu/ppu_internal.h"

namespace ppu {

namespace {

void clear_sprite_line(PpuState& p) {
    std::memset(p.sprite_pixel, 0, sizeof p.sprite_pixel);
    std::memset(p.sprite_behind, 0, sizeof p.sprite_behind);
    std::memset(p.sprite_zero, 0, sizeof p.sprite_zero);
}

// A slot's eight pixels into the line buffers from position x on (earlier
// slots win where they overlap).
void place_sprite(PpuState& p, int slot, uint8_t lo, uint8_t hi, int x) {
    if (!(lo | hi)) return;
    const uint8_t attr = p.slot_attr[slot];
    const uint8_t base = static_cast<uint8_t>(16 + (attr & 3) * 4);
    const uint8_t behind = (attr >> 5) & 1;
    const uint8_t zero = slot == 0 && p.sprite0_line;
    if (x >= 0 && x + 8 <= static_cast<int>(sizeof p.sprite_pixel)) {
        // All eight at once, one a byte: a pixel already taken by an
        // earlier slot keeps its three bytes.
        constexpr uint64_t kOnes = 0x0101010101010101ull, kLow7 = 0x7F7F7F7F7F7F7F7Full;
        uint64_t colours = spread(lo) | (spread(hi) << 1);
        if (attr & 0x40) colours = __builtin_bswap64(colours);  // flipped: rightmost first
        uint64_t pixels, behinds, zeros;
        std::memcpy(&pixels, p.sprite_pixel + x, 8);
        std::memcpy(&behinds, p.sprite_behind + x, 8);
        std::memcpy(&zeros, p.sprite_zero + x, 8);
        const uint64_t taken = ((((pixels & kLow7) + kLow7) | pixels) >> 7) & kOnes;
        const uint64_t fresh = (colours | (colours >> 1)) & ~taken & kOnes, write = fresh * 0xFF;
        pixels |= (colours + base * kOnes) & write;
        behinds = (behinds & ~write) | (fresh * behind);
        zeros = (zeros & ~write) | (fresh * zero);
        std::memcpy(p.sprite_pixel + x, &pixels, 8);
        std::memcpy(p.sprite_behind + x, &behinds, 8);
        std::memcpy(p.sprite_zero + x, &zeros, 8);
        return;
    }
    for (unsigned px = 0; px < 8; px++) {
        const unsigned bit = (attr & 0x40) ? px : 7 - px;
        const unsigned colour = ((lo >> bit) & 1) | (((hi >> bit) & 1) << 1);
        const int k = x + static_cast<int>(px);
        if (k < 0) continue;  // shifted out before the slot's line began
        if (colour && !p.sprite_pixel[k]) {
            p.sprite_pixel[k] = static_cast<uint8_t>(base + colour);
            p.sprite_behind[k] = behind;
            p.sprite_zero[k] = zero;
        }
    }
}

// The slots were loaded but dot 339, where their X counters take the
// entries' X, ran without rendering: the counters stay at 0, so every slot
// shows from the first rendered dot on.
void sprites_at_zero(Console& c, PpuState& p) {
    p.sprite_x_pending = 0;
    clear_sprite_line(p);
    for (int slot = 0; slot < 8; slot++) {
        if (!((p.sprite_in_range >> slot) & 1)) continue;
        const unsigned address = p.sprite_fetch_addr[slot];
        if (p.slot_x[slot] > 0) p.slot_x[slot] = 0;
        place_sprite(p, slot, sprite_chr_read(c, address), sprite_chr_read(c, address + 8), p.slot_x[slot]);
    }
}

// The line buffers rebuilt from the slots (the rare cases where slots
// move or stale ones are replaced one by one).
void place_slots(Console& c, PpuState& p) {
    clear_sprite_line(p);
    for (int slot = 0; slot < 8; slot++) {
        if (!((p.sprite_in_range >> slot) & 1)) continue;
        const unsigned address = p.sprite_fetch_addr[slot];
        place_sprite(p, slot, sprite_chr_read(c, address), sprite_chr_read(c, address + 8), p.slot_x[slot]);
    }
}

// Dot 257: the slots start over for the next line. Each is replaced at its
// own fetch; until then it keeps its data, and a slot whose pixels were not
// all shifted out (X above 248, or a pause in the line) still shows them
// from the next line's first dot if rendering stops before its fetch.
void start_slot_line(PpuState& p) {
    const int k = p.sprite_clock;
    p.sprite_clock = 0;
    p.sprite_x_pending = 1;
    uint8_t stale = 0;
    for (int slot = 0; slot < 8; slot++) {
        if (!((p.sprite_in_range >> slot) & 1)) continue;
        if (p.slot_x[slot] + 8 > k) {
            p.slot_x[slot] = static_cast<int16_t>(p.slot_x[slot] - k);
            stale |= static_cast<uint8_t>(1u << slot);
        }
    }
    p.sprite_in_range = stale;
    p.slot_stale = stale;
    // The stale slots' pixels go into the line buffers only if rendering
    // stops before their fetches (see apply_mask_bits); normally all eight
    // are replaced first.
    p.stale_shown = 0;
    clear_sprite_line(p);
}

// Dots 1-256 of visible lines from (line0, dot0) up to (line1, dot1), at
// most 256: the dots on which the sprite X counters step.
unsigned counting_dots(int line0, int dot0, int line1, int dot1, int lines_per_frame) {
    auto part = [](int line, int from, int to) {  // dots [from, to) of one line
        if (line >= 240) return 0;
        if (from < 1) from = 1;
        if (to > 257) to = 257;
        return to > from ? to - from : 0;
    };
    if (line0 == line1 && dot1 >= dot0) return static_cast<unsigned>(part(line0, dot0, dot1));
    int n = part(line0, dot0, 341);
    for (int l = line0 + 1;; l++) {
        if (l >= lines_per_frame) l = 0;
        if (l == line1 || n >= 256) break;
        if (l < 240) n += 256;
    }
    n += part(line1, 0, dot1);
    return static_cast<unsigned>(n > 256 ? 256 : n);
}

// Rendering resumes: in forced blank the slots' shifters held, but their X
// counters kept stepping, so a slot that had not started when rendering
// stopped starts earlier by the counted dots, at the earliest where the
// shifters stopped (showing its first pixel at once).
void resume_sprite_slots(Console& c, PpuState& p, int line, int d) {
    if (p.sprite_x_pending || !p.sprite_in_range) return;
    const unsigned dots = counting_dots(p.blank_line, p.blank_dot, line, d, c.timing->lines_per_frame);
    const int k0 = p.sprite_clock;
    if (!dots) return;
    bool moved = false;
    for (int slot = 0; slot < 8; slot++) {
        int16_t& x = p.slot_x[slot];
        if (((p.sprite_in_range >> slot) & 1) && x > k0) {
            x = static_cast<int16_t>(x - k0 > static_cast<int>(dots) ? x - static_cast<int>(dots) : k0);
            moved = true;
        }
    }
    if (moved) place_slots(c, p);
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

// Turning rendering off during a rendered line leaves OAM half-refreshed:
// the row the secondary OAM address pointed at is overwritten at the next
// rendered dot.
uint8_t secondary_address_now(const PpuState& p, bool prerender, int d) {
    if (d >= 257 && d <= 320) {
        const int sub = (d - 257) & 7;
        return static_cast<uint8_t>(((d - 257) >> 3) * 4 + (sub < 3 ? sub : 3));
    }
    if (prerender) return 0;
    // The clear of dots 1-64 counts its writes; the count steps on the odd
    // dot before each even-dot write (dot 17 already shows 9).
    if (d >= 1 && d <= 64) return static_cast<uint8_t>(((d + 1) >> 1) & 31);
    if (d >= 65 && d <= 256) return static_cast<uint8_t>(p.sec_addr & 31);
    return 0;
}

void apply_oam_corruption(PpuState& p) {
    const unsigned row = p.oam_corrupt - 1u;
    p.oam_corrupt = 0;
    if (row) std::memcpy(p.oam + row * 8, p.oam, 8);
}

// The rendering bits of a $2001 write reach the pipeline now.
void apply_mask_bits(Console& c, PpuState& p, int line, int d) {
    const uint8_t was = p.mask & kRenderBits;
    p.mask = static_cast<uint8_t>((p.mask & ~kRenderBits) | p.mask_pending);
    const bool prerender = line == c.timing->prerender_line;
    if (was && !p.mask_pending && (line < 240 || prerender) && d >= 1 && d <= 320)
        p.oam_corrupt = static_cast<uint8_t>(1 + secondary_address_now(p, prerender, d));
    if (was && !p.mask_pending) {
        p.blank_line = static_cast<uint16_t>(line);
        p.blank_dot = static_cast<uint16_t>(d);
        if (p.slot_stale && !p.stale_shown) {
            p.stale_shown = 1;
            place_slots(c, p);
        }
    } else if (!was && p.mask_pending) {
        resume_sprite_slots(c, p, line, d);
    }
}

// Rendering step of a visible or pre-render line with rendering enabled.
void rendering_step(Console& c, PpuState& p, int line, int d, bool prerender) {
    if (p.oam_corrupt && d >= 1) apply_oam_corruption(p);
    if (!prerender && d >= 1 && d <= 256) sprite_evaluation_dot(p, line, d);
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
    if (d == 257) p.v = static_cast<uint16_t>((p.v & ~0x041Fu) | (p.t & 0x041F));
    if (d == 339) p.sprite_x_pending = 0;
    if (d >= 257 && d <= 320) sprite_fetch_dot(c, p, line, d);
    if (prerender && d >= 280 && d <= 304) p.v = static_cast<uint16_t>((p.v & ~0x7BE0u) | (p.t & 0x7BE0));
}

void output_pixel(Console& c, PpuState& p, int line, int column) {
    const uint16_t cell = (p.mask & kRenderBits) ? pixel_any(c, p, column, sprite_step(p)) : pixel_blank(c, p);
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

namespace {

// A slot's low fetch: the slot is replaced from here on; returns its
// pattern address.
inline unsigned slot_fetch_start(Console& c, PpuState& p, int line, int slot) {
    if (slot == 0) p.sprite0_line = p.sprite0_next;
    const uint8_t bit = static_cast<uint8_t>(1u << slot);
    p.sprite_in_range = static_cast<uint8_t>(p.sprite_in_range & ~bit);
    if (p.slot_stale & bit) {
        p.slot_stale = static_cast<uint8_t>(p.slot_stale & ~bit);
        if (p.stale_shown) place_slots(c, p);
    }
    const unsigned address = sprite_pattern_address(p, line, slot);
    p.sprite_fetch_addr[slot] = static_cast<uint16_t>(address);
    p.sprite_lo_latch = sprite_chr_read(c, address);
    return address;
}

// A slot's high fetch has brought `hi`: an entry in range takes the slot.
inline void slot_fetch_end(Console& c, PpuState& p, int line, int slot, uint8_t hi) {
    if (slot_row(p, line, slot) >= sprite_height(p)) return;
    const uint8_t* s = &p.secondary_oam[slot * 4];
    p.sprite_in_range = static_cast<uint8_t>(p.sprite_in_range | (1u << slot));
    p.slot_x[slot] = s[3];
    p.slot_attr[slot] = s[2];
    if (p.stale_shown)
        place_slots(c, p);  // stale slots placed first may not win over an earlier slot
    else
        place_sprite(p, slot, p.sprite_lo_latch, hi, s[3]);
}

}  // namespace

void sprite_fetch_low(Console& c, PpuState& p, int line, int slot) {
    const unsigned address = slot_fetch_start(c, p, line, slot);
    if (c.links.ppu_address_seen) c.links.ppu_address_seen(c, static_cast<uint16_t>(address));
}

void sprite_fetch_high(Console& c, PpuState& p, int line, int slot) {
    const unsigned address = p.sprite_fetch_addr[slot] + 8u;
    const uint8_t hi = sprite_chr_read(c, address);
    if (c.links.chr_fetched) c.links.chr_fetched(c, static_cast<uint16_t>(address));
    slot_fetch_end(c, p, line, slot, hi);
}

void sprite_load_quiet(Console& c, PpuState& p, int line, int slot) {
    const unsigned address = slot_fetch_start(c, p, line, slot);
    slot_fetch_end(c, p, line, slot, sprite_chr_read(c, address + 8));
}

void sprite_load_noticed(Console& c, PpuState& p, int line, int slot) {
    const unsigned address = slot_fetch_start(c, p, line, slot);
    c.links.ppu_address_seen(c, static_cast<uint16_t>(address));
    slot_fetch_end(c, p, line, slot, sprite_chr_read(c, address + 8));
}

void sprite_fetch_dot(Console& c, PpuState& p, int line, int d) {
    p.oam_addr = 0;
    const int slot = (d - 257) >> 3;
    switch ((d - 257) & 7) {
        case 4: return sprite_fetch_low(c, p, line, slot);
        case 6: return sprite_fetch_high(c, p, line, slot);
        default:
            if (d == 257) start_slot_line(p);
            return;
    }
}

void general_dot(Console& c) {
    PpuState& p = c.m.ppu;
    const RegionTiming& timing = *c.timing;
    p.ppu_dot_count++;
    const int line = p.scanline;
    int d = p.dot;
    const bool prerender = line == timing.prerender_line;
    // Visible dots 1-257: first the evaluation steps the fast paths left
    // behind (all on rendered dots), then this dot's own.
    if (line < 240 && d >= 1 && d <= 257) {
        if (p.eval_next < d) evaluation_catch_up(p, line, d - 1);
        p.eval_next = static_cast<uint16_t>(d + 1);
    }
    if (p.mask_delay && --p.mask_delay == 0) apply_mask_bits(c, p, line, d);
    if (d == 0) {
        if ((line <= 241 || prerender) && c.links.scanline) c.links.scanline(c, line, p.mask & kRenderBits);
        if (p.sprite_x_pending) sprites_at_zero(c, p);
    }
    if (line >= 240 && !prerender) {
        if (p.bus_fill_dot) bus_finish_read(c);
        if (line == timing.vblank_line && d == 1) start_vertical_blank(c, p);
    } else {
        if (prerender && d == 1) p.status &= 0x1F;
        if (p.bus_fill_dot) bus_dot(c, p, d, false);
        if (p.mask & kRenderBits) rendering_step(c, p, line, d, prerender);
        if (p.bus_fill_dot) bus_dot(c, p, d, true);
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
            // The skip follows the enable bits as last written, without the
            // pipeline's delay.
            const uint8_t bits = p.mask_delay ? p.mask_pending : (p.mask & kRenderBits);
            p.odd_skip = p.odd_frame && bits;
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
