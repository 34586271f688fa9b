// Small fixture for the picture-unit tests: a powered NROM console whose
// picture unit is driven directly, dot by dot or cycle by cycle, without
// running CPU code.
#pragma once
#include <gtest/gtest.h>

#include <vector>

#include "core/bus.h"
#include "core/console.h"
#include "ppu/ppu.h"
#include "test_machine.h"

struct PpuFixture {
    TestMachine t;
    Console& c = t.c;
    PpuState& p = t.c.m.ppu;
    std::vector<uint16_t> picture = std::vector<uint16_t>(256 * 240, 0xFFFF);

    // chr_kb 0: 8 KB of CHR RAM.
    explicit PpuFixture(uint32_t chr_kb = 0, int region = REGION_NTSC) : t(32, chr_kb) {
        t.set_vector(0xFFFC, 0x8000);
        console_set_region(c, region);
        t.power();
        c.current_frame = picture.data();
    }

    void write(uint16_t r, uint8_t v) { ppu_write_register(c, r, v); }
    uint8_t read(uint16_t r) { return ppu_read_register(c, r); }
    // One CPU cycle of machine time (three or, on PAL, sometimes four dots).
    void tick() { clock_tick(c); }
    // Single dots until the next dot to run is (line, dot).
    void run_to(int line, int dot) {
        for (int guard = 0; guard < 400000; guard++) {
            if (p.scanline == line && p.dot == dot) return;
            ppu_dot(c);
        }
        ADD_FAILURE() << "never reached line " << line << " dot " << dot;
    }
    void set_address(uint16_t a) {
        write(6, static_cast<uint8_t>(a >> 8));
        write(6, static_cast<uint8_t>(a));
    }
    void vram_write(uint16_t a, uint8_t v) {
        set_address(a);
        write(7, v);
    }
    uint16_t cell(int line, int column) const { return picture[line * 256 + column]; }
};
