// Picture unit registers $2000-$2007 with their races, the data latch and its
// decay, the PPU memory map seen through $2007, power-on and reset.
#include <cstdio>
#include <cstring>

#include "core/bus.h"
#include "core/console.h"
#include "ppu/ppu.h"
#include "ppu/ppu_batch.h"
#include "ppu/ppu_bus.h"
#include "ppu/ppu_internal.h"
#include "ppu/ppu_line.h"

using namespace ppu;

namespace {

const uint8_t kPowerOnPalette[32] = {
    0x09, 0x01, 0x00, 0x01, 0x00, 0x02, 0x02, 0x0D, 0x08, 0x10, 0x08, 0x24, 0x00, 0x00, 0x04, 0x2C,
    0x09, 0x01, 0x34, 0x03, 0x00, 0x04, 0x00, 0x14, 0x08, 0x3A, 0x00, 0x02, 0x00, 0x20, 0x2C, 0x08,
};

// The data latch as read now: bits not driven for about 0.6 s have decayed
// to 0 (and stay 0).
uint8_t decayed_open_bus(PpuState& p) {
    uint8_t value = p.ppu_open_bus;
    if (value) {
        for (int b = 0; b < 8; b++) {
            if ((value >> b) & 1) {
                if (p.ppu_dot_count - p.open_bus_time[b] >= kOpenBusDecayDots)
                    value = static_cast<uint8_t>(value & ~(1u << b));
            }
        }
        p.ppu_open_bus = value;
    }
    return value;
}

// Same value without clearing anything (side-effect-free peeks).
uint8_t decayed_open_bus_peek(const PpuState& p) {
    uint8_t value = p.ppu_open_bus;
    for (int b = 0; b < 8; b++)
        if (((value >> b) & 1) && p.ppu_dot_count - p.open_bus_time[b] >= kOpenBusDecayDots)
            value = static_cast<uint8_t>(value & ~(1u << b));
    return value;
}

// Drives the latch bits in `bits` with `value` and restarts their decay.
void refresh_open_bus(PpuState& p, uint8_t bits, uint8_t value) {
    p.ppu_open_bus = static_cast<uint8_t>((p.ppu_open_bus & ~bits) | (value & bits));
    for (int b = 0; b < 8; b++)
        if ((bits >> b) & 1) p.open_bus_time[b] = p.ppu_dot_count;
}

// PPU address space for $2007.
uint8_t vram_read(Console& c, unsigned address) {
    address &= 0x3FFF;
    if (address < 0x2000) return chr_read(c, address);
    if (address < 0x3F00) return nametable_read(c, address);
    return c.m.ppu.palette[palette_slot(address)];
}

void vram_write(Console& c, unsigned address, uint8_t value) {
    address &= 0x3FFF;
    if (address < 0x2000) {
        // Only windows onto RAM inside the record (CHR RAM, board RAM) take writes.
        if (c.m.cart.chr_slots[address >> 10] & kRefInRecord) c.links.chr[address >> 10][address & 0x3FF] = value;
    } else if (address < 0x3F00) {
        unsigned page = (address >> 10) & 3;
        if (!((c.m.cart.nametable_readonly >> page) & 1)) c.links.nametable[page][address & 0x3FF] = value;
    } else {
        c.m.ppu.palette[palette_slot(address)] = static_cast<uint8_t>(value & 0x3F);
    }
}

}  // namespace

// v moves after every $2007 access; the board sees the new address. While
// rendering on a visible or the pre-render line the access lands on the
// rendering counters: coarse X and Y both step, as at the fetches.
void ppu::increment_after_2007(Console& c) {
    PpuState& p = c.m.ppu;
    if ((p.mask & kRenderBits) && (p.scanline < 240 || p.scanline == c.timing->prerender_line)) {
        increment_coarse_x(p);
        increment_y(p);
    } else {
        p.v = static_cast<uint16_t>((p.v + ((p.ctrl & 0x04) ? 32 : 1)) & 0x7FFF);
    }
    if ((p.v & 0x3000) == 0x2000 && c.links.nametable_seen) c.links.nametable_seen(c, static_cast<uint16_t>(p.v & 0x2FFF));
    if (c.links.ppu_address_seen) c.links.ppu_address_seen(c, p.v);
}

namespace {

// Whether the vertical blank flag was set in this very CPU cycle, in its
// second or third dot: an NMI latched then can still be withdrawn.
bool vblank_set_this_cycle(const Console& c) {
    return c.m.ppu.vbl_cycle == c.m.cycle_count && c.m.ppu.vbl_phase >= 1;
}

// Palette bytes as $2007 reads them: greyscale masks them as it masks the picture.
uint8_t palette_read(const PpuState& p, unsigned address) {
    return static_cast<uint8_t>(p.palette[palette_slot(address)] & ((p.mask & 1) ? 0x30 : 0x3F));
}

// Bit 7 is sampled at the start of the read, bits 5 and 6 at its end: a
// read that ends in the pre-render line's clearing dot (the next dot to run)
// still sees the vertical blank flag but already the cleared sprite flags.
uint8_t status_bits(const Console& c, const PpuState& p) {
    uint8_t value = p.status;
    if (p.dot == 1 && p.scanline == c.timing->prerender_line) value &= 0x9F;
    return value;
}

uint8_t status_value(const Console& c, const PpuState& p, uint8_t open_bus) {
    uint8_t value = static_cast<uint8_t>((status_bits(c, p) & 0xE0) | (open_bus & 0x1F));
    if (c.vs_status_mask)
        value = static_cast<uint8_t>((value & ~c.vs_status_mask) | (c.vs_status_signature & c.vs_status_mask));
    return value;
}

uint8_t read_status(Console& c) {
    Machine& m = c.m;
    PpuState& p = m.ppu;
    if (p.scanline == c.timing->vblank_line && p.dot == 1) p.vbl_suppress = 1;
    if (vblank_set_this_cycle(c)) m.cpu.nmi_pending = 0;
    uint8_t value = status_value(c, p, decayed_open_bus(p));
    p.status &= 0x7F;
    p.w = 0;
    refresh_open_bus(p, 0xE0, value);
    return value;
}

// Whether the sprite pipeline owns OAM now: a visible or the pre-render
// line with rendering on.
bool oam_busy(const Console& c, const PpuState& p) {
    return (p.mask & kRenderBits) && (p.scanline < 240 || p.scanline == c.timing->prerender_line);
}

// $2004 as read now. While rendering it shows the sprite pipeline's data
// path at the dot that just ran: $FF while secondary OAM is cleared, the
// evaluation's OAM reads and secondary OAM accesses, the secondary OAM bytes each slot loads (its
// X four times during the pattern fetches), then the first secondary byte.
uint8_t oam_data(const Console& c, const PpuState& p) {
    if (!oam_busy(c, p)) return oam_byte(p, p.oam_addr);
    const int d = p.dot == 0 ? 340 : p.dot - 1;
    const bool prerender = p.scanline == c.timing->prerender_line;
    if (d >= 1 && d <= 256) {
        if (prerender) return oam_byte(p, p.oam_addr);
        if (d <= 64) return 0xFF;
        // Odd dots show the OAM byte read; even dots the secondary OAM
        // write of it, which becomes a read of secondary OAM at its current
        // address once that is full or the evaluation has run off the end.
        if ((d & 1) || p.eval_wrote) return p.oam_latch;
        return p.secondary_oam[p.sec_addr & 31];
    }
    if (d >= 257 && d <= 320) {
        const int sub = (d - 257) & 7;
        return p.secondary_oam[((d - 257) >> 3) * 4 + (sub < 3 ? sub : 3)];
    }
    return p.secondary_oam[0];
}

uint8_t read_oam(Console& c) {
    const uint8_t value = oam_data(c, c.m.ppu);
    refresh_open_bus(c.m.ppu, 0xFF, value);
    return value;
}

// $2001: greyscale, the left-column bits and emphasis act at once; the
// rendering bits reach the pipeline kMaskDelayDots dots later.
void write_mask(PpuState& p, uint8_t value) {
    p.mask = static_cast<uint8_t>((p.mask & kRenderBits) | (value & ~kRenderBits));
    p.mask_pending = value & kRenderBits;
    p.mask_delay = (p.mask_pending != (p.mask & kRenderBits)) ? kMaskDelayDots : 0;
}

uint8_t read_data(Console& c) {
    PpuState& p = c.m.ppu;
    unsigned address = p.v & 0x3FFF;
    uint8_t result;
    if (address < 0x3F00) {
        uint8_t fresh = vram_read(c, address);
        // Boards that watch the pattern fetches see this read on the bus too
        // (the MMC2 / MMC4 latches flip on tile FD / FE rows read here).
        if (address < 0x2000 && c.links.chr_fetched) c.links.chr_fetched(c, static_cast<uint16_t>(address));
        result = p.read_buffer;
        p.read_buffer = fresh;
        // Two reads within a few dots: the second returns the first one's byte.
        if (p.ppu_dot_count - p.last_2007_read_dot <= 5) result = p.last_2007_value;
        p.last_2007_read_dot = p.ppu_dot_count;
        p.last_2007_value = result;
        refresh_open_bus(p, 0xFF, result);
    } else {
        p.read_buffer = nametable_read(c, address - 0x1000);
        result = static_cast<uint8_t>((decayed_open_bus(p) & 0xC0) | palette_read(p, address));
        refresh_open_bus(p, 0x3F, result);
    }
    // While rendering, the buffer is filled a few dots later by whatever the
    // shared bus reads then, and v steps after that.
    if (bus_rendering(c, p))
        bus_schedule_read(c);
    else
        increment_after_2007(c);
    return result;
}

void write_ctrl(Console& c, uint8_t value) {
    Machine& m = c.m;
    PpuState& p = m.ppu;
    uint8_t old = p.ctrl;
    p.ctrl = value;
    p.t = static_cast<uint16_t>((p.t & ~0x0C00u) | ((value & 3u) << 10));
    if ((old & 0x80) && !(value & 0x80) && vblank_set_this_cycle(c)) m.cpu.nmi_pending = 0;
    if (!(old & 0x80) && (value & 0x80) && (p.status & 0x80)) {
        // At dot 1 of the pre-render line the flag is about to be cleared.
        if (!(p.scanline == c.timing->prerender_line && p.dot == 1)) raise_nmi(c);
    }
}

}  // namespace

void ppu_power_on(Console& c) {
    PpuState& p = c.m.ppu;
    // Zero the whole state first so nothing carries over from a previous game.
    std::memset(&p, 0, sizeof p);
    std::memcpy(p.palette, kPowerOnPalette, sizeof p.palette);
    c.ppu_batch_left = 0;
}

void ppu_reset(Console& c) {
    ppu_settle(c);
    PpuState& p = c.m.ppu;
    evaluation_sync(p);
    p.ctrl = 0;
    p.mask = 0;
    p.mask_pending = 0;
    p.mask_delay = 0;
    p.w = 0;
    p.fine_x = 0;
    p.read_buffer = 0;
    p.bus_fill_dot = 0;
    p.t = 0;
}

uint8_t ppu_peek_register(Console& c, uint16_t r) {
    ppu_settle(c);
    if (c.m.ppu.line_target) ppu_sync(c);
    const PpuState& p = c.m.ppu;
    switch (r & 7) {
        case 2:
        case 4: {
            // The evaluation may lag behind the dots that ran; a copy is
            // brought up to date so the peek changes nothing.
            PpuState now = p;
            evaluation_sync(now);
            return (r & 7) == 2 ? status_value(c, now, decayed_open_bus_peek(now)) : oam_data(c, now);
        }
        case 7: {
            unsigned address = p.v & 0x3FFF;
            if (address < 0x3F00) return p.read_buffer;
            return static_cast<uint8_t>((decayed_open_bus_peek(p) & 0xC0) | palette_read(p, address));
        }
        default: return decayed_open_bus_peek(p);
    }
}

uint8_t ppu_read_register(Console& c, uint16_t r) {
    ppu_settle(c);
    if (c.m.ppu.line_target) line_register_access(c, r, false);
    PpuState& p = c.m.ppu;
    evaluation_sync(p);
    switch (r & 7) {
        case 2: return read_status(c);
        case 4: return read_oam(c);
        case 7: return read_data(c);
        default: return decayed_open_bus(p);
    }
}

void ppu_write_register(Console& c, uint16_t r, uint8_t value) {
    ppu_settle(c);
    if (c.m.ppu.line_target) line_register_access(c, r, true);
    PpuState& p = c.m.ppu;
    r &= 7;
    if (c.mapper_log == 3) std::printf("ppuw 200%d=%02X line %d dot %d\n", r, value, p.scanline, p.dot);
    // The RC2C05 picture chips of some VS System boards have $2000 and $2001 exchanged.
    if (c.vs_swap_2000_2001 && r < 2) r ^= 1;
    evaluation_sync(p);
    // A $2007 read still under way completes first.
    if (p.bus_fill_dot) bus_finish_read(c);
    refresh_open_bus(p, 0xFF, value);
    switch (r) {
        case 0: write_ctrl(c, value); break;
        case 1: write_mask(p, value); break;
        case 2: break;
        case 3: p.oam_addr = value; break;
        case 4:
            // While the sprite pipeline owns OAM the byte is not stored and
            // the address steps to the start of the next entry.
            if (oam_busy(c, p)) {
                p.oam_addr = static_cast<uint8_t>((p.oam_addr + 4) & 0xFC);
            } else {
                p.oam[p.oam_addr] = value;
                p.oam_addr = static_cast<uint8_t>(p.oam_addr + 1);
            }
            break;
        case 5:
            if (!p.w) {
                p.t = static_cast<uint16_t>((p.t & ~0x001Fu) | (value >> 3));
                p.fine_x = value & 7;
                p.w = 1;
            } else {
                p.t = static_cast<uint16_t>((p.t & ~0x73E0u) | ((value & 7u) << 12) | ((value >> 3) << 5));
                p.w = 0;
            }
            break;
        case 6:
            if (!p.w) {
                p.t = static_cast<uint16_t>((p.t & 0x00FF) | ((value & 0x3Fu) << 8));
                p.w = 1;
            } else {
                p.t = static_cast<uint16_t>((p.t & 0x7F00) | value);
                const uint16_t old_v = p.v;
                p.v = p.t;
                p.w = 0;
                bus_address_written(c, old_v);
                if (c.links.ppu_address_seen) c.links.ppu_address_seen(c, p.v);
                if ((p.v & 0x3000) == 0x2000 && c.links.nametable_seen)
                    c.links.nametable_seen(c, static_cast<uint16_t>(p.v & 0x2FFF));
            }
            break;
        case 7:
            vram_write(c, p.v, value);
            increment_after_2007(c);
            break;
    }
}
