// Small pieces shared by the boards with interrupt counters: the A12 edge
// filter of the MMC3-style scan-line counters and the common mirroring
// decodes.
#pragma once
#include <cstdint>

#include "cart/board.h"

// Picture-unit A12 watcher with the MMC3's filter: a rise counts only when
// A12 has been low for at least 10 dots, so the eight sprite fetches of a
// line clock once.
struct A12Filter {
    uint8_t high;
    uint8_t reserved[7];
    uint64_t fell_at;  // ppu_dot_count when A12 last went low
};

// True when this address is a rise of A12 that passes the filter.
inline bool a12_filter_rise(A12Filter& f, uint64_t now, uint16_t address) {
    if (address & 0x1000) {
        if (f.high) return false;
        f.high = 1;
        return now - f.fell_at >= 10;
    }
    if (f.high) {
        f.high = 0;
        f.fell_at = now;
    }
    return false;
}

// Mirroring from two register bits in the order vertical, horizontal,
// single-A, single-B (the most common decode on these boards).
inline void set_mirroring_vhab(Console& c, int bits) {
    static const uint8_t kCodes[4] = {MIRROR_VERTICAL, MIRROR_HORIZONTAL, MIRROR_SINGLE_A, MIRROR_SINGLE_B};
    set_mirroring(c, kCodes[bits & 3]);
}

inline void irq_assert(Console& c) { cart_irq(c, true); }
inline void irq_release(Console& c) { cart_irq(c, false); }
