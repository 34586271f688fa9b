// Controller ports: $4016 / $4017 reads and the $4016 input latch.
#pragma once
#include <cstdint>

struct Console;

void ports_reset(Console& c);
// port 0 = $4016, 1 = $4017; returns the bits the port drives merged with open bus.
uint8_t port_read(Console& c, int port);
uint8_t port_peek(Console& c, int port);
void port_write_latch(Console& c, uint8_t value);
// A $4016 write: the CPU's output register takes the bits at once, and they
// reach the controllers (port_write_latch) at the next change into the put
// half of an APU cycle, so a strobe pulse shorter than that on the other
// half is never seen.
void port_write_output(Console& c, uint8_t value);
// Called once per CPU cycle after the sound unit's step while an output is
// pending.
void port_output_cycle(Console& c);
