// Mapper 0 (NROM): no registers; board reset's default layout is the board.
//
// A 48 KB image is the NROM-368 layout: the last 32 KB sit at $8000-$FFFF and
// the first 16 KB decode from $4000, so $4800-$7FFF shows bytes $0800-$3FFF
// (the lowest 2 KB hide behind the console's own registers). The board has no
// PRG RAM; its ROM answers $6000-$7FFF.
#include "cart/board.h"
#include "cart/board_inits.h"
#include "cart/cartridge.h"

static constexpr uint32_t kNrom368PrgSize = 48 * 1024;

static uint8_t nrom368_read_low(Console& c, uint16_t address) {
    if (address < 0x4800) return c.m.open_bus;
    return c.cart->image[c.cart->prg_offset + (address - 0x4000u)];
}
VELTO_HOOK(HOOK_READ_LOW, nrom368_read_low);

void board_init_nrom(Console& c) {
    if (c.cart->prg_size != kNrom368PrgSize) return;
    map_prg_16k(c, 0, 1);
    map_prg_16k(c, 1, 2);
    set_read_low(c, nrom368_read_low);
}
