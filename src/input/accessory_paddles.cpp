// Arkanoid (Vaus) paddles: the knob's 8-bit value goes out from its top bit,
// inverted, one bit per read; the fire button is a plain bit.
#include "input/accessory_devices.h"

namespace {

void paddle_latch(Console& c) {
    c.m.ports.shift[2] = uint32_t(c.input->acc.paddle.load(std::memory_order_relaxed)) << 24;
}

uint8_t knob_bit(Console& c, bool advance) {
    uint8_t bit = (c.m.ports.shift[2] >> 31) ? 0 : 1;
    if (advance) c.m.ports.shift[2] <<= 1;
    return bit;
}

uint8_t fire(const Console& c) { return c.input->acc.fire.load(std::memory_order_relaxed) ? 1 : 0; }

// NES: knob on $4017 D4, fire on D3.
uint8_t nes_read(Console& c, int port, uint8_t v, bool advance) {
    if (port != 1) return v;
    return static_cast<uint8_t>(v | knob_bit(c, advance) << 4 | fire(c) << 3);
}

// Famicom: knob on $4017 D1, fire on $4016 D1.
uint8_t famicom_read(Console& c, int port, uint8_t v, bool advance) {
    if (port == 0) return static_cast<uint8_t>(v | fire(c) << 1);
    return static_cast<uint8_t>(v | knob_bit(c, advance) << 1);
}

}  // namespace

const AccessoryHooks kArkanoidHooks = {paddle_latch, nullptr, nes_read};
const AccessoryHooks kArkanoidFcHooks = {paddle_latch, nullptr, famicom_read};
