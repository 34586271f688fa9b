#include "core/console.h"

#include <cstddef>

#include "cart/hooks.h"
#include "ppu/ppu_batch.h"

namespace {
// Windows whose reference does not resolve point here, so a bad reference
// can never reach memory outside the record or the image.
alignas(8) uint8_t g_unmapped[8192];
const Cartridge g_no_game{};
}  // namespace

uint8_t* window_pointer(Console& c, WindowRef ref, uint32_t extent) {
    if (ref & kRefInRecord) {
        uint64_t off = ref & ~kRefInRecord;
        if (off + extent <= sizeof(Machine)) return reinterpret_cast<uint8_t*>(&c.m) + off;
        return nullptr;
    }
    const Cartridge* cart = c.cart;
    if (cart && static_cast<uint64_t>(ref) + extent <= cart->image.size())
        return const_cast<uint8_t*>(cart->image.data()) + ref;
    return nullptr;
}

uint8_t* resolve_window(Console& c, WindowRef ref, uint32_t extent) {
    uint8_t* p = window_pointer(c, ref, extent);
    return p ? p : g_unmapped;
}

template <typename Fn>
static Fn resolve_hook(uint16_t id, HookKind kind) {
    if (id == 0 || hook_kind(id) != kind) return nullptr;
    return reinterpret_cast<Fn>(hook_function(id));
}

void relink(Console& c) {
    CartState& cs = c.m.cart;
    Links& l = c.links;
    for (int i = 0; i < 4; i++) l.prg[i] = resolve_window(c, cs.prg_slots[i], 0x2000);
    for (int i = 0; i < 8; i++) l.chr[i] = resolve_window(c, cs.chr_slots[i], 0x400);
    for (int i = 0; i < 8; i++) l.sprite_chr[i] = resolve_window(c, cs.sprite_chr_slots[i], 0x400);
    for (int i = 0; i < 4; i++) l.nametable[i] = resolve_window(c, cs.nametable_slots[i], 0x400);
    l.prg_ram_window = resolve_window(c, cs.prg_ram_window, 0x2000);
    l.write_high = resolve_hook<HookWriteFn>(cs.hooks[HOOK_WRITE_HIGH], HOOK_WRITE_HIGH);
    l.write_low = resolve_hook<HookWriteFn>(cs.hooks[HOOK_WRITE_LOW], HOOK_WRITE_LOW);
    l.read_low = resolve_hook<HookReadFn>(cs.hooks[HOOK_READ_LOW], HOOK_READ_LOW);
    l.prg_read_filter = resolve_hook<HookFilterFn>(cs.hooks[HOOK_PRG_READ_FILTER], HOOK_PRG_READ_FILTER);
    l.cpu_cycle = resolve_hook<HookCycleFn>(cs.hooks[HOOK_CPU_CYCLE], HOOK_CPU_CYCLE);
    l.ppu_address_seen = resolve_hook<HookAddressFn>(cs.hooks[HOOK_PPU_ADDRESS_SEEN], HOOK_PPU_ADDRESS_SEEN);
    l.chr_fetched = resolve_hook<HookAddressFn>(cs.hooks[HOOK_CHR_FETCHED], HOOK_CHR_FETCHED);
    l.nametable_seen = resolve_hook<HookAddressFn>(cs.hooks[HOOK_NAMETABLE_SEEN], HOOK_NAMETABLE_SEEN);
    l.scanline = resolve_hook<HookScanlineFn>(cs.hooks[HOOK_SCANLINE], HOOK_SCANLINE);
    l.ppu_port_write = resolve_hook<HookWriteFn>(cs.hooks[HOOK_PPU_PORT_WRITE], HOOK_PPU_PORT_WRITE);
    l.expansion_audio = resolve_hook<HookAudioFn>(cs.hooks[HOOK_EXPANSION_AUDIO], HOOK_EXPANSION_AUDIO);
    l.split_tile_source = resolve_hook<HookSplitFn>(cs.hooks[HOOK_SPLIT_TILE_SOURCE], HOOK_SPLIT_TILE_SOURCE);
    refresh_plain_prg(c);
    refresh_cycle_extras(c);
    // The fast renderer's next event dot is host-side: a record copied back
    // may be mid-line, so the next cycle works it out again.
    c.line_quiet_end = 0;
    // A batch counted ahead belongs to the record that was replaced.
    c.ppu_batch_left = 0;
    // So does the sound unit's count of cycles to the next level change.
    c.apu_steady_left = 0;
}

void refresh_cycle_extras(Console& c) {
    c.cycle_extras = (c.timing && c.timing->pal_dots) || c.links.cpu_cycle;
    // A batch of owed sound cycles under way moves to the counter of the
    // path the cycles now take (see Console::apu_batch_left).
    const uint32_t left = c.apu_batch_left + c.apu_batch_held;
    c.apu_batch_left = c.cycle_extras ? 0 : left;
    c.apu_batch_held = c.cycle_extras ? left : 0;
}

void refresh_plain_prg(Console& c) {
    Links& l = c.links;
    bool plain = !c.rom_patch && !l.prg_read_filter && !c.bus_observer;
    for (int i = 0; i < 4; i++) l.plain_prg[i] = plain ? l.prg[i] : nullptr;
}

void set_bus_observer(Console& c, void (*observer)(Console&, uint16_t address, uint8_t value, bool write)) {
    ppu_settle(c);  // the observer may look at the picture unit
    c.bus_observer = observer;
    refresh_plain_prg(c);
}

void set_rom_patch(Console& c, uint8_t (*patch)(Console&, uint16_t address, uint8_t value)) {
    c.rom_patch = patch;
    refresh_plain_prg(c);
}

void console_set_region(Console& c, int region) {
    if (region < 0 || region > 2) region = REGION_NTSC;
    c.region = region;
    c.timing = &region_timing(region);
    refresh_cycle_extras(c);
}

void console_init(Console& c) {
    c.cart = &g_no_game;
    for (int v = 0; v < 256; v++)
        c.m.nz_table[v] = static_cast<uint8_t>((v & 0x80) | (v == 0 ? 0x02 : 0));
    relink(c);
    console_set_region(c, REGION_NTSC);  // after relink: it reads the cycle hook
}
