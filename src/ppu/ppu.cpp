// Stand-in picture unit: keeps the dot and line counters, the vertical blank
// flag and its NMI so the CPU and the frame loop can run. Replaced by the
// full renderer.
#include "ppu/ppu.h"

#include <cstring>

#include "core/bus.h"
#include "core/console.h"

void ppu_power_on(Console& c) {
    std::memset(&c.m.ppu, 0, sizeof c.m.ppu);
}

void ppu_reset(Console& c) {
    c.m.ppu.ctrl = 0;
    c.m.ppu.mask = 0;
    c.m.ppu.w = 0;
}

// Status (r & 7 == 2) reports its top three bits over the low five bits of open bus; every other
// register reads back open bus. Nothing is changed here.
uint8_t ppu_peek_register(Console& c, uint16_t r) {
    if ((r & 7) == 2) return static_cast<uint8_t>((c.m.ppu.status & 0xE0) | (c.m.open_bus & 0x1F));
    return c.m.open_bus;
}

uint8_t ppu_read_register(Console& c, uint16_t r) {
    uint8_t v = ppu_peek_register(c, r);
    // The status read clears the vblank flag and the write toggle w only after v was taken, so the
    // read that clears the flag still reports it.
    if ((r & 7) == 2) {
        c.m.ppu.status &= 0x7F;
        c.m.ppu.w = 0;
    }
    return v;
}

void ppu_write_register(Console& c, uint16_t r, uint8_t value) {
    PpuState& p = c.m.ppu;
    switch (r & 7) {
        case 0:
            // Turning NMI enable on while the vblank flag is set raises an NMI at once; writing
            // with bit 7 already set raises none.
            if (!(p.ctrl & 0x80) && (value & 0x80) && (p.status & 0x80)) raise_nmi(c);
            p.ctrl = value;
            break;
        case 1: p.mask = value; break;
        case 3: p.oam_addr = value; break;
        case 4: p.oam[p.oam_addr++] = value; break;
        default: break;
    }
}

void ppu_dot(Console& c) {
    PpuState& p = c.m.ppu;
    p.ppu_dot_count++;
    // A line has 341 dots (0-340); the scanline wraps to 0 at lines_per_frame.
    if (++p.dot > 340) {
        p.dot = 0;
        if (++p.scanline >= c.timing->lines_per_frame) p.scanline = 0;
    }
    if (p.dot == 1) {
        if (p.scanline == c.timing->vblank_line) {
            p.status |= 0x80;
            if (p.ctrl & 0x80) raise_nmi(c);
            c.m.frame_done = 1;
        } else if (p.scanline == c.timing->prerender_line) {
            p.status = 0;
        }
    }
}

// irq_sample is taken between the first and second dot, and dot_phase tells any code the dots
// reach which of the three runs.
void ppu_run_cycle(Console& c) {
    c.m.dot_phase = 0;
    ppu_dot(c);
    c.m.irq_sample = c.m.irq_lines;
    c.m.dot_phase = 1;
    ppu_dot(c);
    c.m.dot_phase = 2;
    ppu_dot(c);
}
