// The fast line renderer (see ppu_line.h). A line in one go keeps v, the
// background shifters and latches as they were at dot 0 through dots 1-255
// and does no background fetches; the picture is drawn from a work line of
// 33 tiles. At dot 256, or at the dot where the CPU steps in, the background
// pipeline is brought to the state the dot-by-dot sequence has there (its
// last tiles refetched), so the rest of the line and the next one run on
// exactly the same state as in exact mode.
//
// Sprites: the eight slots for this line were loaded at dots 257-320 of the
// previous line and give the line's sprite pixels by slot clock, read here
// as the dots would read them. The evaluation for the next line (secondary
// OAM cleared on dots 1-64, one OAM access per odd dot from 65) is not run
// dot by dot: it is caught up, with the same per-dot steps, whenever
// something could see it (a $2002 or $2004 read, a register write, OAM DMA,
// dot 256), so the overflow flag, OAMADDR and the data path read the same as
// at their dots.
#include "ppu/ppu_line.h"

#include <algorithm>
#include <cstring>

#include "cart/boards/mmc3.h"
#include "core/console.h"
#include "ppu/ppu_internal.h"

namespace ppu {

namespace {

inline unsigned coarse_x_advanced(unsigned v, unsigned steps) {
    unsigned x = (v & 0x1F) + steps;
    if (x >= 32) {
        x -= 32;
        v ^= 0x400;
    }
    return (v & ~0x1Fu) | x;
}

inline unsigned sprite_clock_after(const PpuState& p, unsigned dots) {
    const unsigned k = p.line_sprite_clock + dots;
    return k < kSpriteClockEnd ? k : kSpriteClockEnd;
}

// The background pipeline (v, shifters, latches) as the dot sequence leaves
// it after dot `upto` (1-256) of this line. At dot 1 it is still the line's
// dot-0 state; the shifters hold only what the last two reloads put in, so
// replaying from a tile boundary at least 23 dots back rebuilds them and the
// latches fully. Fetches are made without notifications, as on the fast dots.
void settle_background(Console& c, PpuState& p, int upto) {
    const int start = upto >= 32 ? ((upto - 24) & ~7) + 1 : 2;
    // Coarse X stepped at dots 8, 16, ... before `start`.
    p.v = static_cast<uint16_t>(coarse_x_advanced(p.line_start_v, static_cast<unsigned>(start - 1) >> 3));
    int d = start;
    // Whole tiles, from a reload dot: the reload, the four fetches, eight
    // shifts in all and the step of coarse X at the tile's last dot.
    if (((d - 1) & 7) == 0) {
        for (; d + 7 <= upto; d += 8) {
            const uint64_t reload = reloaded(p, shifted(bg_shifters(p)));
            fetch_nametable_plain<false>(c, p);
            fetch_attribute_plain(c, p);
            fetch_pattern_lo_plain<false>(c, p);
            fetch_pattern_hi_plain<false>(c, p);
            set_bg_shifters(p, shifted_by(reload, 7));
            increment_coarse_x(p);
            if (d + 7 == 256) increment_y(p);
        }
    }
    for (; d <= upto; d++) {
        shift_background(p);
        switch ((d - 1) & 7) {
            case 0:
                reload_background(p);
                fetch_nametable_plain<false>(c, p);
                break;
            case 2: fetch_attribute_plain(c, p); break;
            case 4: fetch_pattern_lo_plain<false>(c, p); break;
            case 6: fetch_pattern_hi_plain<false>(c, p); break;
            case 7: increment_coarse_x(p); break;
            default: break;
        }
        if (d == 256) increment_y(p);
    }
}

// A tile's eight background indices, held one a byte, as eight nibbles,
// column q in bits 4q-4q+3.
inline uint32_t nibbles_of(uint64_t bytes) {
    bytes = (bytes | (bytes >> 4)) & 0x00FF00FF00FF00FFull;
    bytes = (bytes | (bytes >> 8)) & 0x0000FFFF0000FFFFull;
    return static_cast<uint32_t>(bytes | (bytes >> 16));
}

// The background index of a nibble: a transparent pattern (low bits 0) is
// index 0 whatever its attribute bits.
inline unsigned opaque_index(unsigned nibble) { return (nibble & 3) ? nibble : 0; }

// The cells of a tile's eight columns: four look-ups of two columns each.
inline void tile_cells(uint16_t* out, uint32_t nibbles, const uint32_t* pairs) {
    const uint64_t four[2] = {
        pairs[nibbles & 0xFF] | (static_cast<uint64_t>(pairs[(nibbles >> 8) & 0xFF]) << 32),
        pairs[(nibbles >> 16) & 0xFF] | (static_cast<uint64_t>(pairs[nibbles >> 24]) << 32)};
    std::memcpy(out, four, 16);
}

// kInterleave[b]: bit i of b moved to bit 2i. kInterleave[lo] |
// kInterleave[hi] << 1 holds a tile row's eight colours (the pattern
// planes' bits), two bits each, the leftmost column in the top bits.
struct InterleaveTable {
    uint16_t bits[256];
    constexpr InterleaveTable() : bits{} {
        for (unsigned b = 0; b < 256; b++)
            for (unsigned i = 0; i < 8; i++) bits[b] |= static_cast<uint16_t>(((b >> i) & 1u) << (2 * i));
    }
};
constexpr InterleaveTable kInterleave;

inline unsigned tile_colours(unsigned lo, unsigned hi) { return kInterleave.bits[lo] | (kInterleave.bits[hi] << 1); }

// The tables of two and four columns' cells (Console::line_pairs,
// line_quads), rebuilt only when cells[0-15] changed since the last line
// (palette, greyscale or emphasis); the four columns' one palette by
// palette.
void update_background_tables(Console& c, const uint16_t* cells) {
    if (std::memcmp(c.line_pair_cells, cells, sizeof c.line_pair_cells) == 0) return;
    std::memcpy(c.line_pair_cells, cells, sizeof c.line_pair_cells);
    // line_pairs[a | b << 4]: the cells of nibbles a and b side by side.
    for (unsigned i = 0; i < 256; i++)
        c.line_pairs[i] = cells[opaque_index(i & 15)] | (static_cast<uint32_t>(cells[opaque_index(i >> 4)]) << 16);
    for (unsigned a = 0; a < 4; a++) {
        const uint16_t colours[4] = {cells[0], cells[4 * a + 1], cells[4 * a + 2], cells[4 * a + 3]};
        uint64_t key;
        std::memcpy(&key, colours, sizeof key);
        if (key == c.line_quad_keys[a]) continue;
        c.line_quad_keys[a] = key;
        // Two columns' cells by their colours, the left one's in the high
        // bits of the index and the low cell.
        uint32_t two[16];
        for (unsigned i = 0; i < 16; i++) two[i] = colours[i >> 2] | (static_cast<uint32_t>(colours[i & 3]) << 16);
        uint64_t* quads = c.line_quads + (a << 8);
        for (unsigned i = 0; i < 256; i++) quads[i] = two[i >> 4] | (static_cast<uint64_t>(two[i & 15]) << 32);
    }
}

// The cells of a tile's eight columns from its colours (tile_colours),
// with the attribute bits at bit 8 of a.
inline void tile_cells_of(uint16_t* out, unsigned colours, unsigned a, const uint64_t* quads) {
    const uint64_t left = quads[a | (colours >> 8)], right = quads[a | (colours & 0xFF)];
    std::memcpy(out, &left, 8);
    std::memcpy(out + 4, &right, 8);
}

// Whether any of 64 sprite line buffer bytes holds a pixel.
inline bool any_sprite_pixel(const uint8_t* pixels) {
#if defined(__SSE2__)
    const __m128i* from = reinterpret_cast<const __m128i*>(pixels);
    const __m128i all = _mm_or_si128(_mm_or_si128(_mm_loadu_si128(from), _mm_loadu_si128(from + 1)),
                                     _mm_or_si128(_mm_loadu_si128(from + 2), _mm_loadu_si128(from + 3)));
    return _mm_movemask_epi8(_mm_cmpeq_epi8(all, _mm_setzero_si128())) != 0xFFFF;
#else
    uint64_t eight[8];
    std::memcpy(eight, pixels, sizeof eight);
    return (eight[0] | eight[1] | eight[2] | eight[3] | eight[4] | eight[5] | eight[6] | eight[7]) != 0;
#endif
}

// Bit j set: sprite line buffer byte j of 16 holds a pixel.
inline unsigned sprite_columns(const uint8_t* pixels) {
#if defined(__SSE2__)
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pixels));
    return static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_setzero_si128()))) ^ 0xFFFFu;
#else
    unsigned columns = 0;
    for (unsigned j = 0; j < 16; j++) columns |= (pixels[j] ? 1u : 0u) << j;
    return columns;
#endif
}

bool sprite_zero_in_window(const PpuState& p) {
    if (!p.sprite0_line) return false;
    for (unsigned col = 0; col < 256; col++)
        if (p.sprite_zero[sprite_clock_after(p, col)]) return true;
    return false;
}

// Dot 5 makes the line's first background pattern fetch. All fetches of a
// line in one go use one pattern table, so for the MMC3's A12 watcher (the
// only address watcher such a line allows) this first one is the only one
// that can change anything; it is made on its dot.
void first_fetch_notice(Console& c, const PpuState& p) {
    const unsigned a = ((p.ctrl & 0x10u) << 8) | (p.nt_latch << 4) | (p.line_start_v >> 12);
    c.links.ppu_address_seen(c, static_cast<uint16_t>(a));
}

// The end of the line at dot 256.
void finish_line(Console& c, PpuState& p) {
    evaluation_catch_up(p, p.scanline, 255);
    if (!p.line_drawn) draw_line(c);
    settle_background(c, p, 256);
    p.sprite_clock = static_cast<uint16_t>(sprite_clock_after(p, 256));
    p.line_target = 0;
    p.s0_hit_dot = 0;
}

inline void fast_dot(Console& c, PpuState& p, int d) {
    p.ppu_dot_count++;
    if (d == p.s0_hit_dot) {
        p.status |= 0x40;
        p.s0_hit_dot = 0;
    }
    if (d == 5 && first_fetch_noticed(c)) first_fetch_notice(c, p);
    if (d == 256) finish_line(c, p);
    p.dot = d + 1;
    // The next dot with an event, so ppu_run_cycle can count the cycles
    // that end before it with one comparison (line_quiet).
    int next = p.s0_hit_dot > d ? p.s0_hit_dot : 256;
    if (d < 5 && first_fetch_noticed(c)) next = next < 5 ? next : 5;
    c.line_quiet_end = d == 256 ? 0 : next - 2;
}

// The line stops being drawn in one go after the dot that just ran: its
// picture so far is drawn and the pipeline brought to that dot; the
// remaining dots run one by one.
void leave_line(Console& c, PpuState& p) {
    const int done = p.dot - 1;
    evaluation_catch_up(p, p.scanline, done);
    if (!p.line_drawn) draw_line(c);
    settle_background(c, p, done);
    p.sprite_clock = static_cast<uint16_t>(sprite_clock_after(p, static_cast<unsigned>(done)));
    p.line_target = 0;
    p.s0_hit_dot = 0;
    c.line_quiet_end = 0;
}

bool start_line(Console& c, PpuState& p) {
    if (!(p.mask & kRenderBits) || (p.mask_delay | p.oam_corrupt | p.bus_fill_dot) || !line_renderable(c)) {
        p.line_target = 0;
        return false;
    }
    p.line_target = p.scanline + 1;
    p.line_start_v = p.v;
    p.eval_next = 1;
    p.line_sprite_clock = p.sprite_clock;
    p.s0_hit_dot = 0;
    p.line_drawn = 0;
    // With sprite zero in the slots the line is drawn now, to know the dot
    // of its hit; otherwise at dot 256.
    if (sprite_zero_in_window(p)) {
        draw_line(c);
        p.line_drawn = 1;
    }
    return true;
}

}  // namespace

bool line_renderable(const Console& c) {
    const Links& l = c.links;
    if (l.chr_fetched || l.nametable_seen || l.split_tile_source || c.m.ppu.ext_ram_offset) return false;
    return !l.ppu_address_seen || mmc3_counter_hook_installed(c);
}

void draw_line(Console& c) {
    PpuState& p = c.m.ppu;
    if (static_cast<unsigned>(p.scanline) >= 240) return;
    const uint8_t mask = p.mask;
    uint16_t cells[32];
    const unsigned colour_mask = (mask & 1) ? 0x30 : 0x3F, emphasis = emphasis_bits(c, mask);
    for (unsigned i = 0; i < 32; i++) cells[i] = static_cast<uint16_t>((p.palette[i] & colour_mask) | emphasis);
    uint16_t scratch[256];
    uint16_t* row = c.current_frame ? c.current_frame + p.scanline * 256 : scratch;

    // The background of 33 tiles: each one's colours (tile_colours) and
    // cells, written straight into the row, which starts fine X columns
    // into the first tile. The first two tiles and the last one go through
    // `edge`, as the row holds only part of them.
    const unsigned fine_x = p.fine_x & 7;
    uint16_t colours[33];
    if (mask & 0x08) {
        update_background_tables(c, cells);
        const uint32_t* pairs = c.line_pairs;
        const uint64_t* quads = c.line_quads;
        uint16_t edge[24];
        // The line's first two tiles are in the shifters since the prefetch
        // at the end of the previous line (whatever v was then); taking them
        // from there shows them exactly as the dots would.
        const uint64_t shifters = bg_shifters(p);
        colours[0] = static_cast<uint16_t>(tile_colours((shifters >> 8) & 0xFF, (shifters >> 24) & 0xFF));
        colours[1] = static_cast<uint16_t>(tile_colours(shifters & 0xFF, (shifters >> 16) & 0xFF));
        // A tile's attribute bits are normally one pair for all its eight
        // columns; otherwise (the serial inputs shifted in while rendering
        // was off) each column has its own.
        for (unsigned t = 0; t < 2; t++) {
            const uint64_t tile_shifters = shifters >> (8 - 8 * t);
            const unsigned at0 = (tile_shifters >> 32) & 0xFF, at1 = (tile_shifters >> 48) & 0xFF;
            if ((at0 == 0 || at0 == 0xFF) && (at1 == 0 || at1 == 0xFF))
                tile_cells_of(edge + 8 * t, colours[t], ((at0 & 1) | (at1 & 2)) << 8, quads);
            else
                tile_cells(edge + 8 * t, nibbles_of(background_indices(tile_shifters)), pairs);
        }
        // The other 31 from v, which points at the third tile since dot 0.
        // That tile's nametable byte was fetched at dot 337 and is still in
        // the latch (v may have been set since). Coarse X runs to 31 in v's
        // nametable and goes on in the one beside it.
        const unsigned v = p.line_start_v;
        const unsigned page = (v >> 10) & 3, name_row = v & 0x3E0, attribute_row = 0x3C0 | ((v >> 4) & 0x38);
        const unsigned attribute_shift = (v & 0x40) ? 4 : 0;
        // The pattern table's four 1 KB banks, at the line's fine Y.
        const uint8_t* banks[4];
        for (unsigned i = 0; i < 4; i++) banks[i] = c.links.chr[((p.ctrl & 0x10) >> 2) + i] + (v >> 12);
        // The nametable row and its attribute row, in v's nametable and on
        // into the one beside it, so coarse X runs on past 31.
        uint8_t names[64], attributes[16];
        std::memcpy(names, c.links.nametable[page] + name_row, 32);
        std::memcpy(names + 32, c.links.nametable[page ^ 1] + name_row, 32);
        std::memcpy(attributes, c.links.nametable[page] + attribute_row, 8);
        std::memcpy(attributes + 8, c.links.nametable[page ^ 1] + attribute_row, 8);
        unsigned x = v & 0x1F;
        unsigned nt = p.nt_latch;
        // Tile `tile` at coarse X x into out, then x and nt moved to the
        // next tile.
        auto fetch_tile = [&](uint16_t* out, int tile, unsigned attribute) {
            const uint8_t* pattern = banks[nt >> 6] + ((nt & 63) << 4);
            const unsigned tile_bits = tile_colours(pattern[0], pattern[8]);
            colours[tile] = static_cast<uint16_t>(tile_bits);
            tile_cells_of(out, tile_bits, attribute, quads);
            nt = names[++x];
        };
        // The attribute bits of the tile at x, at bit 8; tiles 2k and 2k + 1
        // share them.
        auto attribute_bits = [&] {
            const unsigned at = attributes[x >> 2] >> (attribute_shift | (x & 2));
            return (at & 3) << 8;
        };
        int tile = 2;
        if (x & 1) {
            fetch_tile(row + 16 - fine_x, tile, attribute_bits());
            tile++;
        }
        for (; tile + 1 < 32; tile += 2) {
            const unsigned shared = attribute_bits();
            fetch_tile(row + 8 * tile - fine_x, tile, shared);
            fetch_tile(row + 8 * tile + 8 - fine_x, tile + 1, shared);
        }
        // Tile 32 ends the row, alone or with tile 31.
        const unsigned last = attribute_bits();
        if (tile == 31) fetch_tile(row + 248 - fine_x, 31, last);
        fetch_tile(edge + 16, 32, last);
        std::memcpy(row, edge + fine_x, (16 - fine_x) * sizeof *row);
        std::memcpy(row + 256 - fine_x, edge + 16, fine_x * sizeof *row);
        if (!(mask & 0x02)) std::fill(row, row + 8, cells[0]);
    } else {
        std::fill(row, row + 256, cells[0]);
    }
    // Whether column i shows an opaque background pixel under the enable bits.
    const int bg_first = !(mask & 0x08) ? 256 : (mask & 0x02) ? 0 : 8;
    auto background_at = [&](int i) -> unsigned {
        if (i < bg_first) return 0;
        const unsigned j = static_cast<unsigned>(i) + fine_x;
        return (colours[j >> 3] >> (14 - 2 * (j & 7))) & 3;
    };

    // The slots' output by column: the slot clock runs from its dot-1 value
    // and stops at its end.
    const unsigned k0 = p.line_sprite_clock;
    const uint8_t *pixel = p.sprite_pixel + k0, *behind = p.sprite_behind + k0, *zero = p.sprite_zero + k0;
    uint8_t capped[3][256];
    if (k0 + 255 > kSpriteClockEnd) {
        for (unsigned col = 0; col < 256; col++) {
            const unsigned k = sprite_clock_after(p, col);
            capped[0][col] = p.sprite_pixel[k];
            capped[1][col] = p.sprite_behind[k];
            capped[2][col] = p.sprite_zero[k];
        }
        pixel = capped[0];
        behind = capped[1];
        zero = capped[2];
    }
    const int first = (mask & 0x04) ? 0 : 8;
    int hit = 0;
    // Sprites over the background: most runs of 64 columns hold no sprite
    // pixel and keep the background's cells; in the others only the
    // columns with one are visited, left to right.
    if (mask & 0x10) {
        for (int block = 0; block < 256; block += 64) {
            if (!any_sprite_pixel(pixel + block)) continue;
            for (int col = block; col < block + 64; col += 16) {
                unsigned columns = sprite_columns(pixel + col);
                if (col < first) columns &= ~0xFFu;  // first is 0 or 8
                for (; columns; columns &= columns - 1) {
                    const int i = col + __builtin_ctz(columns);
                    const unsigned sp = pixel[i];
                    if (background_at(i)) {
                        if (zero[i] && !hit && i != 255) hit = i + 1;
                        if (!behind[i]) row[i] = cells[sp & 31];
                    } else {
                        row[i] = cells[sp & 31];
                    }
                }
            }
        }
    }
    p.s0_hit_dot = hit;
}

bool line_dot(Console& c) {
    PpuState& p = c.m.ppu;
    const int d = p.dot;
    if (!in_line(p)) {
        if (d != 1 || !start_line(c, p)) return false;
    } else if (!(p.mask & kRenderBits)) {
        leave_line(c, p);
        return false;
    }
    fast_dot(c, p, d);
    return true;
}

bool line_three(Console& c) {
    Machine& m = c.m;
    PpuState& p = m.ppu;
    if (!in_line(p)) return false;
    if (!(p.mask & kRenderBits)) {
        leave_line(c, p);
        return false;
    }
    const int d = p.dot;
    if (line_three_quiet(c, p, d)) {
        p.ppu_dot_count += 3;
        p.dot = d + 3;
        m.irq_sample = m.irq_lines;
    } else {
        for (int i = 0; i < 3; i++) {
            m.dot_phase = static_cast<uint8_t>(i);
            fast_dot(c, p, d + i);
            if (i == 0) m.irq_sample = m.irq_lines;
        }
    }
    m.dot_phase = 2;
    return true;
}

void line_register_access(Console& c, uint16_t r, bool write) {
    PpuState& p = c.m.ppu;
    // Exact mode: every access sees (and may change) the dots drawn so far.
    if (p.owed_from) return owed_dots_run(c);
    if (!in_line(p)) return;
    // Reads of $2002 and $2004 see the evaluation brought up to date by the
    // register file itself.
    if (write || (r & 7) == 7) leave_line(c, p);
}

}  // namespace ppu
