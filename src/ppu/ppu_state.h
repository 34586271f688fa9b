// Picture unit part of the machine record.
#pragma once
#include <cstdint>

struct PpuState {
    uint8_t ctrl;            // $2000
    uint8_t mask;            // $2001
    uint8_t status;          // bits 5-7 only
    uint8_t oam_addr;        // $2003
    uint16_t v, t;           // VRAM address and its temporary copy (15 bits)
    uint8_t fine_x;
    uint8_t w;               // $2005/$2006 write toggle
    uint8_t read_buffer;     // $2007 read buffer
    uint8_t ppu_open_bus;    // data latch
    uint8_t odd_frame;
    uint8_t vbl_suppress;
    uint8_t vbl_phase;
    uint8_t odd_skip;
    uint8_t nt_latch, at_latch, pattern_lo_latch, pattern_hi_latch;
    uint8_t last_2007_value;
    uint8_t reserved0[3];
    int32_t scanline;
    int32_t dot;
    int32_t overflow_dot;
    uint64_t ppu_dot_count;
    uint64_t open_bus_time[8];   // ppu_dot_count at which each latch bit was last driven
    uint64_t vbl_cycle;
    uint64_t last_2007_read_dot;
    uint16_t bg_pattern_shift[2];
    uint16_t bg_attribute_shift[2];
    uint16_t sprite_fetch_addr[8];
    uint8_t oam[256];
    uint8_t palette[32];
    uint8_t sprite_pixel[256];   // 0 none, else 16 + palette * 4 + colour
    uint8_t sprite_behind[256];
    uint8_t sprite_zero[256];
    alignas(8) uint8_t nametable_ram[4096];
    uint8_t fast[256];           // fast line renderer bookkeeping
};
