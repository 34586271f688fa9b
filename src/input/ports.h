// Controller ports: $4016 / $4017 reads and the $4016 input latch.
#pragma once
#include <cstdint>

struct Console;

void ports_reset(Console& c);
// port 0 = $4016, 1 = $4017; returns the bits the port drives merged with open bus.
uint8_t port_read(Console& c, int port);
uint8_t port_peek(Console& c, int port);
void port_write_latch(Console& c, uint8_t value);
