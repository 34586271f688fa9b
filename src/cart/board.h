// Board framework: the banking and mirroring primitives every board uses,
// hook installation, board reset and the board-register area.
#pragma once
#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "cart/hooks.h"
#include "core/console.h"

enum Mirroring : uint8_t {
    MIRROR_HORIZONTAL = 0,
    MIRROR_VERTICAL = 1,
    MIRROR_SINGLE_A = 2,
    MIRROR_SINGLE_B = 3,
    MIRROR_FOUR_SCREEN = 4,
};

// Banking primitives. Negative banks count from the end; banks wrap modulo
// the number of banks; a size of 0 leaves the windows unchanged.
void map_prg_8k(Console& c, int slot, int bank);
void map_prg_16k(Console& c, int slot, int bank);
void map_prg_32k(Console& c, int bank);
void map_prg_16k_twice(Console& c, int bank);
void map_rom_window(Console& c, int bank);
void map_chr_1k(Console& c, int slot, int bank);
void map_chr_range(Console& c, int first_slot, int first_bank, int n);
void map_chr_2k(Console& c, int slot, int bank);
void map_chr_4k(Console& c, int slot, int bank);
void map_chr_8k(Console& c, int bank);
void set_mirroring(Console& c, int code);
uint8_t bus_conflict(Console& c, uint16_t address, uint8_t value);

// Sprite pattern fetches use their own table from now on (until board reset).
void map_sprite_chr_1k(Console& c, int slot, int bank);

// Pointing windows at other memory. A reference is made with record_ref()
// (memory inside the machine record) or image_ref() (the game image).
WindowRef record_ref(const Console& c, const void* inside_record);
WindowRef image_ref(uint32_t image_offset);
void set_prg_slot(Console& c, int slot, WindowRef ref);
void set_chr_slot(Console& c, int slot, WindowRef ref);
void set_sprite_chr_slot(Console& c, int slot, WindowRef ref);
void set_nametable_slot(Console& c, int slot, WindowRef ref, bool read_only);
void set_prg_ram_window(Console& c, WindowRef ref);
// PRG RAM bank (8 KB units of the record's prg_ram, wrapping at 32 KB).
void map_prg_ram_8k(Console& c, int bank);

// Hook installation (nullptr clears the hook). The routine must have been
// registered with VELTO_HOOK.
void set_write_high(Console& c, HookWriteFn fn);
void set_write_low(Console& c, HookWriteFn fn);
void set_read_low(Console& c, HookReadFn fn);
void set_prg_read_filter(Console& c, HookFilterFn fn);
void set_cpu_cycle(Console& c, HookCycleFn fn);
void set_ppu_address_seen(Console& c, HookAddressFn fn);
void set_chr_fetched(Console& c, HookAddressFn fn);
void set_nametable_seen(Console& c, HookAddressFn fn);
void set_scanline(Console& c, HookScanlineFn fn);
void set_ppu_port_write(Console& c, HookWriteFn fn);
void set_expansion_audio(Console& c, HookAudioFn fn);
void set_split_tile_source(Console& c, HookSplitFn fn);

// The default $4020-$7FFF write: PRG RAM when enabled and writable.
void default_write_low(Console& c, uint16_t address, uint8_t value);

// Cartridge IRQ line (bit 2 of the machine's IRQ lines).
inline void cart_irq(Console& c, bool asserted) {
    if (asserted)
        c.m.irq_lines |= IRQ_CART;
    else
        c.m.irq_lines &= static_cast<uint8_t>(~IRQ_CART);
}

// Board reset: default hooks and windows, header mirroring, the board's
// set-up routine, then VS System detection.
void board_reset(Console& c);

// The board's registers, kept in the record's board area. A board that
// carries several chips' records side by side (the 14/116 switcher) points
// board_regs_offset at the active one; board_reset sets it back to 0, and a
// saved state's offset is checked against its board when it is loaded
// (board_regs_offset_valid), so every access can take it as it is.
template <typename T>
T& board_regs(Console& c) {
    static_assert(std::is_trivially_copyable_v<T>, "board registers must be plain data");
    static_assert(sizeof(T) <= kBoardAreaSize, "board registers do not fit the board area");
    return *reinterpret_cast<T*>(c.m.cart.board_area + c.m.cart.board_regs_offset);
}
template <typename T>
const T& board_regs(const Console& c) {
    return board_regs<T>(const_cast<Console&>(c));
}

// Sizes of the loaded game, in banks.
uint32_t prg_bank_count_8k(const Console& c);
uint32_t chr_bank_count_1k(const Console& c);
