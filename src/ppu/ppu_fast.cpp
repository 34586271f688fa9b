// The per-cycle entry of the picture unit and its fast paths. Each fast path
// runs dots whose effects are fully known in advance in fewer steps, with the
// same results as the plain dot sequence in ppu_render.cpp: the same state,
// the same pixels, the same board calls with ppu_dot_count and dot_phase as
// the plain sequence has them, and irq_sample taken after the first dot.
// Console::exact_ppu_only turns them off so tests can compare both.
#include <array>
#include <cstdint>
#include <cstring>

#include "cart/boards/mmc3.h"
#include "core/console.h"
#include "ppu/ppu.h"
#include "ppu/ppu_batch.h"
#include "ppu/ppu_internal.h"
#include "ppu/ppu_line.h"

using namespace ppu;

namespace {

// Visible-line background work of a dot with (dot - 1) mod 8 = P, for dots
// 2-255 (and the prefetch dots 321-337): the board's per-tile features
// (split, extended attributes) are off, so the tile always comes from the
// nametable pages. kHooks false: the board has no fetch hooks, so nothing
// outside the picture unit runs during the dot.
template <int P, bool kHooks>
inline __attribute__((always_inline)) void fetch_step(Console& c, PpuState& p, uint64_t& x) {
    x = shifted(x);
    if constexpr (P == 0) {
        x = reloaded(p, x);
        fetch_nametable_plain<kHooks>(c, p);
    } else if constexpr (P == 2) {
        fetch_attribute_plain(c, p);
    } else if constexpr (P == 4) {
        fetch_pattern_lo_plain<kHooks>(c, p);
    } else if constexpr (P == 6) {
        fetch_pattern_hi_plain<kHooks>(c, p);
    } else if constexpr (P == 7) {
        increment_coarse_x(p);
    }
}

// The same on the shifters in the record.
template <int P, bool kHooks>
inline __attribute__((always_inline)) void fetch_phase(Console& c, PpuState& p) {
    uint64_t x = bg_shifters(p);
    fetch_step<P, kHooks>(c, p, x);
    set_bg_shifters(p, x);
}

// One visible dot of 2-255; returns its cell (stored by the caller). kLeft:
// a dot of 2-8, whose column is under the left-column masks.
template <int P, bool kHooks, bool kLeft = false>
inline __attribute__((always_inline)) uint16_t visible_dot(Console& c, PpuState& p, int d, CellStyle style) {
    p.ppu_dot_count++;
    p.dot = d;
    // The sprite evaluation's step is left to evaluation_catch_up.
    fetch_phase<P, kHooks>(c, p);
    return kLeft ? pixel_any(c, p, d - 1, sprite_step(p)) : pixel_middle(p, sprite_step(p), style);
}

// One prefetch dot of 321-337 on a visible line.
template <int P, bool kHooks>
inline __attribute__((always_inline)) void prefetch_dot(Console& c, PpuState& p, int d) {
    p.ppu_dot_count++;
    p.dot = d;
    fetch_phase<P, kHooks>(c, p);
}

// Stores the three cells of a CPU cycle's dots d to d + 2 of a line.
inline void store_three(const Console& c, int line, int d, uint16_t c0, uint16_t c1, uint16_t c2) {
    if (uint16_t* frame = c.current_frame) {
        uint16_t* out = frame + line * 256 + (d - 1);
        out[0] = c0;
        out[1] = c1;
        out[2] = c2;
    }
}

// The board hooks see the dot phase of the dot they run in.
template <bool kHooks>
inline void set_phase(Machine& m, uint8_t phase) {
    if (kHooks) m.dot_phase = phase;
}

template <int P, bool kHooks, bool kLeft = false>
void visible_three(Console& c) {
    Machine& m = c.m;
    PpuState& p = m.ppu;
    const int d = p.dot;
    const int line = p.scanline;
    const CellStyle style = cell_style(c, p.mask);
    set_phase<kHooks>(m, 0);
    const uint16_t c0 = visible_dot<P, kHooks, kLeft>(c, p, d, style);
    m.irq_sample = m.irq_lines;
    set_phase<kHooks>(m, 1);
    const uint16_t c1 = visible_dot<(P + 1) & 7, kHooks, kLeft>(c, p, d + 1, style);
    set_phase<kHooks>(m, 2);
    const uint16_t c2 = visible_dot<(P + 2) & 7, kHooks, kLeft>(c, p, d + 2, style);
    p.dot = d + 3;
    store_three(c, line, d, c0, c1, c2);
}

// One dot of plain_three: the shifters are held in x, not in the record.
template <int P>
inline __attribute__((always_inline)) uint16_t plain_dot(Console& c, PpuState& p, uint64_t& x, unsigned k,
                                                         unsigned fine_shift, uint8_t mask, CellStyle style) {
    fetch_step<P, false>(c, p, x);
    const unsigned bg = (mask & 0x08) ? background_index_of(x, fine_shift) : 0;
    return compose_middle(p, bg, mask & 0x10, k, style);
}

// visible_three of dots 9-253 for a board without fetch hooks: nothing
// outside the picture unit runs during these dots, so the dot counters,
// the interrupt sample and the shifters are written once for the three.
// The sprite slots' clock must not reach its end within them.
template <int P>
void plain_three(Console& c) {
    Machine& m = c.m;
    PpuState& p = m.ppu;
    const unsigned k = p.sprite_clock;
    if (k + 3 > kSpriteClockEnd) return visible_three<P, false>(c);
    const int d = p.dot;
    const uint8_t mask = p.mask;
    const CellStyle style = cell_style(c, mask);
    const unsigned fine_shift = 15u - p.fine_x;
    uint64_t x = bg_shifters(p);
    const uint16_t c0 = plain_dot<P>(c, p, x, k, fine_shift, mask, style);
    const uint16_t c1 = plain_dot<(P + 1) & 7>(c, p, x, k + 1, fine_shift, mask, style);
    const uint16_t c2 = plain_dot<(P + 2) & 7>(c, p, x, k + 2, fine_shift, mask, style);
    set_bg_shifters(p, x);
    p.sprite_clock = static_cast<uint16_t>(k + 3);
    p.ppu_dot_count += 3;
    p.dot = d + 3;
    m.irq_sample = m.irq_lines;
    store_three(c, p.scanline, d, c0, c1, c2);
}

// The same for a board with fetch hooks: the board sees the dot's counters
// and phase as the plain sequence has them when it is told of a fetch (the
// dots with a fetch hook, 0, 4 and 6 of a tile), and the interrupt sample
// is taken after the first dot.
template <int P>
inline __attribute__((always_inline)) uint16_t hooked_dot(Console& c, PpuState& p, uint64_t& x, int d, int i,
                                                          uint64_t count, unsigned k, unsigned fine_shift,
                                                          uint8_t mask, CellStyle style) {
    if constexpr (P == 0 || P == 4 || P == 6) {
        c.m.dot_phase = static_cast<uint8_t>(i);
        p.ppu_dot_count = count + static_cast<uint64_t>(i) + 1;
        p.dot = d + i;
    }
    fetch_step<P, true>(c, p, x);
    const unsigned bg = (mask & 0x08) ? background_index_of(x, fine_shift) : 0;
    return compose_middle(p, bg, mask & 0x10, k + static_cast<unsigned>(i), style);
}

template <int P>
void hooked_three(Console& c) {
    Machine& m = c.m;
    PpuState& p = m.ppu;
    const unsigned k = p.sprite_clock;
    if (k + 3 > kSpriteClockEnd) return visible_three<P, true>(c);
    const int d = p.dot;
    const uint64_t count = p.ppu_dot_count;
    const uint8_t mask = p.mask;
    const CellStyle style = cell_style(c, mask);
    const unsigned fine_shift = 15u - p.fine_x;
    uint64_t x = bg_shifters(p);
    const uint16_t c0 = hooked_dot<P>(c, p, x, d, 0, count, k, fine_shift, mask, style);
    m.irq_sample = m.irq_lines;
    const uint16_t c1 = hooked_dot<(P + 1) & 7>(c, p, x, d, 1, count, k, fine_shift, mask, style);
    const uint16_t c2 = hooked_dot<(P + 2) & 7>(c, p, x, d, 2, count, k, fine_shift, mask, style);
    set_bg_shifters(p, x);
    p.sprite_clock = static_cast<uint16_t>(k + 3);
    p.ppu_dot_count = count + 3;
    p.dot = d + 3;
    store_three(c, p.scanline, d, c0, c1, c2);
}

template <int P, bool kHooks>
void left_three(Console& c) {
    visible_three<P, kHooks, true>(c);
}

// Dots 319-339 of a visible line with rendering on: the prefetch of the
// next line's first tiles at 321-337 and idle dots around it.
template <bool kHooks>
void tail_three(Console& c) {
    Machine& m = c.m;
    PpuState& p = m.ppu;
    const int d = p.dot;
    for (int i = 0; i < 3; i++) {
        set_phase<kHooks>(m, static_cast<uint8_t>(i));
        p.ppu_dot_count++;
        const int dd = d + i;
        p.dot = dd;
        if (dd <= 320) sprite_fetch_dot(c, p, p.scanline, dd);
        if (dd == 339) p.sprite_x_pending = 0;
        if (dd >= 321 && dd <= 337) {
            switch ((dd - 1) & 7) {
                case 0: fetch_phase<0, kHooks>(c, p); break;
                case 1: fetch_phase<1, kHooks>(c, p); break;
                case 2: fetch_phase<2, kHooks>(c, p); break;
                case 3: fetch_phase<3, kHooks>(c, p); break;
                case 4: fetch_phase<4, kHooks>(c, p); break;
                case 5: fetch_phase<5, kHooks>(c, p); break;
                case 6: fetch_phase<6, kHooks>(c, p); break;
                default: fetch_phase<7, kHooks>(c, p); break;
            }
        }
        if (i == 0) m.irq_sample = m.irq_lines;
    }
    p.dot = d + 3;
}

// Dots 1-256 of a visible line with rendering off: only the pixels. No
// evaluation step is due on these dots.
void blank_three(Console& c) {
    Machine& m = c.m;
    PpuState& p = m.ppu;
    const int d = p.dot;
    const uint16_t cell = pixel_blank(c, p);
    p.ppu_dot_count += 3;
    p.dot = d + 3;
    p.eval_next = static_cast<uint16_t>(d + 3);
    m.irq_sample = m.irq_lines;
    store_three(c, p.scanline, d, cell, cell, cell);
}

template <int P, bool kHooks>
void prefetch_three(Console& c) {
    Machine& m = c.m;
    PpuState& p = m.ppu;
    const int d = p.dot;
    set_phase<kHooks>(m, 0);
    prefetch_dot<P, kHooks>(c, p, d);
    m.irq_sample = m.irq_lines;
    set_phase<kHooks>(m, 1);
    prefetch_dot<(P + 1) & 7, kHooks>(c, p, d + 1);
    set_phase<kHooks>(m, 2);
    prefetch_dot<(P + 2) & 7, kHooks>(c, p, d + 2);
    p.dot = d + 3;
}

using CycleFn = void (*)(Console&);
#define VELTO_PHASES(fn, hooks)                                                                     \
    {fn<0, hooks>, fn<1, hooks>, fn<2, hooks>, fn<3, hooks>, fn<4, hooks>, fn<5, hooks>, fn<6, hooks>, \
     fn<7, hooks>}

template <int P, bool kHooks, bool kLeft = false>
void visible_single(Console& c) {
    PpuState& p = c.m.ppu;
    const int d = p.dot;
    const uint16_t cell = visible_dot<P, kHooks, kLeft>(c, p, d, cell_style(c, p.mask));
    p.dot = d + 1;
    if (uint16_t* frame = c.current_frame) frame[p.scanline * 256 + (d - 1)] = cell;
}
template <int P, bool kHooks>
void left_single(Console& c) {
    visible_single<P, kHooks, true>(c);
}
// [hooks present][(dot - 1) mod 8]
const CycleFn kVisibleSingle[2][8] = {VELTO_PHASES(visible_single, false), VELTO_PHASES(visible_single, true)};
const CycleFn kLeftSingle[2][8] = {VELTO_PHASES(left_single, false), VELTO_PHASES(left_single, true)};
#undef VELTO_PHASES

// Whether the board has any of the background fetch hooks.
inline int fetch_hooks(const Console& c) {
    const uintptr_t any = reinterpret_cast<uintptr_t>(c.links.nametable_seen) |
                          reinterpret_cast<uintptr_t>(c.links.ppu_address_seen) |
                          reinterpret_cast<uintptr_t>(c.links.chr_fetched);
    return any != 0;
}

// Three dots in which nothing but the counters move.
inline void counters_three(Machine& m) {
    m.ppu.ppu_dot_count += 3;
    m.ppu.dot += 3;
    m.irq_sample = m.irq_lines;
}

// Dots 258-318 of a visible line with rendering on: the sprite slots load.
// S: (dot - 257) mod 8 of the first dot. Only the pattern fetches (S 4 and
// 6 of a slot) do more than hold OAMADDR at 0; dot 257 is never in this
// range. The board sees the dot's counters and phase at a fetch.
template <int S, bool kHooks>
inline __attribute__((always_inline)) void sprite_fetch_step(Console& c, PpuState& p, int d, int i,
                                                             uint64_t count) {
    if constexpr (S == 4 || S == 6) {
        set_phase<kHooks>(c.m, static_cast<uint8_t>(i));
        p.ppu_dot_count = count + static_cast<uint64_t>(i) + 1;
        p.dot = d + i;
        p.oam_addr = 0;
        const int slot = (d + i - 257) >> 3;
        if constexpr (S == 4)
            sprite_fetch_low(c, p, p.scanline, slot);
        else
            sprite_fetch_high(c, p, p.scanline, slot);
    } else {
        p.oam_addr = 0;
    }
}

template <int S, bool kHooks>
void sprite_fetch_three(Console& c) {
    Machine& m = c.m;
    PpuState& p = m.ppu;
    const int d = p.dot;
    const uint64_t count = p.ppu_dot_count;
    sprite_fetch_step<S, kHooks>(c, p, d, 0, count);
    m.irq_sample = m.irq_lines;
    sprite_fetch_step<(S + 1) & 7, kHooks>(c, p, d, 1, count);
    sprite_fetch_step<(S + 2) & 7, kHooks>(c, p, d, 2, count);
    p.ppu_dot_count = count + 3;
    p.dot = d + 3;
}

// The same on the pre-render line, where dots 280-304 also copy the
// vertical bits of t into v (after the dot's own step, as general_dot has it).
template <int S, bool kHooks>
void prerender_sprite_three(Console& c) {
    PpuState& p = c.m.ppu;
    const int d = p.dot;
    sprite_fetch_three<S, kHooks>(c);
    for (int dd = d; dd < d + 3; dd++)
        if (dd >= 280 && dd <= 304) p.v = static_cast<uint16_t>((p.v & ~0x7BE0u) | (p.t & 0x7BE0));
}

// The board's per-tile features need the plain sequence.
inline bool tile_features_on(const Console& c) {
    return (c.m.cart.split_active && c.links.split_tile_source) || (c.m.cart.ext_attribute && c.m.ppu.ext_ram_offset);
}

// A $2001 write in flight, a pending OAM corruption or a $2007 read sharing
// the memory bus with the fetches needs the plain sequence.
inline bool pipeline_settled(const PpuState& p) { return !(p.mask_delay | p.oam_corrupt | p.bus_fill_dot); }

// ---- owed dots (exact mode) ----
// On a visible line of a board without fetch hooks whose reads cannot
// switch anything, the cycles of dots 2-255 only count their dots, and the
// dots are drawn later in one loop (owed_dots_run), before anything can see
// or change what they use: a picture-unit register access or peek, a CPU
// write at $4016 and up (board and port writes may switch pattern or
// nametable pages), a sprite DMA write, any other dot. The steps are
// plain_three's, so are the results; line_target names the line meanwhile
// so the register paths bring it up to date.

// Whether the board's reads and cycles leave the picture's inputs alone.
inline bool board_reads_quiet(const Console& c) {
    return !(reinterpret_cast<uintptr_t>(c.links.read_low) | reinterpret_cast<uintptr_t>(c.links.prg_read_filter) |
             reinterpret_cast<uintptr_t>(c.links.cpu_cycle) | reinterpret_cast<uintptr_t>(c.links.ppu_port_write));
}

// The next `cycles` CPU cycles can only count their dots: they are counted
// now and the bus's hot path skips them (ppu_batch.h). Only inside the
// frame loop and before the frame's end, and not while every cycle has more
// to do or the bus observer watches.
inline bool batch_allowed(const Console& c) {
    return c.apu_batching && !c.m.frame_done && !c.cycle_extras && !c.bus_observer && !c.exact_ppu_only;
}

inline void count_ahead(Console& c, PpuState& p, unsigned cycles) {
    if (cycles == 0 || !batch_allowed(c)) return;
    c.ppu_batch_left = cycles;
    p.ppu_dot_count += 3ull * cycles;
    p.dot += static_cast<int>(3 * cycles);
}

// Starts owing the dots of this CPU cycle (d in 2-253, rendering on, no
// fetch hooks or idle ones, no tile features, pipeline settled); false when
// it may not. The sprite slots' clock must not reach its end by dot 255.
// kHooks: the board has fetch hooks, which must be idle ones.
template <bool kHooks>
inline bool owe_dots(Console& c) {
    Machine& m = c.m;
    PpuState& p = m.ppu;
    const int d = p.dot;
    if ((kHooks && !fetch_notices_idle(c)) || c.fast_ppu || !board_reads_quiet(c) ||
        p.sprite_clock + (256u - static_cast<unsigned>(d)) > kSpriteClockEnd)
        return false;
    p.line_target = p.scanline + 1;
    p.owed_from = static_cast<uint16_t>(d);
    counters_three(m);
    count_ahead(c, p, static_cast<unsigned>(256 - p.dot) / 3);  // the owed cycles up to dot 253
    return true;
}

// ---- owed line tail (dots 258-339) ----
// On a visible line of a board whose reads cannot switch anything, the
// sprite slots' loads (258-320), the next line's prefetch (321-337) and dot
// 339's end of the slots' X wait change only the picture unit's own state,
// so their cycles only count and the dots run later in one step
// (owed_tail_run), before anything can see or change what they use: the
// same observers as for owed dots, and at the latest the cycle of dots
// 338-340, which runs one dot at a time.
//
// The one fetch watcher allowed is the MMC3 counter's. Of its notices only
// a rise of A12 can clock the counter and raise its IRQ line, which the CPU
// samples every cycle: the owing stops before the first fetch that would
// raise A12 (the addresses come from secondary OAM and $2000, which the
// owed dots run before anything changes); that cycle runs dot by dot, and
// owing starts again after it. The other notices run in the owed step with
// the counters of their own dots, so a fall of A12 notes its true time.

// The first dot of `from`-339 with a fetch that would raise A12 at the
// MMC3 counter, or 340: sprite pattern fetches at 261 + 8 * slot, the
// prefetch's background ones at 325 and 333. A12 as the counter last saw
// it: no notice has run since `from`.
inline int first_a12_rise(const Console& c, const PpuState& p, int from) {
    bool high = mmc3_a12_high(c);
    const int first = from <= 261 ? 0 : (from - 254) >> 3;
    if (!(p.ctrl & 0x20)) {
        // 8x8 sprites, every slot (an empty one too) from the table $2000 names.
        if (first < 8) {
            const bool level = (p.ctrl & 0x08) != 0;
            if (level && !high) return 261 + 8 * first;
            high = level;
        }
    } else {
        // 8x16 sprites: the table of each slot's tile.
        for (int slot = first; slot < 8; slot++) {
            const bool level = slot_fetch_a12(p, p.scanline, slot);
            if (level && !high) return 261 + 8 * slot;
            high = level;
        }
    }
    const bool background = (p.ctrl & 0x10) != 0;
    if (background && !high) {
        if (from <= 325) return 325;
        if (from <= 333) return 333;
    }
    return 340;
}

// Starts or goes on owing the tail with this cycle; false when its dots
// must run now (what was owed has then run first). A batch ended early by
// a settle that saw nothing (a read off the bus's inline path) leaves the
// dots owed: the next cycles go on owing them.
template <bool kHooks>
inline bool owe_tail(Console& c) {
    PpuState& p = c.m.ppu;
    int from = p.owed_from;
    if (!from) {
        if (!batch_allowed(c) || !board_reads_quiet(c) || tile_features_on(c) || (kHooks && !mmc3_watcher_only(c)))
            return false;
        from = p.dot;
    }
    const int end = kHooks ? first_a12_rise(c, p, from) : 340;  // the first dot not owed
    if (p.dot + 3 > end) {
        if (p.owed_from) owed_dots_run(c);
        return false;
    }
    p.line_target = p.scanline + 1;
    p.owed_from = static_cast<uint16_t>(from);
    counters_three(c.m);
    count_ahead(c, p, static_cast<unsigned>(end - p.dot) / 3);  // the cycles that end before `end`
    return true;
}

template <int S, bool kHooks>
void sprite_tail_three(Console& c) {
    if (!owe_tail<kHooks>(c)) sprite_fetch_three<S, kHooks>(c);
}

// A cycle of dots 319-337 goes on owing the tail once owing began.
template <CycleFn kPlain, bool kHooks>
void after_tail_three(Console& c) {
    if (!c.m.ppu.owed_from || !owe_tail<kHooks>(c)) kPlain(c);
}

// The eight dots of one tile (phases 0-7) at once: the tile's fetches only
// fill the latches for the next reload, so the eight pixels come from the
// shifters as this tile's first dot leaves them, each dot one bit further.
// cells: the cell of each palette index under the mask, taken once per run
// (nothing can write the palette during it).
inline void owed_tile(Console& c, PpuState& p, uint64_t& x, unsigned& k, unsigned fine_shift, uint8_t mask,
                      const uint16_t* cells, uint16_t*& out) {
    x = reloaded(p, shifted(x));
    fetch_nametable_plain<false>(c, p);
    fetch_attribute_plain(c, p);
    fetch_pattern_lo_plain<false>(c, p);
    fetch_pattern_hi_plain<false>(c, p);
    increment_coarse_x(p);
    // Bit 7 of each lane of the window is this dot's bit, bit 0 the eighth dot's.
    const uint64_t bg = (mask & 0x08) ? background_indices(x >> (fine_shift - 7)) : 0;
    uint64_t sprites = 0;
    if (mask & 0x10) std::memcpy(&sprites, p.sprite_pixel + k, sizeof sprites);
    if (sprites) {
#pragma GCC unroll 8
        for (int i = 0; i < 8; i++)
            out[i] = cells[composed_index(p, (bg >> (8 * i)) & 0xFF, true, k + static_cast<unsigned>(i))];
    } else if (bg == (bg & 0xFF) * 0x0101010101010101ull) {
        // One colour across the tile (a blank one, most often): two stores.
        const uint64_t four = cells[bg & 0xFF] * 0x0001000100010001ull;
        std::memcpy(out, &four, sizeof four);
        std::memcpy(out + 4, &four, sizeof four);
    } else {
#pragma GCC unroll 8
        for (int i = 0; i < 8; i++) out[i] = cells[(bg >> (8 * i)) & 0xFF];
    }
    out += 8;
    k += 8;
    x = shifted_by(x, 7);
}

// The dots of phases s to e - 1 (0 <= s < e <= 8) of one tile: the head or
// the tail of a run. The pixels come first: the tile's fetches only fill
// the latches for the next reload (and v), so they may follow them.
void owed_span(Console& c, PpuState& p, uint64_t& x, unsigned& k, unsigned fine_shift, uint8_t mask,
               const uint16_t* cells, uint16_t*& out, int s, int e) {
    x = shifted(x);
    if (s == 0) x = reloaded(p, x);
    // As in a whole tile: bit 7 of each lane of the window is dot s's bit.
    const uint64_t bg = (mask & 0x08) ? background_indices(x >> (fine_shift - 7)) : 0;
    const int n = e - s;
    for (int i = 0; i < n; i++) *out++ = cells[composed_index(p, (bg >> (8 * i)) & 0xFF, mask & 0x10, k++)];
    if (n > 1) x = shifted_by(x, static_cast<unsigned>(n - 1));
    if (s == 0) fetch_nametable_plain<false>(c, p);
    if (s <= 2 && 2 < e) fetch_attribute_plain(c, p);
    if (s <= 4 && 4 < e) fetch_pattern_lo_plain<false>(c, p);
    if (s <= 6 && 6 < e) fetch_pattern_hi_plain<false>(c, p);
    if (e == 8) increment_coarse_x(p);
}

// Dots 0, 1, 256, 257 and 338-340 of a visible line with rendering on,
// the pipeline settled and no tile features: general_dot's steps for each
// of them alone. The sprite evaluation is left to evaluation_catch_up, as
// on the other visible dots, except where the line's evaluation starts
// (dot 1) and where the slots start loading from it (dot 257). False when
// the dot needs general_dot.
inline bool edge_dot(Console& c, PpuState& p, int d) {
    const int line = p.scanline;
    switch (d) {
        case 0:
            if (p.sprite_x_pending) return false;
            p.ppu_dot_count++;
            if (c.links.scanline) c.links.scanline(c, line, p.mask & kRenderBits);
            p.dot = 1;
            return true;
        case 1: {
            // Dot 1's own evaluation step (an odd dot of the clear) does nothing.
            p.ppu_dot_count++;
            p.eval_next = 2;
            const uint16_t cell = pixel_any(c, p, 0, sprite_step(p));
            if (uint16_t* frame = c.current_frame) frame[line * 256] = cell;
            p.dot = 2;
            return true;
        }
        case 256: {
            const uint16_t cell = visible_dot<7, true, true>(c, p, 256, cell_style(c, p.mask));
            increment_y(p);
            if (uint16_t* frame = c.current_frame) frame[line * 256 + 255] = cell;
            p.dot = 257;
            return true;
        }
        case 257: {
            p.ppu_dot_count++;
            if (p.eval_next < 257) evaluation_catch_up(p, line, 256);
            p.eval_next = 258;
            set_bg_shifters(p, reloaded(p, shifted(bg_shifters(p))));
            fetch_nametable_plain(c, p);
            p.v = static_cast<uint16_t>((p.v & ~0x041Fu) | (p.t & 0x041F));
            sprite_fetch_dot(c, p, line, 257);
            p.dot = 258;
            return true;
        }
        case 338:
            p.ppu_dot_count++;
            p.dot = 339;
            return true;
        case 339:
            p.ppu_dot_count++;
            p.sprite_x_pending = 0;
            p.dot = 340;
            return true;
        case 340:
            // A visible line is never the frame's last.
            p.ppu_dot_count++;
            p.dot = 0;
            p.scanline = line + 1;
            return true;
        default: return false;
    }
}

// One dot, through the single-dot fast step when it applies.
inline void any_dot(Console& c) {
    PpuState& p = c.m.ppu;
    if (p.owed_from) owed_dots_run(c);
    const int d = p.dot;
    if (c.fast_ppu && p.scanline < 240 && d >= 1 && d <= 256 && line_dot(c)) return;
    if (!c.exact_ppu_only && p.scanline < 240 && (p.mask & kRenderBits) && pipeline_settled(p) &&
        !tile_features_on(c)) {
        if (d >= 9 && d <= 255) return kVisibleSingle[fetch_hooks(c)][(d - 1) & 7](c);
        if (d >= 2 && d <= 8) return kLeftSingle[fetch_hooks(c)][(d - 1) & 7](c);
        if (edge_dot(c, p, d)) return;
    }
    general_dot(c);
}

// The three dots of a CPU cycle one at a time (the caller sets dot_phase 2
// after them, as every routine of the rows below leaves it).
void dots_three(Console& c) {
    Machine& m = c.m;
    m.dot_phase = 0;
    any_dot(c);
    m.irq_sample = m.irq_lines;
    m.dot_phase = 1;
    any_dot(c);
    m.dot_phase = 2;
    any_dot(c);
}

void idle_three(Console& c) { counters_three(c.m); }

// The background fast paths read the tiles from the nametable pages, so
// the board's per-tile features send the dots down the plain sequence.
template <int P, bool kHooks>
void visible_fetch_three(Console& c) {
    if (tile_features_on(c)) return dots_three(c);
    if (owe_dots<kHooks>(c)) return;
    if constexpr (kHooks)
        hooked_three<P>(c);
    else
        plain_three<P>(c);
}

template <int P, bool kHooks>
void prefetch_fetch_three(Console& c) {
    if (tile_features_on(c)) return dots_three(c);
    prefetch_three<P, kHooks>(c);
}

template <int P, bool kHooks>
void left_fetch_three(Console& c) {
    if (tile_features_on(c)) return dots_three(c);
    if (!owe_dots<kHooks>(c)) left_three<P, kHooks>(c);
}

template <bool kHooks>
void tail_fetch_three(Console& c) {
    if (tile_features_on(c)) return dots_three(c);
    tail_three<kHooks>(c);
}

#define VELTO_PHASES(fn, hooks)                                                                     \
    {fn<0, hooks>, fn<1, hooks>, fn<2, hooks>, fn<3, hooks>, fn<4, hooks>, fn<5, hooks>, fn<6, hooks>, \
     fn<7, hooks>}
// [hooks present][(dot - 1) mod 8]
constexpr CycleFn kVisibleFetch[2][8] = {VELTO_PHASES(visible_fetch_three, false),
                                         VELTO_PHASES(visible_fetch_three, true)};
constexpr CycleFn kPrefetchFetch[2][8] = {VELTO_PHASES(prefetch_fetch_three, false),
                                          VELTO_PHASES(prefetch_fetch_three, true)};
constexpr CycleFn kLeftFetch[2][8] = {VELTO_PHASES(left_fetch_three, false), VELTO_PHASES(left_fetch_three, true)};
// [hooks present][(dot - 257) mod 8]
constexpr CycleFn kSpriteFetch[2][8] = {VELTO_PHASES(sprite_tail_three, false),
                                        VELTO_PHASES(sprite_tail_three, true)};
constexpr CycleFn kPrerenderSprite[2][8] = {VELTO_PHASES(prerender_sprite_three, false),
                                            VELTO_PHASES(prerender_sprite_three, true)};
// [hooks present][(dot - 1) mod 8]: the prefetch when the tail may be owed.
#define VELTO_AFTER_TAIL(hooks)                                                                         \
    {after_tail_three<prefetch_fetch_three<0, hooks>, hooks>, after_tail_three<prefetch_fetch_three<1, hooks>, hooks>, \
     after_tail_three<prefetch_fetch_three<2, hooks>, hooks>, after_tail_three<prefetch_fetch_three<3, hooks>, hooks>, \
     after_tail_three<prefetch_fetch_three<4, hooks>, hooks>, after_tail_three<prefetch_fetch_three<5, hooks>, hooks>, \
     after_tail_three<prefetch_fetch_three<6, hooks>, hooks>, after_tail_three<prefetch_fetch_three<7, hooks>, hooks>}
constexpr CycleFn kPrefetchAfterTail[2][8] = {VELTO_AFTER_TAIL(false), VELTO_AFTER_TAIL(true)};
#undef VELTO_AFTER_TAIL
#undef VELTO_PHASES

// The routine for each first dot of a CPU cycle (0-340), by kind of line.
// Routines take the three dots in one step where their effects are known
// in advance; every other dot runs one at a time.
using CycleRow = std::array<CycleFn, 341>;

// A visible line with rendering on. hooks: the board has fetch hooks.
constexpr CycleRow rendered_row(int hooks) {
    CycleRow r{};
    for (int d = 0; d < 341; d++) {
        const int phase = (d - 1) & 7;
        if (d >= 9 && d <= 253)
            r[d] = kVisibleFetch[hooks][phase];
        else if (d >= 258 && d <= 318)
            r[d] = kSpriteFetch[hooks][(d - 257) & 7];
        else if (d >= 321 && d <= 335)
            r[d] = kPrefetchAfterTail[hooks][phase];
        else if (d >= 319 && d <= 337)
            r[d] = hooks ? after_tail_three<tail_fetch_three<true>, true> : after_tail_three<tail_fetch_three<false>, false>;
        else if (d >= 2 && d <= 8)
            r[d] = kLeftFetch[hooks][phase];
        else
            r[d] = dots_three;
    }
    return r;
}

// A visible line with rendering off: only the pixels, then only counting.
constexpr CycleRow blank_row() {
    CycleRow r{};
    for (int d = 0; d < 341; d++) r[d] = d >= 1 && d <= 254 ? blank_three : d >= 258 && d <= 337 ? idle_three : dots_three;
    return r;
}

// A line after the picture other than the pre-render line: dot 1 may start
// vertical blank and dot 340 ends the line, the rest only count.
constexpr CycleRow quiet_row() {
    CycleRow r{};
    for (int d = 0; d < 341; d++) r[d] = d >= 2 && d <= 337 ? idle_three : dots_three;
    return r;
}

// The pre-render line with rendering on: the fetches of a visible line
// without its pixels and sprite evaluation. Dot 1 clears the flags, and
// dots 338-340 hold the odd frame's skipped dot; they and dots 254-257 run
// one at a time.
constexpr CycleRow prerender_row(int hooks) {
    CycleRow r{};
    for (int d = 0; d < 341; d++) {
        const int phase = (d - 1) & 7;
        if ((d >= 2 && d <= 253) || (d >= 321 && d <= 335))
            r[d] = kPrefetchFetch[hooks][phase];
        else if (d >= 258 && d <= 318)
            r[d] = kPrerenderSprite[hooks][(d - 257) & 7];
        else if (d >= 319 && d <= 320)
            r[d] = hooks ? tail_fetch_three<true> : tail_fetch_three<false>;
        else
            r[d] = dots_three;
    }
    return r;
}

constexpr CycleRow kRenderedRow[2] = {rendered_row(0), rendered_row(1)};
constexpr CycleRow kPrerenderRow[2] = {prerender_row(0), prerender_row(1)};
constexpr CycleRow kBlankRow = blank_row();
constexpr CycleRow kQuietRow = quiet_row();

}  // namespace

void ppu_run_cycle(Console& c) {
    Machine& m = c.m;
    PpuState& p = m.ppu;
    // Fast mode: dots 1-254 of a line drawn in one go. Three dots that hold
    // no event (the hit, dot 5's fetch notice, the line's end) only count.
    if (c.fast_ppu) {
        if (line_quiet(c, p)) {
            p.ppu_dot_count += 3;
            p.dot += 3;
            m.irq_sample = m.irq_lines;
            m.dot_phase = 2;
            // The cycles whose first dot is still before the event.
            if (c.line_quiet_end > p.dot) count_ahead(c, p, static_cast<unsigned>(c.line_quiet_end - p.dot + 2) / 3);
            return;
        }
        if (in_line(p) && static_cast<unsigned>(p.dot - 1) < 254u && line_three(c)) return;
    }
    const unsigned d = static_cast<unsigned>(p.dot);
    // Owed dots only count; dots_three draws them from dot 254 on. Owing
    // started on a rendered visible line with the pipeline settled, and
    // whatever could change that (a register access, a write at $4016 and
    // up, another dot) draws them first, so no other test is needed.
    if (p.owed_from && d <= 253u && p.scanline < 240) {
        counters_three(m);
        m.dot_phase = 2;
        // The cycles whose first dot is still 253 or less.
        count_ahead(c, p, static_cast<unsigned>(256 - p.dot) / 3);
        return;
    }
    if (!c.exact_ppu_only && pipeline_settled(p) && d <= 340u) {
        const int line = p.scanline;
        // The idle dots of both quiet rows run to 337: the cycles whose
        // first dot is still 337 or less only count too.
        if (line < 240) {
            if (!(p.mask & kRenderBits)) {
                kBlankRow[d](c);
                if (d - 258u <= 79u) count_ahead(c, p, static_cast<unsigned>(340 - p.dot) / 3);
            } else {
                kRenderedRow[fetch_hooks(c)][d](c);
            }
        } else if (line != c.timing->prerender_line) {
            kQuietRow[d](c);
            if (d - 2u <= 335u) count_ahead(c, p, static_cast<unsigned>(340 - p.dot) / 3);
        } else if (p.mask & kRenderBits)
            kPrerenderRow[fetch_hooks(c)][d](c);
        else
            dots_three(c);
    } else {
        dots_three(c);
    }
    m.dot_phase = 2;
}

void ppu_dot(Console& c) {
    ppu_settle(c);
    any_dot(c);
}

void ppu_sync(Console& c) {
    ppu_settle(c);
    if (c.m.ppu.owed_from) owed_dots_run(c);
    evaluation_sync(c.m.ppu);
}

namespace ppu {

namespace {

// The steps of owed_tail_run. kNotices: the board's one fetch watcher (the
// MMC3 counter's) sees the pattern addresses, each with the counters and
// phase of its own dot.
template <bool kNotices>
void owed_tail_steps(Console& c, PpuState& p, int from, int to) {
    Machine& m = c.m;
    const int line = p.scanline;
    const uint64_t count = p.ppu_dot_count;  // dot to - 1's
    const uint8_t phase = m.dot_phase;
    auto at_dot = [&](int d) {
        p.ppu_dot_count = count - static_cast<uint64_t>(to - 1 - d);
        p.dot = d;
        m.dot_phase = static_cast<uint8_t>((d - from) % 3);
    };
    const bool mmc3 = kNotices && mmc3_counter_hook_installed(c);
    if (from <= 320) {
        // Every dot of 257-320 holds OAMADDR at 0.
        p.oam_addr = 0;
        const int last = to - 1 < 320 ? to - 1 : 320;
        for (int slot = (from - 257) >> 3; slot < 8; slot++) {
            const int low = 261 + 8 * slot;
            if (low > last) break;
            if (low >= from && low + 2 <= last) {
                // The MMC3 counter ignores an address at the level of A12 it
                // last saw.
                const bool unchanged = mmc3 && slot_fetch_a12(p, line, slot) == mmc3_a12_high(c);
                if (kNotices && !unchanged) {
                    at_dot(low);
                    sprite_load_noticed(c, p, line, slot);
                } else {
                    sprite_load_quiet(c, p, line, slot);
                }
                continue;
            }
            if (low >= from) {
                if (kNotices) at_dot(low);
                sprite_fetch_low(c, p, line, slot);
            }
            if (low + 2 > last) break;
            if (low + 2 >= from) sprite_fetch_high(c, p, line, slot);
        }
    }
    const int prefetch_end = to < 338 ? to : 338;
    int d = from > 321 ? from : 321;
    if (d == 321 && prefetch_end == 338) {
        // The whole prefetch: two tiles and dot 337's reload and nametable
        // fetch, with the shifters held in a local.
        uint64_t x = bg_shifters(p);
        for (int tile = 0; tile < 2; tile++) {
            x = reloaded(p, shifted(x));
            fetch_nametable_plain<false>(c, p);
            fetch_attribute_plain(c, p);
            if (kNotices) at_dot(325 + 8 * tile);
            fetch_pattern_lo_plain<kNotices>(c, p);
            fetch_pattern_hi_plain<false>(c, p);
            increment_coarse_x(p);
            x = shifted_by(x, 7);
        }
        set_bg_shifters(p, reloaded(p, shifted(x)));
        fetch_nametable_plain<false>(c, p);
        d = 338;
    }
    for (; d < prefetch_end; d++) {
        if (kNotices) at_dot(d);
        switch ((d - 1) & 7) {
            case 0: fetch_phase<0, false>(c, p); break;
            case 1: fetch_phase<1, false>(c, p); break;
            case 2: fetch_phase<2, false>(c, p); break;
            case 3: fetch_phase<3, false>(c, p); break;
            case 4: fetch_phase<4, kNotices>(c, p); break;
            case 5: fetch_phase<5, false>(c, p); break;
            case 6: fetch_phase<6, false>(c, p); break;
            default: fetch_phase<7, false>(c, p); break;
        }
    }
    if (to > 339) p.sprite_x_pending = 0;
    if (kNotices) {
        p.ppu_dot_count = count;
        p.dot = to;
        m.dot_phase = phase;
    }
}

// Dots from .. to - 1 of 258-339 of a visible line, owed by owe_tail.
void owed_tail_run(Console& c, PpuState& p, int from, int to) {
    p.owed_from = 0;
    p.line_target = 0;
    // The fields come back with a loaded state: run only inside the line.
    if (static_cast<unsigned>(p.scanline) >= 240u || from < 258 || to < from || to > 340) return;
    if (c.links.ppu_address_seen)
        owed_tail_steps<true>(c, p, from, to);
    else
        owed_tail_steps<false>(c, p, from, to);
}

}  // namespace

void owed_dots_run(Console& c) {
    PpuState& p = c.m.ppu;
    const int from = p.owed_from, to = p.dot;  // dots from .. to - 1
    if (from > 256) return owed_tail_run(c, p, from, to);
    // The fields come back with a loaded state: draw only inside the line.
    const bool valid = in_line(p) && from >= 2 && from <= to && to <= 256 &&
                       p.sprite_clock + static_cast<unsigned>(to - from) <= kSpriteClockEnd;
    p.owed_from = 0;
    p.line_target = 0;
    if (!valid) return;
    const uint8_t mask = p.mask;
    const CellStyle style = cell_style(c, mask);
    const unsigned fine_shift = 15u - p.fine_x;
    uint64_t x = bg_shifters(p);
    unsigned k = p.sprite_clock;
    uint16_t scratch[256];
    uint16_t* out = (c.current_frame ? c.current_frame + p.scanline * 256 : scratch) + (from - 1);
    uint16_t cells[32];
    for (unsigned i = 0; i < 32; i++) cells[i] = static_cast<uint16_t>((p.palette[i] & style.colour_mask) | style.emphasis);
    int d = from;
    if (d < 9) {
        // Columns 1-7, under the left-column masks. Dot 1 has no fetch or
        // shift, so dots 2-8 are phases 1-7 of the first tile.
        uint8_t left = mask;
        if (!(mask & 0x02)) left &= static_cast<uint8_t>(~0x08);
        if (!(mask & 0x04)) left &= static_cast<uint8_t>(~0x10);
        const int end = to < 9 ? to : 9;
        if (d < end) owed_span(c, p, x, k, fine_shift, left, cells, out, d - 1, end - 1);
        d = end;
    }
    if (const int phase = (d - 1) & 7; phase && d < to) {
        const int end = to - d < 8 - phase ? phase + (to - d) : 8;
        owed_span(c, p, x, k, fine_shift, mask, cells, out, phase, end);
        d += end - phase;
    }
    for (; d + 8 <= to; d += 8) owed_tile(c, p, x, k, fine_shift, mask, cells, out);
    if (d < to) owed_span(c, p, x, k, fine_shift, mask, cells, out, 0, to - d);
    set_bg_shifters(p, x);
    p.sprite_clock = static_cast<uint16_t>(k);
}

}  // namespace ppu
