// The per-cycle entry of the picture unit and its fast paths. Each fast path
// runs dots whose effects are fully known in advance in fewer steps, with the
// same results as the plain dot sequence in ppu_render.cpp: the same state,
// the same pixels, the same board calls with ppu_dot_count and dot_phase as
// the plain sequence has them, and irq_sample taken after the first dot.
// Console::exact_ppu_only turns them off so tests can compare both.
#include "core/console.h"
#include "ppu/ppu.h"
#include "ppu/ppu_internal.h"

using namespace ppu;

namespace {

// Visible-line background work of a dot with (dot - 1) mod 8 = P, for dots
// 9-255 (and the prefetch dots 321-337): the board's per-tile features
// (split, extended attributes) are off, so the tile always comes from the
// nametable pages.
template <int P>
inline __attribute__((always_inline)) void fetch_phase(Console& c, PpuState& p) {
    shift_background(p);
    if constexpr (P == 0) {
        reload_background(p);
        fetch_nametable_plain(c, p);
    } else if constexpr (P == 2) {
        fetch_attribute_plain(c, p);
    } else if constexpr (P == 4) {
        fetch_pattern_lo_plain(c, p);
    } else if constexpr (P == 6) {
        fetch_pattern_hi_plain(c, p);
    } else if constexpr (P == 7) {
        increment_coarse_x(p);
    }
}

// One visible dot of 9-255 that is neither dot 65 nor the overflow dot.
template <int P>
inline __attribute__((always_inline)) void visible_dot(Console& c, PpuState& p) {
    p.ppu_dot_count++;
    const int d = p.dot;
    fetch_phase<P>(c, p);
    output_pixel_middle(c, p, p.scanline, d - 1);
    p.dot = d + 1;
}

// One prefetch dot of 321-337 on a visible line.
template <int P>
inline __attribute__((always_inline)) void prefetch_dot(Console& c, PpuState& p) {
    p.ppu_dot_count++;
    fetch_phase<P>(c, p);
    p.dot++;
}

template <int P>
void visible_three(Console& c) {
    Machine& m = c.m;
    PpuState& p = m.ppu;
    m.dot_phase = 0;
    visible_dot<P>(c, p);
    m.irq_sample = m.irq_lines;
    m.dot_phase = 1;
    visible_dot<(P + 1) & 7>(c, p);
    m.dot_phase = 2;
    visible_dot<(P + 2) & 7>(c, p);
}

template <int P>
void prefetch_three(Console& c) {
    Machine& m = c.m;
    PpuState& p = m.ppu;
    m.dot_phase = 0;
    prefetch_dot<P>(c, p);
    m.irq_sample = m.irq_lines;
    m.dot_phase = 1;
    prefetch_dot<(P + 1) & 7>(c, p);
    m.dot_phase = 2;
    prefetch_dot<(P + 2) & 7>(c, p);
}

using CycleFn = void (*)(Console&);
const CycleFn kVisibleThree[8] = {visible_three<0>, visible_three<1>, visible_three<2>, visible_three<3>,
                                  visible_three<4>, visible_three<5>, visible_three<6>, visible_three<7>};
const CycleFn kPrefetchThree[8] = {prefetch_three<0>, prefetch_three<1>, prefetch_three<2>, prefetch_three<3>,
                                   prefetch_three<4>, prefetch_three<5>, prefetch_three<6>, prefetch_three<7>};

using DotFn = void (*)(Console&, PpuState&);
template <int P>
void visible_single(Console& c, PpuState& p) {
    visible_dot<P>(c, p);
}
const DotFn kVisibleSingle[8] = {visible_single<0>, visible_single<1>, visible_single<2>, visible_single<3>,
                                 visible_single<4>, visible_single<5>, visible_single<6>, visible_single<7>};

// Three dots in which nothing but the counters move.
inline void counters_three(Machine& m) {
    m.ppu.ppu_dot_count += 3;
    m.ppu.dot += 3;
    m.irq_sample = m.irq_lines;
}

// Dots 258-320 of a visible line with rendering on: the overflow dot is
// never this late (the scan ends by dot 241), so only the sprite-slot fetch
// notifications at 261, 269, ..., 317 remain.
void sprite_fetch_three(Console& c) {
    Machine& m = c.m;
    PpuState& p = m.ppu;
    const int d = p.dot;
    if (!c.links.ppu_address_seen) {
        counters_three(m);
        return;
    }
    for (int i = 0; i < 3; i++) {
        m.dot_phase = static_cast<uint8_t>(i);
        p.ppu_dot_count++;
        const int dd = d + i;
        if (((dd - 257) & 7) == 4) c.links.ppu_address_seen(c, p.sprite_fetch_addr[(dd - 257) >> 3]);
        p.dot = dd + 1;
        if (i == 0) m.irq_sample = m.irq_lines;
    }
}

// The board's per-tile features need the plain sequence.
inline bool tile_features_on(const Console& c) {
    return (c.m.cart.split_active && c.links.split_tile_source) || (c.m.cart.ext_attribute && c.m.ppu.ext_ram_offset);
}

// First dot d of a three-dot group of a visible line: the overflow dot must
// not fall inside the group.
inline bool overflow_clear(const PpuState& p, int d) {
    return static_cast<unsigned>(p.overflow_dot - d) >= 3u;
}

// One dot, through the single-dot fast step when it applies.
inline void any_dot(Console& c) {
    PpuState& p = c.m.ppu;
    const int d = p.dot;
    if (!c.exact_ppu_only && p.scanline < 240 && d >= 9 && d <= 255 && d != 65 && d != p.overflow_dot &&
        (p.mask & kRenderBits) && !tile_features_on(c)) {
        kVisibleSingle[(d - 1) & 7](c, p);
        return;
    }
    general_dot(c);
}

}  // namespace

void ppu_run_cycle(Console& c) {
    Machine& m = c.m;
    PpuState& p = m.ppu;
    if (!c.exact_ppu_only) {
        const int d = p.dot;
        const int line = p.scanline;
        if (line < 240) {
            if (p.mask & kRenderBits) {
                if (d >= 9 && d <= 253) {
                    if (static_cast<unsigned>(d - 63) >= 3u && overflow_clear(p, d) && !tile_features_on(c)) {
                        kVisibleThree[(d - 1) & 7](c);
                        m.dot_phase = 2;
                        return;
                    }
                } else if (d >= 258 && d <= 318) {
                    sprite_fetch_three(c);
                    m.dot_phase = 2;
                    return;
                } else if (d >= 321 && d <= 335 && !tile_features_on(c)) {
                    kPrefetchThree[(d - 1) & 7](c);
                    m.dot_phase = 2;
                    return;
                }
            } else if (d >= 258 && d <= 337) {
                counters_three(m);
                m.dot_phase = 2;
                return;
            }
        } else if (line != c.timing->prerender_line && d >= 2 && d <= 337) {
            counters_three(m);
            m.dot_phase = 2;
            return;
        }
    }
    m.dot_phase = 0;
    any_dot(c);
    m.irq_sample = m.irq_lines;
    m.dot_phase = 1;
    any_dot(c);
    m.dot_phase = 2;
    any_dot(c);
}

void ppu_dot(Console& c) { any_dot(c); }
