// Button mats and sensor pads: the Power Pad, the Family Trainer mat and
// the Exciting Boxing bag.
#include "input/accessory_devices.h"

namespace {

unsigned mat(const Console& c) { return c.input->acc.mat.load(std::memory_order_relaxed); }

uint32_t serial(unsigned bits, const int* order, int n) {
    uint32_t word = 0xFFFFFFFFu << n;
    for (int k = 0; k < n; k++) word |= ((bits >> order[k]) & 1u) << k;
    return word;
}

// Power Pad: the mat's wiring sends buttons 2,1,5,9,6,10,11,7 on D3 and
// 4,3,12,8 on D4.
void power_pad_latch(Console& c) {
    static constexpr int kD3[] = {1, 0, 4, 8, 5, 9, 10, 6};
    static constexpr int kD4[] = {3, 2, 11, 7};
    unsigned m = mat(c);
    c.m.ports.shift[2] = serial(m, kD3, 8);
    c.m.ports.shift[3] = serial(m, kD4, 4);
}

uint8_t power_pad_read(Console& c, int port, uint8_t v, bool advance) {
    if (port != 1) return v;
    v = static_cast<uint8_t>(v | bit0(c, 2) << 3 | bit0(c, 3) << 4);
    shift_right(c, 2, advance);
    shift_right(c, 3, advance);
    return v;
}

// Family Trainer: output bits 2, 1, 0 (active low) select the rows of
// buttons 1-4, 5-8 and 9-12; a pressed button reads 0.
uint8_t trainer_read(Console& c, int port, uint8_t v, bool) {
    if (port != 1) return v;
    unsigned m = mat(c), out = c.m.ports.out_bits, nibble = 0;
    if (!(out & 4)) nibble |= m & 0xF;
    if (!(out & 2)) nibble |= (m >> 4) & 0xF;
    if (!(out & 1)) nibble |= (m >> 8) & 0xF;
    nibble ^= 0xF;
    return static_cast<uint8_t>(v | (nibble & 1) << 4 | ((nibble >> 1) & 1) << 3 | ((nibble >> 2) & 1) << 2 |
                                ((nibble >> 3) & 1) << 1);
}

// Exciting Boxing: output bit 1 picks which four of the eight sensors.
uint8_t boxing_read(Console& c, int port, uint8_t v, bool) {
    if (port != 1) return v;
    unsigned s = c.input->acc.sensors.load(std::memory_order_relaxed);
    unsigned nibble = (c.m.ports.out_bits & 2) ? s >> 4 : s;
    return static_cast<uint8_t>(v | (nibble & 0xF) << 1);
}

}  // namespace

const AccessoryHooks kPowerPadHooks = {power_pad_latch, nullptr, power_pad_read};
const AccessoryHooks kTrainerHooks = {nullptr, nullptr, trainer_read};
const AccessoryHooks kBoxingHooks = {nullptr, nullptr, boxing_read};
