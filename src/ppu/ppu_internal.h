// Pieces of the picture unit shared by the register file, the plain dot
// sequence and the fast paths. Everything here is inline: these run per dot.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "cart/boards/mmc3.h"
#include "core/console.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

// The four background shifters are worked on as one word: bits 0-15 the low
// pattern plane, 16-31 the high plane, 32-47 and 48-63 attribute bits 0 and
// 1 (the record keeps them as four 16-bit fields in that order).
static_assert(offsetof(PpuState, bg_attribute_shift) == offsetof(PpuState, bg_pattern_shift) + 4,
              "the background shifters are one 8-byte block");
constexpr uint64_t kLaneBit0 = 0x0001000100010001ull;

inline uint64_t bg_shifters(const PpuState& p) {
    uint64_t x;
    std::memcpy(&x, p.bg_pattern_shift, sizeof x);
    return x;
}

inline void set_bg_shifters(PpuState& p, uint64_t x) { std::memcpy(p.bg_pattern_shift, &x, sizeof x); }

// The shifters' serial inputs are wired to constants for the pattern planes
// (0 into the low plane, 1 into the high plane) and to the attribute latch
// for the attribute bits, whose copy in bit 0 stands for it. A reload
// overwrites the low byte every eight dots, so the serial bits reach the
// picture only when rendering is off across a reload dot.
inline uint64_t shifted(uint64_t x) {
    return ((x << 1) & ~kLaneBit0) | 0x10000ull | (x & 0x0001000100000000ull);
}

inline void shift_background(PpuState& p) { set_bg_shifters(p, shifted(bg_shifters(p))); }

// The same as n (1-8) calls of shifted(): the serial inputs fill the low n
// bits of each lane.
inline uint64_t shifted_by(uint64_t x, unsigned n) {
    const uint64_t fill = (1ull << n) - 1;
    return ((x << n) & ~(kLaneBit0 * fill)) | (fill << 16) | ((x & 0x0001000100000000ull) * fill);
}

// The shifters x with the latches loaded into their low bytes.
inline uint64_t reloaded(const PpuState& p, uint64_t x) {
    x &= 0xFF00FF00FF00FF00ull;
    x |= p.pattern_lo_latch | (static_cast<uint64_t>(p.pattern_hi_latch) << 16);
    if (p.at_latch & 1) x |= 0xFFull << 32;
    if (p.at_latch & 2) x |= 0xFFull << 48;
    return x;
}

// Nametable and attribute bytes of the tile v points at.
inline unsigned nametable_address(unsigned v) { return 0x2000 | (v & 0xFFF); }

inline unsigned attribute_address(unsigned v) { return 0x23C0 | (v & 0xC00) | ((v >> 4) & 0x38) | ((v >> 2) & 7); }

// The two bits of an attribute byte that belong to v's tile.
inline uint8_t attribute_bits(unsigned v, unsigned b) {
    if (v & 0x40) b >>= 4;
    if (v & 0x02) b >>= 2;
    return static_cast<uint8_t>(b & 3);
}
inline void reload_background(PpuState& p) { set_bg_shifters(p, reloaded(p, bg_shifters(p))); }

// Background fetches from the nametable pages and the pattern windows (no
// split, no extended attributes). kHooks false: the caller has checked that
// the board has none of the fetch hooks.
template <bool kHooks = true>
inline void fetch_nametable_plain(Console& c, PpuState& p) {
    unsigned a = nametable_address(p.v);
    p.nt_latch = nametable_read(c, a);
    p.tile_source = 0;
    if (kHooks && c.links.nametable_seen) c.links.nametable_seen(c, static_cast<uint16_t>(a));
}

inline void fetch_attribute_plain(Console& c, PpuState& p) {
    p.at_latch = attribute_bits(p.v, nametable_read(c, attribute_address(p.v)));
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

// v moved to the next tile to the right (into the next nametable after 31).
inline uint16_t coarse_x_step(unsigned v) {
    return static_cast<uint16_t>((v & 0x1F) == 31 ? (v & ~0x1Fu) ^ 0x400 : v + 1);
}

inline void increment_coarse_x(PpuState& p) { p.v = coarse_x_step(p.v); }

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
// x: the shifters, fine_shift: 15 - fine X.
inline __attribute__((always_inline)) unsigned background_index_of(uint64_t x, unsigned fine_shift) {
    const uint64_t t = (x >> fine_shift) & kLaneBit0;
    unsigned bg = static_cast<unsigned>((t & 1) | ((t >> 15) & 2));
    if (bg) bg |= static_cast<unsigned>(((t >> 30) & 4) | ((t >> 45) & 8));
    return bg;
}

inline __attribute__((always_inline)) unsigned background_index(const PpuState& p) {
    return background_index_of(bg_shifters(p), 15u - p.fine_x);
}

// kSpread[b]: the 8 bits of b as 8 bytes of 0 or 1, leftmost bit first.
struct SpreadTable {
    uint8_t bytes[256][8];
    constexpr SpreadTable() : bytes{} {
        for (int b = 0; b < 256; b++)
            for (int i = 0; i < 8; i++) bytes[b][i] = static_cast<uint8_t>((b >> (7 - i)) & 1);
    }
};
constexpr SpreadTable kSpread;

inline uint64_t spread(uint8_t b) {
    uint64_t x;
    std::memcpy(&x, kSpread.bytes[b], 8);
    return x;
}

// The eight background indices (0-15, 0 where transparent) of the dots
// whose bits are 7 (first) to 0 (last) in each lane of w, one a byte.
inline uint64_t background_indices(uint64_t w) {
    const uint64_t pattern = spread(w & 0xFF) | (spread((w >> 16) & 0xFF) << 1);
    const uint64_t opaque = ((pattern | (pattern >> 1)) & 0x0101010101010101ull) * 0x0F;
    return (pattern | (spread((w >> 32) & 0xFF) << 2) | (spread((w >> 48) & 0xFF) << 3)) & opaque;
}

// The cell for a palette index under the current mask (greyscale, emphasis).
inline __attribute__((always_inline)) uint16_t cell_of(const Console& c, const PpuState& p, unsigned index) {
    const uint8_t mask = p.mask;
    unsigned colour = p.palette[index & 31] & ((mask & 1) ? 0x30 : 0x3F);
    return static_cast<uint16_t>(colour | emphasis_bits(c, mask));
}

// The sprite slots' position for this rendered dot; they move one step.
inline unsigned sprite_step(PpuState& p) {
    const unsigned k = p.sprite_clock;
    p.sprite_clock = static_cast<uint16_t>(k + (k < kSpriteClockEnd));
    return k;
}

// How the mask turns a palette byte into a cell: the colour bits kept
// (greyscale) and the emphasis bits. Taken once for the dots of one CPU
// cycle, in which the mask cannot change.
struct CellStyle {
    uint8_t colour_mask;
    uint16_t emphasis;
};

inline CellStyle cell_style(const Console& c, uint8_t mask) {
    return CellStyle{static_cast<uint8_t>((mask & 1) ? 0x30 : 0x3F), emphasis_bits(c, mask)};
}

// Cell of a column of 8-254 with rendering enabled (the left-column masks
// and the column-255 rule cannot apply there) from its background index (0
// when the background is off): sets the sprite-zero hit and returns the
// cell. k: the sprite slots' position (sprite_step); sprites_on: mask & 0x10.
// composed_index gives the palette index (0-31) alone.
inline __attribute__((always_inline)) unsigned composed_index(PpuState& p, unsigned bg, bool sprites_on, unsigned k) {
    unsigned sp = sprites_on ? p.sprite_pixel[k] : 0;
    unsigned index = bg;
    if (sp) {
        if (bg) {
            if (p.sprite_zero[k]) p.status |= 0x40;
            if (!p.sprite_behind[k]) index = sp;
        } else {
            index = sp;
        }
    }
    return index & 31;
}

inline __attribute__((always_inline)) uint16_t compose_middle(PpuState& p, unsigned bg, bool sprites_on, unsigned k,
                                                              CellStyle style) {
    return static_cast<uint16_t>((p.palette[composed_index(p, bg, sprites_on, k)] & style.colour_mask) |
                                 style.emphasis);
}

// The same from the shifters and the mask.
inline __attribute__((always_inline)) uint16_t pixel_middle(PpuState& p, unsigned k, CellStyle style) {
    const uint8_t mask = p.mask;
    return compose_middle(p, (mask & 0x08) ? background_index(p) : 0, mask & 0x10, k, style);
}

// Pixel of any column with rendering enabled: the left-column masks and the
// column-255 rule included.
inline uint16_t pixel_any(const Console& c, PpuState& p, int column, unsigned k) {
    const uint8_t mask = p.mask;
    const bool inside = column >= 8;
    unsigned bg = ((mask & 0x08) && (inside || (mask & 0x02))) ? background_index(p) : 0;
    unsigned sp = ((mask & 0x10) && (inside || (mask & 0x04))) ? p.sprite_pixel[k] : 0;
    unsigned index = bg;
    if (sp) {
        if (bg) {
            if (p.sprite_zero[k] && column != 255) p.status |= 0x40;
            if (!p.sprite_behind[k]) index = sp;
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

// ---- sprite evaluation ----

// A primary OAM byte as the chip holds it: attribute bytes have no bits 2-4.
inline uint8_t oam_byte(const PpuState& p, unsigned address) {
    address &= 0xFF;
    return static_cast<uint8_t>(p.oam[address] & ((address & 3) == 2 ? 0xE3 : 0xFF));
}

inline unsigned sprite_height(const PpuState& p) { return (p.ctrl & 0x20) ? 16 : 8; }

// Dots 1-64 of a visible line: each even dot writes $FF into the next byte
// of secondary OAM.
inline void secondary_clear_dot(PpuState& p, int d) {
    if (!(d & 1)) p.secondary_oam[((d >> 1) - 1) & 31] = 0xFF;
}

// Odd dots 65-255 of a visible line: one read of primary OAM at OAMADDR,
// with its secondary OAM write (done here rather than on the even dot that
// follows; nothing can observe the difference, except the overflow flag:
// see overflow_dot). The address is OAMADDR
// itself, so evaluation starts wherever it points and the first entry
// checked is the one that may raise the sprite-zero hit. Its low two bits
// are the byte within the entry: an out-of-range Y steps to the next entry
// keeping them (misaligned OAM), a copy steps byte by byte with carry. Once
// eight are found the overflow search steps entry and byte together (the
// chip's diagonal scan) until an entry is in range; after that entry's
// bytes, or a carry out of the address, the evaluation only steps.
inline __attribute__((always_inline)) void evaluation_read(PpuState& p, int line, int d) {
    if (d == 65) {
        p.sec_addr = 0;
        p.eval_copy = 0;
        p.eval_done = 0;
    }
    unsigned a = p.oam_addr;
    // Once secondary OAM is full or the address has carried out, the write
    // dot reads secondary OAM instead (see oam_data).
    p.eval_wrote = !p.eval_done && p.sec_addr < 32;
    if (p.eval_done) {
        // The chip keeps stepping through entries, copying nothing.
        a &= 0xFC;
        p.oam_latch = oam_byte(p, a);
        p.oam_addr = static_cast<uint8_t>(a + 4);
        return;
    }
    const uint8_t value = oam_byte(p, a);
    p.oam_latch = value;
    if (p.eval_copy) {
        const bool full = p.sec_addr >= 32;
        if (!full) p.secondary_oam[p.sec_addr++] = value;
        a++;
        // After the overflow entry's bytes the chip only steps through
        // whole entries, from the start of the one it stands in.
        if (--p.eval_copy == 0 && full) p.eval_done = 1;
    } else {
        const bool in_range = static_cast<unsigned>(line - value) < sprite_height(p);
        if (p.sec_addr < 32) {
            p.secondary_oam[p.sec_addr] = value;
            if (d == 65) p.sprite0_next = in_range;
            if (in_range) {
                p.sec_addr++;
                p.eval_copy = 3;
                a++;
            } else {
                a += 4;
            }
        } else if (in_range) {
            p.eval_copy = 3;  // overflow_dot raises the flag on the next dot
            a++;
        } else {
            a = ((a + 4) & 0x1FC) | ((a + 1) & 3);
        }
    }
    if (a > 0xFF) p.eval_done = 1;
    p.oam_addr = static_cast<uint8_t>(a);
}

// Even dots 66-256: the in-range compare acts in the dot after the read
// (the secondary OAM write dot), so a ninth sprite in range raises the
// overflow flag one dot after its Y was read; a $2002 read in between does
// not see it yet. Pending: an entry found (eval_copy 3, set only by the
// compare) with secondary OAM full. Raising it again is harmless.
inline void overflow_dot(PpuState& p) {
    if (p.sec_addr >= 32 && p.eval_copy == 3) p.status |= 0x20;
}

// Sprite work of dots 1-256 of a visible line with rendering on.
inline void sprite_evaluation_dot(PpuState& p, int line, int d) {
    if (d <= 64)
        secondary_clear_dot(p, d);
    else if (d & 1)
        evaluation_read(p, line, d);
    else
        overflow_dot(p);
}

// Of the n entries after the one at OAM address a, the index of the first
// whose byte in a's lane (masked by keep) is a Y in range of the line, or n
// when none is (the caller keeps 4 * n <= 0xFF - a).
inline unsigned first_in_range(const PpuState& p, unsigned a, unsigned n, int line, unsigned height, uint8_t keep) {
    unsigned i = 0;
#if defined(__SSE2__)
    // Eight entries at once: two loads ending on the eighth entry's byte,
    // which sits in the top byte of each 32-bit lane. Bits 2j and 2j + 1 of
    // the result: entry i + 1 + j is in range.
    const __m128i kept = _mm_set1_epi32(keep), lines = _mm_set1_epi16(static_cast<int16_t>(line));
    const __m128i heights = _mm_set1_epi16(static_cast<int16_t>(height)), minus_one = _mm_set1_epi16(-1);
    auto eight_after = [&](unsigned i) {
        const uint8_t* from = p.oam + a + 4 * i + 1;
        const __m128i lo = _mm_and_si128(_mm_srli_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(from)), 24), kept);
        const __m128i hi =
            _mm_and_si128(_mm_srli_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(from + 16)), 24), kept);
        const __m128i row = _mm_sub_epi16(lines, _mm_packs_epi32(lo, hi));
        const __m128i in = _mm_and_si128(_mm_cmpgt_epi16(row, minus_one), _mm_cmplt_epi16(row, heights));
        return static_cast<unsigned>(_mm_movemask_epi8(in));
    };
    for (; i + 8 <= n; i += 8)
        if (const unsigned bits = eight_after(i)) return i + static_cast<unsigned>(__builtin_ctz(bits)) / 2;
    if (i < n) {
        // The last few: the eight ending on entry n, whose first ones were
        // found out of range already, or, with fewer than eight in all,
        // eight within OAM with the ones past n masked off.
        if (n >= 8) {
            const unsigned bits = eight_after(n - 8);
            return bits ? n - 8 + static_cast<unsigned>(__builtin_ctz(bits)) / 2 : n;
        }
        if (a + 32 <= 0xFF) {
            const unsigned bits = eight_after(0) & ((1u << (2 * n)) - 1);
            return bits ? static_cast<unsigned>(__builtin_ctz(bits)) / 2 : n;
        }
    }
#endif
    while (i < n && static_cast<unsigned>(line - (p.oam[a + 4 * (i + 1)] & keep)) >= height) i++;
    return i;
}

// Runs the evaluation steps the fast paths skipped, for dots eval_next to
// `upto` of visible line `line` (all of them rendered dots: the fast paths
// run only with rendering on). Same steps as dot by dot; the clear of
// secondary OAM is done as one fill.
inline void evaluation_catch_up(PpuState& p, int line, int upto) {
    int d = p.eval_next < 1 ? 1 : p.eval_next;
    if (upto > 256) upto = 256;
    if (d > upto) return;
    if (d <= 64) {
        const int last = upto < 64 ? upto : 64;
        // Even dots 2..64 write bytes 0..31.
        const int first_even = (d + 1) & ~1, last_even = last & ~1;
        if (first_even == 2 && last_even == 64)
            std::memset(p.secondary_oam, 0xFF, sizeof p.secondary_oam);  // the usual whole clear, as stores
        else if (first_even <= last_even)
            std::memset(p.secondary_oam + (first_even >> 1) - 1, 0xFF, static_cast<size_t>((last_even - first_even) / 2 + 1));
        d = last + 1;
    }
    const unsigned height = sprite_height(p);
    const int last_read = upto < 255 ? upto : 255;
    for (d |= 1; d <= last_read; d += 2) {
        if (d >= 67) overflow_dot(p);  // even dot d - 1
        if (d == 65 || p.eval_copy) {
            evaluation_read(p, line, d);
        } else if (p.sec_addr >= 32 && !p.eval_done) {
            // The overflow search: reads of entries out of range only move
            // the address (entry and byte together), so a run of them is
            // skipped up to the last one before an entry in range, a carry
            // out of the address or the last dot, which is read as usual.
            unsigned a = p.oam_addr;
            for (;;) {
                const unsigned next = ((a + 4) & 0x1FC) | ((a + 1) & 3);
                if (next > 0xFF || d + 2 > last_read || static_cast<unsigned>(line - oam_byte(p, a)) < height) break;
                a = next;
                d += 2;
            }
            p.oam_addr = static_cast<uint8_t>(a);
            evaluation_read(p, line, d);
        } else if (p.eval_done) {
            // The rest only steps through whole entries: the address moves
            // 4 a dot, the data path holds the last entry read.
            const unsigned steps = static_cast<unsigned>((upto - d) / 2 + 1);
            const unsigned a = p.oam_addr & 0xFCu;
            p.eval_wrote = 0;
            p.oam_latch = oam_byte(p, a + 4 * (steps - 1));
            p.oam_addr = static_cast<uint8_t>(a + 4 * steps);
            break;
        } else {
            // Entries out of range: each one's Y goes to secondary OAM (not
            // counted, so the next one overwrites it) and the address steps
            // to the next entry, keeping its byte lane. The run of them is
            // skipped in one loop; only the last read leaves a trace.
            unsigned a = p.oam_addr;
            const unsigned keep = (a & 3) == 2 ? 0xE3u : 0xFFu;  // oam_byte's attribute rule
            uint8_t value = static_cast<uint8_t>(p.oam[a] & keep);
            if (static_cast<unsigned>(line - value) < height) {
                if ((a & 3) || a > 0xFC || p.sec_addr > 28 || d + 6 > last_read) {
                    evaluation_read(p, line, d);
                    continue;
                }
                // An aligned entry in range, copied whole over its four
                // read dots (secondary OAM has room: it fills by entries).
                uint8_t* to = p.secondary_oam + p.sec_addr;
                to[0] = value;
                to[1] = p.oam[a + 1];
                to[2] = static_cast<uint8_t>(p.oam[a + 2] & 0xE3);
                to[3] = p.oam[a + 3];
                p.sec_addr = static_cast<uint8_t>(p.sec_addr + 4);
                p.oam_latch = to[3];
                p.eval_wrote = 1;
                if (a + 4 > 0xFF) p.eval_done = 1;
                p.oam_addr = static_cast<uint8_t>(a + 4);
                d += 6;
                continue;
            }
            // At most n more entries: up to the end of OAM and the last dot.
            const unsigned by_address = (0xFFu - a) / 4, by_dots = static_cast<unsigned>(last_read - d) / 2;
            const unsigned n = by_address < by_dots ? by_address : by_dots;
            const unsigned skipped = first_in_range(p, a, n, line, height, static_cast<uint8_t>(keep));
            if (skipped) {
                a += 4 * skipped;
                d += 2 * static_cast<int>(skipped);
                value = static_cast<uint8_t>(p.oam[a] & keep);
            }
            p.oam_latch = value;
            p.secondary_oam[p.sec_addr] = value;
            p.eval_wrote = 1;
            if (a + 4 > 0xFF) p.eval_done = 1;
            p.oam_addr = static_cast<uint8_t>(a + 4);
        }
    }
    if (!(upto & 1) && upto >= 66) overflow_dot(p);
    p.eval_next = static_cast<uint16_t>(upto + 1);
}

// Brings the evaluation up to the dot that ran last, before a register
// access or a plain dot can see or change it.
inline void evaluation_sync(PpuState& p) {
    if (p.scanline < 240 && p.eval_next < p.dot) evaluation_catch_up(p, p.scanline, p.dot - 1);
}

// The range test is made again at a slot's fetches, against the line
// counter's low eight bits: on the pre-render line whatever secondary OAM
// still holds can be in range of it and appear on line 0. Returns the row
// within the sprite, height or more when out of range.
inline unsigned slot_row(const PpuState& p, int line, int slot) {
    return static_cast<unsigned>((line & 0xFF) - p.secondary_oam[slot * 4]);
}

// The pattern address of a slot's low fetch on `line`; a slot whose entry
// is not in range fetches tile $FF (what the empty entries hold).
inline unsigned sprite_pattern_address(const PpuState& p, int line, int slot) {
    const uint8_t* s = &p.secondary_oam[slot * 4];
    const unsigned height = sprite_height(p);
    unsigned row = slot_row(p, line, slot);
    if (row >= height) return (p.ctrl & 0x20) ? 0x1FF0u : ((p.ctrl & 0x08u) << 9) | 0xFF0u;
    const uint8_t tile = s[1];
    if (s[2] & 0x80) row = height - 1 - row;
    if (height == 8) return ((p.ctrl & 0x08u) << 9) | (tile << 4) | row;
    return ((tile & 1u) << 12) | ((tile & 0xFEu) << 4) | ((row & 8u) << 1) | (row & 7u);
}

// A12 of a slot's pattern fetches on `line`: the sprite table $2000 names
// for 8x8 sprites; for 8x16 ones the tile number's bit 0, and $1000 (tile
// $FF) for an entry not in range. As sprite_pattern_address gives it.
inline bool slot_fetch_a12(const PpuState& p, int line, int slot) {
    if (!(p.ctrl & 0x20)) return (p.ctrl & 0x08) != 0;
    return slot_row(p, line, slot) >= 16 || (p.secondary_oam[slot * 4 + 1] & 1);
}

// Whether the board's only fetch watcher is the MMC3 counter's.
inline bool mmc3_watcher_only(const Console& c) {
    return !c.links.nametable_seen && !c.links.chr_fetched && mmc3_counter_hook_installed(c);
}

// Whether the MMC3 counter, the board's only fetch watcher, last saw A12 at
// the background pattern table's level: background pattern fetches then
// leave the counter and its filter as they are. So a board with it may owe
// dots 2-255 (a $2000 write first brings the owed dots up to date), and a
// line drawn in one go need not make its first fetch's notice.
inline bool fetch_notices_idle(const Console& c) {
    return mmc3_watcher_only(c) && mmc3_a12_high(c) == ((c.m.ppu.ctrl & 0x10) != 0);
}

// Dots 257-320 of a visible or the pre-render line with rendering on: the
// eight slots load from secondary OAM (OAMADDR held at 0 meanwhile).
void sprite_fetch_dot(Console& c, PpuState& p, int line, int d);
// A slot's two pattern fetches (dots 4 and 6 of its eight), OAMADDR left
// to the caller.
void sprite_fetch_low(Console& c, PpuState& p, int line, int slot);
void sprite_fetch_high(Console& c, PpuState& p, int line, int slot);
// Both fetches of a slot at once, for a board without fetch hooks, and for
// one whose only fetch watcher sees the low fetch's address (the caller
// sets that dot's counters).
void sprite_load_quiet(Console& c, PpuState& p, int line, int slot);
void sprite_load_noticed(Console& c, PpuState& p, int line, int slot);

// The plain dot sequence for one dot (never takes a fast path).
void general_dot(Console& c);

}  // namespace ppu
