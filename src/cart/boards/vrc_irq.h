// The IRQ counter shared by the VRC4, VRC6 and VRC7: an 8-bit up-counter
// that reloads from its latch and raises the IRQ when it passes FF. It is
// clocked every CPU cycle in cycle mode, or once per scan line through a
// prescaler that counts 341 picture-unit dots in steps of three (one CPU
// cycle), so a "line" lasts 113 or 114 cycles.
#pragma once
#include <cstdint>

#include "cart/board.h"

struct VrcIrq {
    uint8_t latch;
    uint8_t counter;
    uint8_t control;     // bit 0 enable after acknowledge, bit 1 enable, bit 2 cycle mode
    uint8_t reserved;
    int32_t prescaler;   // dots left in the current scan line (reset 341)
};

constexpr int32_t kVrcPrescalerReset = 341;

inline void vrc_irq_reset(VrcIrq& q) { q = VrcIrq{0, 0, 0, 0, kVrcPrescalerReset}; }

inline void vrc_irq_write_latch(VrcIrq& q, uint8_t value) { q.latch = value; }

inline void vrc_irq_write_control(Console& c, VrcIrq& q, uint8_t value) {
    cart_irq(c, false);
    q.control = value;
    if (value & 2) {
        q.counter = q.latch;
        q.prescaler = kVrcPrescalerReset;
    }
}

inline void vrc_irq_acknowledge(Console& c, VrcIrq& q) {
    cart_irq(c, false);
    q.control = static_cast<uint8_t>((q.control & ~2u) | ((q.control & 1u) << 1));
}

// One CPU cycle.
inline void vrc_irq_cycle(Console& c, VrcIrq& q) {
    if (!(q.control & 2)) return;
    if (!(q.control & 4)) {
        q.prescaler -= 3;
        if (q.prescaler > 0) return;
        q.prescaler += kVrcPrescalerReset;
    }
    if (q.counter == 0xFF) {
        q.counter = q.latch;
        cart_irq(c, true);
    } else {
        q.counter++;
    }
}
