// Nintendo MMC5 (mapper 5, ExROM): four PRG banking modes over ROM and RAM,
// four CHR modes with a separate set of background banks for 8x16 sprites,
// 1 KB of ExRAM (nametable, extended attributes or plain RAM), a fill-mode
// nametable, a vertical split screen, a scan-line IRQ, an 8x8 multiplier
// and the MMC5 sound.
//
// Every view the board gives the picture unit (bank sets, ExRAM, the fill
// and zero nametables) is a window reference into the record, so a state
// loaded in another run points at the same memory.
#include <cstring>

#include "cart/board.h"
#include "cart/board_inits.h"
#include "cart/boards/mmc5_audio.h"

namespace {

struct Mmc5Regs {
    uint8_t prg_mode;
    uint8_t chr_mode;
    uint8_t ram_protect1;
    uint8_t ram_protect2;
    uint8_t ram_writable;
    uint8_t exram_mode;
    uint8_t nt_mapping;
    uint8_t prg_slot_is_ram;     // bit n: CPU slot n ($8000 + n * 2000 hex) shows PRG RAM
    uint8_t prg_regs[5];         // $5113-$5117
    uint8_t chr_upper;           // $5130 AND 3
    uint8_t last_set_b;          // the last CHR register written was in $5128-$512B
    uint8_t split_control;
    uint8_t split_scroll;
    uint8_t split_scroll_latched;
    uint8_t split_bank;
    uint8_t irq_compare;
    uint8_t irq_enabled;
    uint8_t irq_pending;
    uint8_t in_frame;
    uint8_t line_counter;
    uint8_t mul_a;
    uint8_t mul_b;
    uint8_t uses_zero_nt;
    uint8_t reserved;
    uint16_t chr_a[8];           // $5120-$5127 with the upper bits
    uint16_t chr_b[4];           // $5128-$512B
    WindowRef sprite_set[8];     // 1 KB CHR views for sprites (and 8x8 backgrounds)
    WindowRef bg_set[8];         // for backgrounds in 8x16 sprite mode
    Mmc5Audio audio;
    alignas(8) uint8_t exram[1024];
    uint8_t fill_nametable[1024];  // 960 tile bytes, 64 attribute bytes
    uint8_t zero_nametable[1024];  // ExRAM as a nametable in modes 2-3 reads as zeros
};

Mmc5Regs& regs(Console& c) { return board_regs<Mmc5Regs>(c); }

// One 8 KB CPU slot from a bank register value: ROM when bit 7 is set or
// the slot cannot hold RAM, else one of the four 8 KB pages of PRG RAM.
void set_prg(Console& c, int slot, int value, bool force_rom) {
    Mmc5Regs& r = regs(c);
    const uint8_t bit = static_cast<uint8_t>(1u << slot);
    if (force_rom || (value & 0x80)) {
        map_prg_8k(c, slot, value & 0x7F);
        r.prg_slot_is_ram &= static_cast<uint8_t>(~bit);
    } else {
        set_prg_slot(c, slot, record_ref(c, c.m.cart.prg_ram + (value & 3) * 0x2000));
        r.prg_slot_is_ram |= bit;
    }
}

void update_prg(Console& c) {
    Mmc5Regs& r = regs(c);
    const uint8_t* p = r.prg_regs;
    switch (r.prg_mode) {
        case 0:
            for (int i = 0; i < 4; i++) set_prg(c, i, (p[4] & 0x7C) + i, true);
            break;
        case 1:
            set_prg(c, 0, (p[2] & 0xFE) + 0, false);
            set_prg(c, 1, (p[2] & 0xFE) + 1, false);
            set_prg(c, 2, (p[4] & 0x7E) + 0, true);
            set_prg(c, 3, (p[4] & 0x7E) + 1, true);
            break;
        case 2:
            set_prg(c, 0, (p[2] & 0xFE) + 0, false);
            set_prg(c, 1, (p[2] & 0xFE) + 1, false);
            set_prg(c, 2, p[3], false);
            set_prg(c, 3, p[4], true);
            break;
        default:
            set_prg(c, 0, p[1], false);
            set_prg(c, 1, p[2], false);
            set_prg(c, 2, p[3], false);
            set_prg(c, 3, p[4], true);
            break;
    }
    map_prg_ram_8k(c, p[0] & 3);
}

WindowRef chr_ref(Console& c, uint32_t bank) {
    const uint32_t count = chr_bank_count_1k(c);
    if (count == 0) return record_ref(c, c.m.cart.chr_ram);
    bank %= count;
    return c.cart->chr_is_ram ? record_ref(c, c.m.cart.chr_ram + bank * 0x400)
                              : image_ref(c.cart->chr_offset + bank * 0x400);
}

// Points the picture unit's pattern windows at the right set: the
// background set only while 8x16 sprites are on and the frame is being
// drawn (or the background registers were written last).
void choose_banks(Console& c, bool rendering_line) {
    Mmc5Regs& r = regs(c);
    for (int i = 0; i < 8; i++) set_sprite_chr_slot(c, i, r.sprite_set[i]);
    const bool tall = c.m.ppu.ctrl & 0x20;
    const bool bg = tall && (r.in_frame || rendering_line || r.last_set_b);
    for (int i = 0; i < 8; i++) set_chr_slot(c, i, bg ? r.bg_set[i] : r.sprite_set[i]);
}

void update_chr(Console& c) {
    Mmc5Regs& r = regs(c);
    for (int i = 0; i < 8; i++) {
        const int j = i & 3;
        uint32_t a, b;
        switch (r.chr_mode) {
            case 3:
                a = r.chr_a[i];
                b = r.chr_b[j];
                break;
            case 2:
                a = r.chr_a[i | 1] * 2u + (i & 1);
                b = r.chr_b[j | 1] * 2u + (j & 1);
                break;
            case 1:
                a = r.chr_a[i | 3] * 4u + (i & 3);
                b = r.chr_b[3] * 4u + j;
                break;
            default:
                a = r.chr_a[7] * 8u + i;
                b = r.chr_b[3] * 8u + i;
                break;
        }
        r.sprite_set[i] = chr_ref(c, a);
        r.bg_set[i] = chr_ref(c, b);
    }
    choose_banks(c, false);
}

void update_nametables(Console& c) {
    Mmc5Regs& r = regs(c);
    r.uses_zero_nt = 0;
    for (int i = 0; i < 4; i++) {
        switch ((r.nt_mapping >> (2 * i)) & 3) {
            case 0: set_nametable_slot(c, i, record_ref(c, c.m.ppu.nametable_ram), false); break;
            case 1: set_nametable_slot(c, i, record_ref(c, c.m.ppu.nametable_ram + 0x400), false); break;
            case 2:
                if (r.exram_mode < 2) {
                    set_nametable_slot(c, i, record_ref(c, r.exram), false);
                } else {
                    set_nametable_slot(c, i, record_ref(c, r.zero_nametable), false);
                    r.uses_zero_nt = 1;
                }
                break;
            default:
                // The fill table is the board's own: the picture unit's writes never change it.
                set_nametable_slot(c, i, record_ref(c, r.fill_nametable), true);
                break;
        }
    }
}

void update_split(Console& c) {
    Mmc5Regs& r = regs(c);
    c.m.cart.split_active = (r.split_control & 0x80) && r.exram_mode < 2;
    c.m.ppu.split_chr_bank = r.split_bank;
}

void update_irq_line(Console& c) {
    const Mmc5Regs& r = regs(c);
    cart_irq(c, r.irq_enabled && r.irq_pending);
}

}  // namespace

static void mmc5_write_low(Console& c, uint16_t address, uint8_t value) {
    Mmc5Regs& r = regs(c);
    if (address >= 0x6000) {
        default_write_low(c, address, value);
        return;
    }
    if (address >= 0x5C00) {
        if (r.exram_mode == 2)
            r.exram[address & 0x3FF] = value;
        else if (r.exram_mode < 2)
            r.exram[address & 0x3FF] = r.in_frame ? value : 0;
        return;
    }
    if (address >= 0x5000 && address <= 0x5015) {
        mmc5_audio_write(r.audio, address, value);
        return;
    }
    if (address >= 0x5120 && address <= 0x512B) {
        const uint16_t v = static_cast<uint16_t>(value | (r.chr_upper << 8));
        if (address < 0x5128) {
            r.chr_a[address - 0x5120] = v;
            r.last_set_b = 0;
        } else {
            r.chr_b[address - 0x5128] = v;
            r.last_set_b = 1;
        }
        update_chr(c);
        return;
    }
    if (address >= 0x5113 && address <= 0x5117) {
        r.prg_regs[address - 0x5113] = value;
        update_prg(c);
        return;
    }
    switch (address) {
        case 0x5100:
            r.prg_mode = value & 3;
            update_prg(c);
            break;
        case 0x5101:
            r.chr_mode = value & 3;
            update_chr(c);
            break;
        case 0x5102:
        case 0x5103:
            (address == 0x5102 ? r.ram_protect1 : r.ram_protect2) = value & 3;
            r.ram_writable = r.ram_protect1 == 2 && r.ram_protect2 == 1;
            c.m.cart.prg_ram_writable = r.ram_writable;
            break;
        case 0x5104:
            r.exram_mode = value & 3;
            c.m.cart.ext_attribute = r.exram_mode == 1;
            update_nametables(c);
            update_split(c);
            break;
        case 0x5105:
            r.nt_mapping = value;
            update_nametables(c);
            break;
        case 0x5106: std::memset(r.fill_nametable, value, 960); break;
        case 0x5107: std::memset(r.fill_nametable + 960, (value & 3) * 0x55, 64); break;
        case 0x5130:
            r.chr_upper = value & 3;
            c.m.ppu.ext_upper = r.chr_upper;
            break;
        case 0x5200:
            r.split_control = value;
            update_split(c);
            break;
        case 0x5201:
            r.split_scroll = value;
            if (!r.in_frame) r.split_scroll_latched = value;
            break;
        case 0x5202:
            r.split_bank = value;
            update_split(c);
            break;
        case 0x5203: r.irq_compare = value; break;
        case 0x5204:
            r.irq_enabled = value >> 7;
            update_irq_line(c);
            break;
        case 0x5205: r.mul_a = value; break;
        case 0x5206: r.mul_b = value; break;
        default: break;
    }
}
VELTO_HOOK(HOOK_WRITE_LOW, mmc5_write_low);

static uint8_t mmc5_read_low(Console& c, uint16_t address) {
    Mmc5Regs& r = regs(c);
    if (address >= 0x6000) return c.m.cart.prg_ram_enabled ? c.links.prg_ram_window[address & 0x1FFF] : c.m.open_bus;
    if (address >= 0x5C00) return r.exram_mode >= 2 ? r.exram[address & 0x3FF] : c.m.open_bus;
    switch (address) {
        case 0x5015: return mmc5_audio_status(r.audio);
        case 0x5204: {
            const uint8_t v = static_cast<uint8_t>((r.irq_pending << 7) | (r.in_frame << 6));
            r.irq_pending = 0;
            cart_irq(c, false);
            return v;
        }
        case 0x5205: return static_cast<uint8_t>(r.mul_a * r.mul_b);
        case 0x5206: return static_cast<uint8_t>((r.mul_a * r.mul_b) >> 8);
        default: return c.m.open_bus;
    }
}
VELTO_HOOK(HOOK_READ_LOW, mmc5_read_low);

// PRG RAM mapped into $8000-$DFFF takes writes while the protect registers allow it.
static void mmc5_write_high(Console& c, uint16_t address, uint8_t value) {
    const Mmc5Regs& r = regs(c);
    const int slot = (address >> 13) & 3;
    if (r.ram_writable && ((r.prg_slot_is_ram >> slot) & 1)) c.links.prg[slot][address & 0x1FFF] = value;
}
VELTO_HOOK(HOOK_WRITE_HIGH, mmc5_write_high);

static void mmc5_scanline(Console& c, int line, uint8_t rendering_bits) {
    Mmc5Regs& r = regs(c);
    if (r.uses_zero_nt) std::memset(r.zero_nametable, 0, sizeof r.zero_nametable);
    if (line < 240 && rendering_bits) {
        if (!r.in_frame) {
            r.in_frame = 1;
            r.line_counter = 0;
            r.split_scroll_latched = r.split_scroll;
        } else {
            r.line_counter++;
            if (r.line_counter == r.irq_compare) {
                r.irq_pending = 1;
                update_irq_line(c);
            }
        }
    } else {
        r.in_frame = 0;
        if (line == 241) {
            r.irq_pending = 0;
            cart_irq(c, false);
        }
    }
    choose_banks(c, line == c.timing->prerender_line && rendering_bits);
}
VELTO_HOOK(HOOK_SCANLINE, mmc5_scanline);

// The split's tile for background column x (0-33) of a line: ExRAM holds a
// 32 x 30 nametable with its attribute table, scrolled by the split's own
// vertical scroll. The column wraps at 32 for the tile and the attribute
// alike, so no fetch leaves the 1 KB.
static bool mmc5_split_tile(Console& c, int x, int line, uint8_t* tile, uint8_t* attribute) {
    Mmc5Regs& r = regs(c);
    if (x < 0 || x >= 34) return false;
    const int n = r.split_control & 0x1F;
    const bool inside = (r.split_control & 0x40) ? x >= n : x < n;
    if (!inside) return false;
    const int y = r.in_frame ? r.split_scroll_latched : r.split_scroll;
    int yy;
    if (y >= 240) {
        yy = (y + line) & 0xFF;
    } else {
        yy = y + line;
        if (yy >= 240) yy -= 240;
    }
    const int row = (yy >> 3) & 0x1F;
    const int col = x & 0x1F;
    *tile = r.exram[row * 32 + col];
    const uint8_t at = r.exram[0x3C0 + (row >> 2) * 8 + (col >> 2)];
    *attribute = static_cast<uint8_t>((at >> (((row * 2) & 4) | (col & 2))) & 3);
    return true;
}
VELTO_HOOK(HOOK_SPLIT_TILE_SOURCE, mmc5_split_tile);

static float mmc5_expansion_audio(Console& c) { return mmc5_audio_step(regs(c).audio); }
VELTO_HOOK(HOOK_EXPANSION_AUDIO, mmc5_expansion_audio);

void board_init_mmc5(Console& c) {
    Mmc5Regs& r = regs(c);
    r = Mmc5Regs{};
    r.prg_mode = 3;
    r.ram_protect1 = 1;
    r.ram_protect2 = 2;
    r.nt_mapping = 0x44;
    r.prg_regs[0] = 0;
    for (int i = 1; i < 5; i++) r.prg_regs[i] = 0xFF;
    r.mul_a = r.mul_b = 0xFF;
    mmc5_audio_reset(r.audio);
    c.m.cart.prg_ram_writable = 0;
    c.m.ppu.ext_ram_offset = record_ref(c, r.exram) & ~kRefInRecord;
    c.m.ppu.ext_upper = 0;
    c.m.ppu.ext_banks_off = 0;
    c.m.ppu.split_chr_bank = 0;
    set_write_low(c, mmc5_write_low);
    set_read_low(c, mmc5_read_low);
    set_write_high(c, mmc5_write_high);
    set_scanline(c, mmc5_scanline);
    set_split_tile_source(c, mmc5_split_tile);
    set_expansion_audio(c, mmc5_expansion_audio);
    update_prg(c);
    update_chr(c);
    update_nametables(c);
    update_split(c);
}
