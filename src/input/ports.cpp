// The standard controller protocol on the two ports: $4016 writes latch the
// buttons while the strobe is high, and every read clocks one button out.
#include "input/ports.h"

#include "core/console.h"
#include "input/accessories.h"
#include "input/input_host.h"

namespace {

// Moves Start to the Select position: on the arcade boards the Start button
// of the cabinet is wired where the console pad has Select.
inline uint8_t vs_wiring(uint8_t pad) {
    return static_cast<uint8_t>((pad & ~(PAD_START | PAD_SELECT)) | ((pad & PAD_START) ? PAD_SELECT : 0));
}

inline uint8_t pad_byte(const Console& c, int player) {
    if (!c.input) return 0;
    if (player == 0) {
        int16_t o = c.input->player1_override.load(std::memory_order_relaxed);
        if (o >= 0) return static_cast<uint8_t>(o);
    }
    return c.input->pad[player].load(std::memory_order_relaxed);
}

inline void latch(Console& c) {
    for (int p = 0; p < 2; p++) {
        uint8_t b = pad_byte(c, p);
        if (c.vs_system) b = vs_wiring(b);
        c.m.ports.shift[p] = 0xFFFFFF00u | b;
    }
    accessory_latch(c);
}

inline uint8_t microphone(const Console& c) {
    return c.input && c.input->microphone.load(std::memory_order_relaxed) ? 0x04 : 0;
}

// What the CPU sees on a port whose serial output is `bit`.
inline uint8_t port_value(const Console& c, int port, uint8_t bit) {
    if (c.vs_system) {
        if (port == 0 && (pad_byte(c, 0) & PAD_SELECT)) bit |= 0x20;  // coin
        return bit;
    }
    uint8_t v = static_cast<uint8_t>((c.m.open_bus & 0xE0) | bit);
    if (port == 0) v |= microphone(c);
    return v;
}

}  // namespace

void ports_reset(Console& c) {
    PortState& p = c.m.ports;
    p.strobe = 0;
    p.out_bits = 0;
    p.cpu_out = 0;
    p.cpu_out_pending = 0;
    for (uint32_t& s : p.shift) s = 0;
    p.accessory = AccessoryRegs{};
}

uint8_t port_peek(Console& c, int port) {
    port &= 1;
    uint8_t bit = static_cast<uint8_t>(c.m.ports.shift[port] & 1);
    if (c.m.ports.strobe) {
        // While the strobe is high the register follows the A button.
        uint8_t b = pad_byte(c, port);
        if (c.vs_system) b = vs_wiring(b);
        bit = b & 1;
    }
    return accessory_read(c, port, port_value(c, port, bit), false);
}

uint8_t port_read(Console& c, int port) {
    port &= 1;
    if (c.m.ports.strobe) latch(c);
    uint8_t v = port_value(c, port, static_cast<uint8_t>(c.m.ports.shift[port] & 1));
    v = accessory_read(c, port, v, true);
    c.m.ports.shift[port] = (c.m.ports.shift[port] >> 1) | 0x80000000u;
    return v;
}

void port_write_output(Console& c, uint8_t value) {
    PortState& p = c.m.ports;
    p.cpu_out = value & 7;
    p.cpu_out_pending = 1;
}

void port_output_cycle(Console& c) {
    PortState& p = c.m.ports;
    // apu_parity 0 after the step: this cycle is a put cycle.
    if (c.m.apu.apu_parity != 0) return;
    p.cpu_out_pending = 0;
    port_write_latch(c, p.cpu_out);
}

void port_write_latch(Console& c, uint8_t value) {
    PortState& p = c.m.ports;
    uint8_t old = p.strobe;
    p.out_bits = value & 7;
    p.strobe = value & 1;
    accessory_write(c, value);
    if (old || p.strobe) latch(c);
}
