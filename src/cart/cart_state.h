// Cartridge part of the machine record: bank windows, board hook identifiers,
// PRG RAM, CHR RAM and the board's own registers. Plain data only: windows are
// references (see WindowRef) and hooks are registry identifiers, so a copy of
// the record restored later, or in another run, continues exactly.
#pragma once
#include <cstddef>
#include <cstdint>

// A window reference. Values below kRefInRecord are byte offsets into the
// loaded game image; values with kRefInRecord set are byte offsets into the
// Machine record itself (PRG RAM, CHR RAM, nametable RAM, board memory).
using WindowRef = uint32_t;
constexpr WindowRef kRefInRecord = 0x80000000u;

enum HookKind : uint8_t {
    HOOK_WRITE_HIGH,
    HOOK_WRITE_LOW,
    HOOK_READ_LOW,
    HOOK_PRG_READ_FILTER,
    HOOK_CPU_CYCLE,
    HOOK_PPU_ADDRESS_SEEN,
    HOOK_CHR_FETCHED,
    HOOK_NAMETABLE_SEEN,
    HOOK_SCANLINE,
    HOOK_PPU_PORT_WRITE,
    HOOK_EXPANSION_AUDIO,
    HOOK_SPLIT_TILE_SOURCE,
    HOOK_KIND_COUNT
};

constexpr size_t kPrgRamSize = 32 * 1024;
constexpr size_t kChrRamSize = 64 * 1024;
constexpr size_t kBoardAreaSize = 8 * 1024;

struct CartState {
    WindowRef prg_slots[4];         // CPU $8000/$A000/$C000/$E000, 8 KB each
    WindowRef chr_slots[8];         // PPU $0000-$1FFF, 1 KB each
    WindowRef sprite_chr_slots[8];  // sprite pattern fetches
    WindowRef nametable_slots[4];   // PPU $2000/$2400/$2800/$2C00, 1 KB each
    WindowRef prg_ram_window;       // CPU $6000-$7FFF, 8 KB
    uint8_t prg_ram_enabled;
    uint8_t prg_ram_writable;
    uint8_t separate_sprite_chr;    // sprite_chr_slots mapped on their own
    uint8_t nametable_readonly;     // bit n: nametable slot n ignores writes
    uint8_t mirroring;              // last code given to set_mirroring
    uint8_t ext_attribute;          // board's extended-attribute input active (MMC5)
    uint8_t split_active;           // board's split-screen input active (MMC5)
    uint8_t reserved0;
    uint16_t hooks[HOOK_KIND_COUNT];  // registry identifiers, 0 = empty
    uint16_t board_regs_offset;     // where board_regs<T>() finds the active registers
    uint16_t reserved1[3];
    alignas(8) uint8_t prg_ram[kPrgRamSize];
    alignas(8) uint8_t chr_ram[kChrRamSize];
    // Each board keeps its registers here (see board_regs<T>()).
    alignas(8) uint8_t board_area[kBoardAreaSize];
};
