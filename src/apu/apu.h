// Sound unit interface used by the bus and the frame loop.
#pragma once
#include <cstdint>

struct Console;

void apu_power_on(Console& c);
void apu_reset(Console& c);
void apu_step(Console& c);
void apu_write(Console& c, uint16_t address, uint8_t value);
uint8_t apu_read_status(Console& c);
// $4015 without side effects (reports, cheat search).
uint8_t apu_peek_status(Console& c);
// The DMA service hands over the fetched sample byte.
void dmc_deliver(Console& c, uint8_t byte);
