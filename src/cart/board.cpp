/*
 * Holds the banking, mirroring and hook machinery that every board works through. Each window is
 * kept twice: once as a WindowRef in the machine record c.m.cart, which a saved state can carry,
 * and once as a resolved pointer in c.links, which bus_conflict and default_write_low read
 * through. The windows are four 8 KB PRG slots, eight 1 KB pattern slots, eight sprite pattern
 * slots, four nametable slots and the PRG RAM window. Hooks are stored the same way: a registered
 * id in the record and the function pointer in links. board_reset rebuilds all of this in a fixed
 * order before the board's own set-up routine runs.
 */
#include "cart/board.h"

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "cart/vs_system.h"

// Registers default_write_low so that install finds a nonzero id for it. board_reset installs it
// on every reset, and install would abort if it were unregistered.
VELTO_HOOK(HOOK_WRITE_LOW, default_write_low);

// Counts whole 8 KB banks, rounding down. A PRG size under 8 KB gives 0, and map_prg_8k and
// map_rom_window then leave their windows unchanged.
uint32_t prg_bank_count_8k(const Console& c) { return c.cart->prg_size / 0x2000; }

// Counts whole 1 KB banks. A count of 0 (no CHR) makes map_chr_1k and map_sprite_chr_1k return
// without mapping anything.
uint32_t chr_bank_count_1k(const Console& c) { return c.cart->chr_size / 0x400; }

// CHR RAM sits inside the machine record, so it is referenced by its offset there. CHR ROM is
// referenced by its offset in the game image. Callers add bank offsets straight onto the returned
// reference.
static WindowRef chr_base(const Console& c) {
    return c.cart->chr_is_ram ? record_ref(c, c.m.cart.chr_ram) : image_ref(c.cart->chr_offset);
}

// Negative banks count from the end, then wrap modulo the bank count.
static uint32_t wrap_bank(int bank, uint32_t count) {
    // Works in 64 bits so that adding the count cannot overflow an int. The count must be nonzero.
    // Example with 16 banks: -1 gives 15, -40 becomes -24, then -8, then 8, and 17 gives 1.
    int64_t b = bank;
    while (b < 0) b += count;
    return static_cast<uint32_t>(b % count);
}

WindowRef record_ref(const Console& c, const void* inside_record) {
    // This is a byte offset from the start of c.m, not a pointer, so the reference stays
    // meaningful after the record is copied or restored. It is only valid for memory inside c.m.
    // The kRefInRecord mark is what sets it apart from an image offset.
    auto off = static_cast<const uint8_t*>(inside_record) - reinterpret_cast<const uint8_t*>(&c.m);
    return kRefInRecord | static_cast<WindowRef>(off);
}

// Clears the record mark, so an image offset can never be taken for a record reference.
WindowRef image_ref(uint32_t image_offset) { return image_offset & ~kRefInRecord; }

void set_prg_slot(Console& c, int slot, WindowRef ref) {
    // Masking wraps any slot number into 0-3 instead of indexing past the arrays. Slot 0 serves
    // $8000-$9FFF and slot 3 serves $E000-$FFFF, matching bus_conflict's (address >> 13) & 3.
    slot &= 3;
    c.m.cart.prg_slots[slot] = ref;
    c.links.prg[slot] = resolve_window(c, ref, 0x2000);
    // The plain-PRG state is refreshed only after the new pointer is in links.
    refresh_plain_prg(c);
}

void set_chr_slot(Console& c, int slot, WindowRef ref) {
    slot &= 7;
    c.m.cart.chr_slots[slot] = ref;
    c.links.chr[slot] = resolve_window(c, ref, 0x400);
    // Until a board maps sprite patterns separately, the sprite slots follow the background slots.
    // They reuse the pointer just resolved rather than resolving it again.
    if (!c.m.cart.separate_sprite_chr) {
        c.m.cart.sprite_chr_slots[slot] = ref;
        c.links.sprite_chr[slot] = c.links.chr[slot];
    }
}

void set_sprite_chr_slot(Console& c, int slot, WindowRef ref) {
    slot &= 7;
    // The flag stays set until board_reset clears it. From then on set_chr_slot no longer touches
    // the sprite slots.
    c.m.cart.separate_sprite_chr = 1;
    c.m.cart.sprite_chr_slots[slot] = ref;
    c.links.sprite_chr[slot] = resolve_window(c, ref, 0x400);
}

void set_nametable_slot(Console& c, int slot, WindowRef ref, bool read_only) {
    slot &= 3;
    c.m.cart.nametable_slots[slot] = ref;
    c.links.nametable[slot] = resolve_window(c, ref, 0x400);
    // One bit per slot, so slot 2 uses 0x04.
    uint8_t bit = static_cast<uint8_t>(1u << slot);
    if (read_only)
        c.m.cart.nametable_readonly |= bit;
    else
        c.m.cart.nametable_readonly &= static_cast<uint8_t>(~bit);
}

void set_prg_ram_window(Console& c, WindowRef ref) {
    c.m.cart.prg_ram_window = ref;
    c.links.prg_ram_window = resolve_window(c, ref, 0x2000);
}

void map_prg_ram_8k(Console& c, int bank) {
    // The bank wraps over kPrgRamSize / 0x2000 banks of the record's prg_ram. The result is a
    // record reference, so the window survives a saved state.
    set_prg_ram_window(c, record_ref(c, c.m.cart.prg_ram + (wrap_bank(bank, kPrgRamSize / 0x2000) * 0x2000)));
}

void map_prg_8k(Console& c, int slot, int bank) {
    uint32_t count = prg_bank_count_8k(c);
    if (count == 0) return;
    // Example with 128 KB of PRG, which is 16 banks: bank -1 wraps to 15 and maps prg_offset +
    // 0x1E000.
    set_prg_slot(c, slot, image_ref(c.cart->prg_offset + wrap_bank(bank, count) * 0x2000));
}

void map_prg_16k(Console& c, int slot, int bank) {
    // A negative bank is moved into 16 KB units before it is doubled, so the pair lands on 16 KB
    // boundaries even when the 8 KB count is odd. Example with 24 KB of PRG: -1 becomes 16 KB bank
    // 0, which maps 8 KB banks 0 and 1.
    if (bank < 0) bank += static_cast<int>(c.cart->prg_size / 0x4000);
    map_prg_8k(c, 2 * slot, 2 * bank);
    map_prg_8k(c, 2 * slot + 1, 2 * bank + 1);
}

void map_prg_32k(Console& c, int bank) {
    // A 32 KB bank n covers 16 KB banks 2n and 2n+1. With 8 such banks, bank -1 gives -2 and -1,
    // which map_prg_16k turns into 6 and 7, the last 32 KB.
    map_prg_16k(c, 0, 2 * bank);
    map_prg_16k(c, 1, 2 * bank + 1);
}

void map_prg_16k_twice(Console& c, int bank) {
    // The same 16 KB bank appears in both halves of $8000-$FFFF.
    map_prg_16k(c, 0, bank);
    map_prg_16k(c, 1, bank);
}

void map_rom_window(Console& c, int bank) {
    uint32_t count = prg_bank_count_8k(c);
    if (count == 0) return;
    // Maps a ROM bank into the $6000-$7FFF window. The window is enabled but not writable, so
    // default_write_low drops writes there instead of changing the image.
    set_prg_ram_window(c, image_ref(c.cart->prg_offset + wrap_bank(bank, count) * 0x2000));
    c.m.cart.prg_ram_enabled = 1;
    c.m.cart.prg_ram_writable = 0;
}

void map_chr_1k(Console& c, int slot, int bank) {
    uint32_t count = chr_bank_count_1k(c);
    if (count == 0) return;
    set_chr_slot(c, slot, chr_base(c) + wrap_bank(bank, count) * 0x400);
}

void map_sprite_chr_1k(Console& c, int slot, int bank) {
    uint32_t count = chr_bank_count_1k(c);
    if (count == 0) return;
    set_sprite_chr_slot(c, slot, chr_base(c) + wrap_bank(bank, count) * 0x400);
}

void map_chr_range(Console& c, int first_slot, int first_bank, int n) {
    // Consecutive slots get consecutive banks, and each bank wraps on its own. For example,
    // map_chr_2k(c, 1, 3) maps slots 2 and 3 to banks 6 and 7.
    for (int i = 0; i < n; i++) map_chr_1k(c, first_slot + i, first_bank + i);
}

void map_chr_2k(Console& c, int slot, int bank) { map_chr_range(c, 2 * slot, 2 * bank, 2); }
void map_chr_4k(Console& c, int slot, int bank) { map_chr_range(c, 4 * slot, 4 * bank, 4); }
void map_chr_8k(Console& c, int bank) { map_chr_range(c, 0, 8 * bank, 8); }

void set_mirroring(Console& c, int code) {
    // The rows follow the Mirroring codes 0-4. Each entry is the byte offset in nametable_ram for
    // nametable slots 0-3. In the horizontal row, slots 0 and 1 share the first page and slots 2
    // and 3 share the second. The four-screen row reaches the fourth 1 KB page at 0xC00.
    static const uint16_t kPages[5][4] = {
        {0x000, 0x000, 0x400, 0x400},
        {0x000, 0x400, 0x000, 0x400},
        {0x000, 0x000, 0x000, 0x000},
        {0x400, 0x400, 0x400, 0x400},
        {0x000, 0x400, 0x800, 0xC00},
    };
    // An out-of-range code is replaced by vertical, and the replacement is also what gets stored.
    if (code < 0 || code > 4) code = MIRROR_VERTICAL;
    c.m.cart.mirroring = static_cast<uint8_t>(code);
    for (int i = 0; i < 4; i++)
        set_nametable_slot(c, i, record_ref(c, c.m.ppu.nametable_ram + kPages[code][i]), false);
}

uint8_t bus_conflict(Console& c, uint16_t address, uint8_t value) {
    if (address < 0x8000) return value;
    // ANDs the written value with the ROM byte mapped at that address, for example 0x0F written
    // over 0x3C gives 0x0C. Writes below $8000 pass through unchanged.
    return value & c.links.prg[(address >> 13) & 3][address & 0x1FFF];
}

void default_write_low(Console& c, uint16_t address, uint8_t value) {
    // Writes from $4020 to $5FFF are ignored. address & 0x1FFF indexes the 8 KB window, so $6000
    // is its byte 0.
    if (address >= 0x6000 && c.m.cart.prg_ram_enabled && c.m.cart.prg_ram_writable)
        c.links.prg_ram_window[address & 0x1FFF] = value;
}

static void install(Console& c, HookKind kind, GenericHookFn fn) {
    // Id 0 stands for no hook, and a nullptr routine stores 0.
    uint16_t id = 0;
    if (fn) {
        id = hook_id(kind, fn);
        if (id == 0) {
            // A routine installed without VELTO_HOOK could not be stored in a
            // save state; this is a programming error caught by the board tests.
            std::fprintf(stderr, "veltones: board hook of kind %d is not registered\n", kind);
            std::abort();
        }
    }
    // The record keeps the id, never the pointer, so a saved state can name the hook.
    c.m.cart.hooks[kind] = id;
}

// install runs first, so an unregistered routine aborts before links has been changed.
#define VELTO_SETTER(name, kind, type, field)                   \
    void name(Console& c, type fn) {                            \
        install(c, kind, reinterpret_cast<GenericHookFn>(fn));  \
        c.links.field = fn;                                     \
    }

VELTO_SETTER(set_write_high, HOOK_WRITE_HIGH, HookWriteFn, write_high)
VELTO_SETTER(set_write_low, HOOK_WRITE_LOW, HookWriteFn, write_low)
VELTO_SETTER(set_read_low, HOOK_READ_LOW, HookReadFn, read_low)
void set_prg_read_filter(Console& c, HookFilterFn fn) {
    install(c, HOOK_PRG_READ_FILTER, reinterpret_cast<GenericHookFn>(fn));
    c.links.prg_read_filter = fn;
    // The plain-PRG state depends on whether a read filter is installed, so it is refreshed after
    // the change.
    refresh_plain_prg(c);
}
void set_cpu_cycle(Console& c, HookCycleFn fn) {
    install(c, HOOK_CPU_CYCLE, reinterpret_cast<GenericHookFn>(fn));
    c.links.cpu_cycle = fn;
    // The cycle extras are rederived after the cycle hook changes.
    refresh_cycle_extras(c);
}
VELTO_SETTER(set_ppu_address_seen, HOOK_PPU_ADDRESS_SEEN, HookAddressFn, ppu_address_seen)
VELTO_SETTER(set_chr_fetched, HOOK_CHR_FETCHED, HookAddressFn, chr_fetched)
VELTO_SETTER(set_nametable_seen, HOOK_NAMETABLE_SEEN, HookAddressFn, nametable_seen)
VELTO_SETTER(set_scanline, HOOK_SCANLINE, HookScanlineFn, scanline)
VELTO_SETTER(set_ppu_port_write, HOOK_PPU_PORT_WRITE, HookWriteFn, ppu_port_write)
VELTO_SETTER(set_expansion_audio, HOOK_EXPANSION_AUDIO, HookAudioFn, expansion_audio)
VELTO_SETTER(set_split_tile_source, HOOK_SPLIT_TILE_SOURCE, HookSplitFn, split_tile_source)

#undef VELTO_SETTER

void board_reset(Console& c) {
    CartState& cs = c.m.cart;
    // 1. Hooks back to their defaults; extended-attribute and split inputs off.
    for (int k = 0; k < HOOK_KIND_COUNT; k++) cs.hooks[k] = 0;
    cs.ext_attribute = 0;
    cs.split_active = 0;
    // relink runs once all ids are zero and before any setter. set_write_low then restores the one
    // default hook.
    relink(c);
    set_write_low(c, default_write_low);
    // 2. Windows.
    cs.separate_sprite_chr = 0;
    cs.nametable_readonly = 0;
    // The PRG RAM window goes back to the start of prg_ram, enabled and writable.
    set_prg_ram_window(c, record_ref(c, cs.prg_ram));
    cs.prg_ram_enabled = 1;
    cs.prg_ram_writable = 1;
    // 3-4. Header mirroring and the NROM layout.
    set_mirroring(c, c.cart->header_mirroring);
    map_prg_16k(c, 0, 0);
    map_prg_16k(c, 1, -1);
    map_chr_8k(c, 0);
    // Sprites share the pattern windows (also when a game has no CHR to map).
    for (int i = 0; i < 8; i++) {
        cs.sprite_chr_slots[i] = cs.chr_slots[i];
        c.links.sprite_chr[i] = c.links.chr[i];
    }
    // 5. The board's own set-up, from a clean register area.
    std::memset(cs.board_area, 0, sizeof cs.board_area);
    // The register area is zeroed and the offset reset before board_init, so board_regs<T> starts
    // every board on zeroed registers at offset 0.
    cs.board_regs_offset = 0;
    // A cartridge without a set-up routine keeps the layout built above.
    if (c.cart->board_init) c.cart->board_init(c);
    // 6. VS System detection.
    vs_detect(c);
}
