// Stand-in controller ports: two standard controllers with nothing pressed.
// Replaced by the full port protocol.
#include "input/ports.h"

#include "core/console.h"

void ports_reset(Console& c) {
    c.m.ports.strobe = 0;
    c.m.ports.shift[0] = c.m.ports.shift[1] = 0;
}

uint8_t port_peek(Console& c, int port) {
    return static_cast<uint8_t>((c.m.open_bus & 0xE0) | (c.m.ports.shift[port & 1] & 1));
}

uint8_t port_read(Console& c, int port) {
    uint8_t v = port_peek(c, port);
    if (!c.m.ports.strobe) c.m.ports.shift[port & 1] = (c.m.ports.shift[port & 1] >> 1) | 0x80;
    return v;
}

void port_write_latch(Console& c, uint8_t value) {
    c.m.ports.latch_out = value;
    c.m.ports.strobe = value & 1;
    if (c.m.ports.strobe) c.m.ports.shift[0] = c.m.ports.shift[1] = 0;
}
