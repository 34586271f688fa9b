#include "services/state_check.h"

#include <cstddef>

#include "cart/hooks.h"
#include "core/console.h"
#include "core/machine.h"

namespace {

struct Area {
    size_t offset, size;
};

// Memory inside the record that windows may point at.
const Area kWindowAreas[] = {
    {offsetof(Machine, cart) + offsetof(CartState, prg_ram), sizeof(CartState::prg_ram)},
    {offsetof(Machine, cart) + offsetof(CartState, chr_ram), sizeof(CartState::chr_ram)},
    {offsetof(Machine, cart) + offsetof(CartState, board_area), sizeof(CartState::board_area)},
    {offsetof(Machine, ppu) + offsetof(PpuState, nametable_ram), sizeof(PpuState::nametable_ram)},
};

bool window_valid(const Console& c, WindowRef ref, size_t extent) {
    if (ref & kRefInRecord) {
        size_t off = ref & ~kRefInRecord;
        for (const Area& a : kWindowAreas)
            if (off >= a.offset && off + extent <= a.offset + a.size) return true;
        return false;
    }
    return c.cart && static_cast<uint64_t>(ref) + extent <= c.cart->image.size();
}

}  // namespace

bool machine_block_valid(const Console& c, const Machine& m) {
    const CartState& cs = m.cart;
    for (int k = 0; k < HOOK_KIND_COUNT; k++)
        if (cs.hooks[k] != 0 && hook_kind(cs.hooks[k]) != k) return false;
    for (WindowRef r : cs.prg_slots)
        if (!window_valid(c, r, 0x2000)) return false;
    for (WindowRef r : cs.chr_slots)
        if (!window_valid(c, r, 0x400)) return false;
    for (WindowRef r : cs.sprite_chr_slots)
        if (!window_valid(c, r, 0x400)) return false;
    for (WindowRef r : cs.nametable_slots)
        if (!window_valid(c, r, 0x400)) return false;
    if (!window_valid(c, cs.prg_ram_window, 0x2000)) return false;
    if (cs.mirroring > 4) return false;
    if (cs.board_regs_offset >= kBoardAreaSize || cs.board_regs_offset % 8 != 0) return false;

    if (m.dot_phase > 2 || m.pal_dot_counter > 4) return false;
    const RegionTiming& t = *c.timing;
    if (m.ppu.scanline < -1 || m.ppu.scanline >= t.lines_per_frame) return false;
    if (m.ppu.dot < 0 || m.ppu.dot > 340) return false;
    if (m.ppu.fine_x > 7 || m.ppu.tile_source > 3) return false;
    if (m.ppu.v > 0x7FFF || m.ppu.t > 0x7FFF) return false;
    // The extended-attribute RAM the picture unit reads must be board memory.
    if (m.ppu.ext_ram_offset != 0 && !window_valid(c, kRefInRecord | m.ppu.ext_ram_offset, 0x400)) return false;
    return true;
}
