// Stand-in sound unit: keeps the cycle parity the DMA engines need and the
// DMC cancel of $4015. Replaced by the full sound unit.
#include "apu/apu.h"

#include <cstring>

#include "core/console.h"

void apu_power_on(Console& c) { std::memset(&c.m.apu, 0, sizeof c.m.apu); }

void apu_reset(Console& c) { c.m.apu.apu_parity = 0; }

void apu_step(Console& c) { c.m.apu.apu_parity ^= 1; }

void apu_write(Console& c, uint16_t address, uint8_t value) {
    if (address == 0x4015 && !(value & 0x10)) {
        c.m.dmc_dma_pending = 0;
        c.m.dmc_dma_dummy = 0;
    }
}

uint8_t apu_peek_status(Console& c) { return static_cast<uint8_t>(c.m.open_bus & 0x20); }

uint8_t apu_read_status(Console& c) {
    uint8_t v = apu_peek_status(c);
    c.m.irq_lines &= static_cast<uint8_t>(~IRQ_FRAME);
    return v;
}

void dmc_deliver(Console& c, uint8_t) { c.m.dmc_dma_pending = 0; }
