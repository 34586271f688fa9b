// Family BASIC keyboard and the Oeka Kids tablet: devices clocked by the
// $4016 output bits rather than by reads.
#include "fds/tape.h"
#include "input/accessory_devices.h"

namespace {

// Output bit 2 enables the keyboard; a falling bit 1 after half 1 moves to
// the next row and bit 0 returns to row 0.
void keyboard_write(Console& c, uint8_t value) {
    // The data recorder records output bit 0 of every write.
    if (c.tape) tape_record_bit(*c.tape, c.m.cycle_count, value);
    AccessoryRegs& r = c.m.ports.accessory;
    if (value & 4) {
        if (r.keyboard_half == 1 && !(value & 2)) r.keyboard_row = static_cast<uint8_t>((r.keyboard_row + 1) % 10);
        if (value & 1) r.keyboard_row = 0;
    }
    r.keyboard_half = (value >> 1) & 1;
}

uint8_t keyboard_read(Console& c, int port, uint8_t v, bool) {
    const AccessoryRegs& r = c.m.ports.accessory;
    uint8_t out = c.m.ports.out_bits;
    if (port == 0) {
        // The data recorder's playback bit: D1 while output bit 1 is set.
        if ((out & 2) && c.tape) v = static_cast<uint8_t>(v | tape_play_bit(*c.tape, c.m.cycle_count));
        return v;
    }
    if (!(out & 4)) return v;
    unsigned row = r.keyboard_row, half = r.keyboard_half & 1;
    uint8_t keys = 0;
    if (row < 9) keys = c.input->acc.keys[row * 2 + half].load(std::memory_order_relaxed);
    return static_cast<uint8_t>(v | (~keys & 0x1E));
}

// Oeka Kids: output bit 0 clear loads x, y and buttons; with bit 0 set a
// rising bit 1 shifts the word out from its top.
void tablet_write(Console& c, uint8_t value) {
    AccessoryRegs& r = c.m.ports.accessory;
    AccessoryInputs& a = c.input->acc;
    if (!(value & 1)) {
        r.tablet_word = uint32_t(a.tablet_x.load(std::memory_order_relaxed)) << 10 |
                        uint32_t(a.tablet_y.load(std::memory_order_relaxed)) << 2 |
                        (a.tablet_buttons.load(std::memory_order_relaxed) & 3);
    } else if ((value & 2) && !r.tablet_clock) {
        r.tablet_word = (r.tablet_word << 1) & 0x7FFFF;
    }
    r.tablet_clock = (value >> 1) & 1;
}

uint8_t tablet_read(Console& c, int port, uint8_t v, bool) {
    uint8_t out = c.m.ports.out_bits;
    if (port != 1 || !(out & 1)) return v;
    if (!(out & 2)) return v | 0x04;
    return (c.m.ports.accessory.tablet_word >> 18) & 1 ? v : v | 0x08;
}

}  // namespace

const AccessoryHooks kKeyboardHooks = {nullptr, keyboard_write, keyboard_read};
const AccessoryHooks kOekaKidsHooks = {nullptr, tablet_write, tablet_read};
