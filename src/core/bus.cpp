#include "core/bus.h"

#include <cstdio>
#include <cstring>

#include "apu/apu.h"
#include "apu/apu_clock.h"
#include "cart/board.h"
#include "cart/vs_system.h"
#include "core/bus_cycle.h"
#include "core/console.h"
#include "core/cpu.h"
#include "input/ports.h"
#include "ppu/ppu.h"
#include "ppu/ppu_batch.h"

// The rare parts of a cycle (bus_cycle.h), out of line.
void bus_pal_extra_dot(Console& c) {
    Machine& m = c.m;
    if (++m.pal_dot_counter == 5) {
        m.pal_dot_counter = 0;
        ppu_dot(c);
    }
}

void bus_port_cycle(Console& c) {
    apu_sync(c);  // the port reads the APU cycle's half
    port_output_cycle(c);
}

void bus_cycle_slow(Console& c) {
    if (!c.cycle_extras) {
        apu_tick_stepped(c);
        if (c.m.ports.cpu_out_pending) bus_port_cycle(c);
        return;
    }
    if (c.timing->pal_dots) bus_pal_extra_dot(c);
    if (c.apu_batch_held)
        c.apu_batch_held--;
    else
        apu_tick_stepped(c);
    if (c.m.ports.cpu_out_pending) bus_port_cycle(c);
    if (c.links.cpu_cycle) c.links.cpu_cycle(c);
}

void clock_tick(Console& c) { bus_tick(c); }

void raise_nmi(Console& c) {
    Machine& m = c.m;
    m.cpu.nmi_pending = 1;
    m.cpu.nmi_cycle = static_cast<int64_t>(m.cycle_count) - (m.dot_phase == 0 ? 1 : 0);
}

static inline uint8_t read_high(Console& c, uint16_t address) {
    uint8_t v = c.links.prg[(address >> 13) & 3][address & 0x1FFF];
    if (c.rom_patch) v = c.rom_patch(c, address, v);
    if (c.links.prg_read_filter) v = c.links.prg_read_filter(c, address, v);
    return v;
}

static inline uint8_t read_low_default(Console& c, uint16_t address) {
    if (c.links.read_low) return c.links.read_low(c, address);
    if (address >= 0x6000 && c.m.cart.prg_ram_enabled) return c.links.prg_ram_window[address & 0x1FFF];
    return c.m.open_bus;
}

uint8_t cpu_peek(Console& c, uint16_t address) {
    if (address < 0x2000) return c.m.ram[address & 0x7FF];
    if (address >= 0x8000) {
        uint8_t v = c.links.prg[(address >> 13) & 3][address & 0x1FFF];
        if (c.rom_patch) v = c.rom_patch(c, address, v);
        return v;
    }
    if (address < 0x4000) return ppu_peek_register(c, address & 7);
    if (address < 0x4020) {
        if (address == 0x4015) return apu_peek_status(c);
        if (address == 0x4016 || address == 0x4017) return port_peek(c, address & 1);
        return c.m.open_bus;
    }
    return read_low_default(c, address);
}

uint8_t cpu_read_filtered(Console& c, uint16_t address) {
    if (address >= 0x8000) return read_high(c, address);
    return cpu_peek(c, address);
}

// The read map with the registers' side effects.
static inline uint8_t bus_read(Console& c, uint16_t address) {
    if (address < 0x2000) return c.m.ram[address & 0x7FF];
    if (address >= 0x8000) return read_high(c, address);
    if (address < 0x4000) return ppu_read_register(c, address & 7);
    if (address < 0x4020) {
        if (address == 0x4015) return apu_read_status(c);
        if (address == 0x4016 || address == 0x4017) return port_read(c, address & 1);
        return c.m.open_bus;
    }
    return read_low_default(c, address);
}

// A CPU read's value on the data buses. $4015 is inside the CPU chip and
// drives only its internal bus; an unmapped read after it still sees the
// older value of the external bus.
static inline void latch_read(Machine& m, uint16_t address, uint8_t v) {
    m.cpu_bus = v;
    if (address != 0x4015) m.open_bus = v;
}

// One DMA cycle: the first clears the halt, the next the DMC's dummy cycle.
static void dma_cycle(Console& c) {
    if (c.m.dma_halt)
        c.m.dma_halt = 0;
    else
        c.m.dmc_dma_dummy = 0;
    clock_tick(c);
}

// A DMA cycle in which the halted CPU repeats its read. The controller port
// is clocked by that repeated read only once after each DMA read.
static void halt_cycle(Console& c, uint16_t address) {
    dma_cycle(c);
    bool port = address == 0x4016 || address == 0x4017;
    if (port) {
        if (c.m.dma_port_read_done) return;
        c.m.dma_port_read_done = 1;
        latch_read(c.m, address, port_read(c, address & 1));
        return;
    }
    latch_read(c.m, address, bus_read(c, address));
}

// A DMA read of `address` while the CPU is halted on a read of `cpu_address`.
// Returns the value on the external bus; `taken` receives the byte the DMA
// unit takes (the sample byte or the sprite byte).
// The $4000-$401F registers are selected by the CPU's address, not the
// DMA's: a DMA read of $4000-$401F sees the external bus unless the halted
// CPU is reading in that range, and while it is, any DMA read whose low five
// bits are $15-$17 also reads the status (clearing the frame flag) or clocks
// the controller port.
// - The status is read inside the chip: the DMA takes it (bit 5 as the bus
//   had it), the external bus keeps what memory put there.
// - The port's buffers drive D0-D4 of the external bus. They overpower a
//   floating bus and the cartridge; against the work RAM the low level wins.
static uint8_t dma_read(Console& c, uint16_t address, uint16_t cpu_address, uint8_t& taken) {
    Machine& m = c.m;
    uint8_t v = address >= 0x4000 && address < 0x4020 ? m.open_bus : cpu_read_filtered(c, address);
    taken = v;
    if ((cpu_address & 0xFFE0) != 0x4000) return v;
    unsigned reg = address & 0x1F;
    if (reg == 0x15) {
        taken = static_cast<uint8_t>((apu_read_status(c) & ~0x20) | (v & 0x20));
    } else if (reg == 0x16 || reg == 0x17) {
        uint8_t port = static_cast<uint8_t>(port_read(c, reg & 1) & 0x1F);
        if (address < 0x2000)
            v &= static_cast<uint8_t>(port | 0xE0);
        else
            v = static_cast<uint8_t>((v & 0xE0) | port);
        taken = v;
    }
    return v;
}

// Out of line: the CPU's read path stays small without it.
void bus_dma_service(Console& c, uint16_t address) {
    Machine& m = c.m;
    ppu_settle(c);  // the DMA's reads see the picture unit as it stands
    m.dma_port_read_done = 0;
    halt_cycle(c, address);
    unsigned n = 0;
    uint8_t latch = 0;
    while (m.dmc_dma_pending || m.oam_dma_pending) {
        if (apu_parity_now(c) == 0) {
            if (m.dmc_dma_pending && !m.dma_halt && !m.dmc_dma_dummy) {
                dma_cycle(c);
                m.dma_port_read_done = 0;
                uint8_t sample = 0;
                m.open_bus = dma_read(c, m.apu.dmc.current_address, address, sample);
                dmc_deliver(c, sample);
                m.dmc_dma_pending = 0;
            } else if (m.oam_dma_pending && (n & 1) == 0) {
                dma_cycle(c);
                m.dma_port_read_done = 0;
                m.open_bus = dma_read(c, static_cast<uint16_t>(m.oam_dma_page * 256 + n / 2), address, latch);
                n++;
            } else {
                halt_cycle(c, address);
            }
        } else {
            if (m.oam_dma_pending && (n & 1) == 1) {
                dma_cycle(c);
                m.dma_port_read_done = 0;
                // The DMA writes $2004 like the CPU: at OAMADDR, which steps;
                // while the picture unit renders, the byte is not stored. The
                // register file first brings the picture unit (the sprite
                // evaluation reading OAM) up to this cycle.
                ppu_write_register(c, 4, latch);
                m.open_bus = latch;  // the write to $2004 drives the bus
                n++;
                if (n == 512) m.oam_dma_pending = 0;
            } else {
                halt_cycle(c, address);
            }
        }
    }
    m.dma_halt = 0;
}

uint8_t bus_read_other(Console& c, uint16_t address) {
    ppu_settle(c);  // board and port reads may look at the picture unit's counters
    uint8_t v = bus_read(c, address);
    latch_read(c.m, address, v);
    if (c.bus_observer) c.bus_observer(c, address, v, false);
    return v;
}

uint8_t cpu_read(Console& c, uint16_t address) { return bus_read_inline(c, address); }

static void log_mapper_write(Console& c, uint16_t address, uint8_t value) {
    if (c.mapper_log == 1 || c.mapper_log == 2) {
        if (c.mapper_log == 2 || address < 0x6000 || address >= 0x8000)
            std::printf("maplog %04X=%02X\n", address, value);
    }
}

// Every write but work RAM, out of line like bus_read_other.
[[gnu::noinline]] static void write_other(Console& c, uint16_t address, uint8_t value) {
    Machine& m = c.m;
    ppu_settle(c);  // board hooks read the picture unit's counters
    // A board or port write may switch the pages the picture unit's owed
    // dots read: they are drawn first.
    if (address >= 0x4016 && m.ppu.owed_from) ppu_sync(c);
    if (address < 0x4000) {
        if ((address & 0x10) && c.links.ppu_port_write)
            c.links.ppu_port_write(c, address & 0x1F, value);
        else
            ppu_write_register(c, address & 7, value);
    } else if (address < 0x4020) {
        if (address == 0x4014) {
            m.oam_dma_page = value;
            m.oam_dma_pending = 1;
            m.dma_halt = 1;
        } else if (address == 0x4016) {
            port_write_output(c, value);
            apu_sync(c);  // the output's cycles leave the hot path (Console::apu_batch_left)
            if (c.cart->mapper == 99) vs_board_strobe_write(c, value);
        } else if (address <= 0x4017) {
            apu_write(c, address, value);
        }
    } else if (address < 0x8000) {
        if (c.mapper_log) log_mapper_write(c, address, value);
        if (c.links.write_low)
            c.links.write_low(c, address, value);
        else
            default_write_low(c, address, value);
    } else {
        if (c.mapper_log) log_mapper_write(c, address, value);
        if (c.links.write_high) c.links.write_high(c, address, value);
    }
}

void cpu_write(Console& c, uint16_t address, uint8_t value) {
    bus_tick(c);
    Machine& m = c.m;
    m.open_bus = m.cpu_bus = value;
    if (c.bus_observer) c.bus_observer(c, address, value, true);
    if (address < 0x2000)
        m.ram[address & 0x7FF] = value;
    else
        write_other(c, address, value);
}

void power_on(Console& c) {
    Machine& m = c.m;
    std::memset(m.ram, c.ram_fill, sizeof m.ram);
    m.dma_halt = m.oam_dma_pending = m.dmc_dma_pending = m.dmc_dma_dummy = m.dma_port_read_done = 0;
    m.oam_dma_page = 0;
    m.dot_phase = 2;
    m.pal_dot_counter = 0;
    m.irq_sample = 0;
    ppu_power_on(c);
    apu_power_on(c);
    ports_reset(c);
    board_reset(c);
    cpu_power_on(c);
    m.frame_done = 0;
}

void soft_reset(Console& c) {
    ppu_reset(c);
    apu_reset(c);
    cpu_reset(c);
}
