// Small pieces shared by the latch, register-file and multicart boards:
// nametable layouts that set_mirroring has no code for, the byte a read of
// $6000-$7FFF gives when the board leaves that range alone, and 1 KB pages of
// pattern memory used as nametables.
#pragma once
#include <cstdint>

#include "cart/board.h"
#include "cart/cartridge.h"

// Each nametable slot on a 1 KB page of the console's nametable RAM.
inline void set_nametable_pages(Console& c, int p0, int p1, int p2, int p3) {
    const int pages[4] = {p0, p1, p2, p3};
    for (int i = 0; i < 4; i++)
        set_nametable_slot(c, i, record_ref(c, c.m.ppu.nametable_ram + (pages[i] & 3) * 0x400), false);
}

// "$2000 on page 0, the other three on page 1" (Sachen boards).
inline void set_three_and_one(Console& c) { set_nametable_pages(c, 0, 1, 1, 1); }

inline void set_mirroring_hv(Console& c, bool horizontal) {
    set_mirroring(c, horizontal ? MIRROR_HORIZONTAL : MIRROR_VERTICAL);
}

// What the default $4020-$7FFF read gives: the PRG RAM / ROM window at
// $6000-$7FFF when enabled, open bus otherwise.
inline uint8_t window_byte(Console& c, uint16_t address) {
    if (address >= 0x6000 && c.m.cart.prg_ram_enabled) return c.links.prg_ram_window[address & 0x1FFF];
    return c.m.open_bus;
}

// The 1 KB page `page` of the game's pattern memory (ROM or RAM), wrapped.
inline WindowRef chr_page_ref(const Console& c, uint32_t page) {
    uint32_t pages = c.cart->chr_size / 0x400;
    if (pages == 0) pages = 1;
    page %= pages;
    if (c.cart->chr_is_ram) return record_ref(c, c.m.cart.chr_ram + page * 0x400);
    return image_ref(c.cart->chr_offset + page * 0x400);
}
