// Namco 163 (mapper 19) and the simpler Namco 175 / 340 (mapper 210): eight
// 1 KB CHR banks, three 8 KB PRG banks. The 163 can also put the console's
// nametable RAM into the pattern space and CHR ROM into the nametables, has
// a 15-bit up-counter IRQ and the N163 wavetable sound chip.
#include "cart/board.h"
#include "cart/board_inits.h"
#include "cart/boards/n163_audio.h"

namespace {

// Every hook below reads this state. is_163 gates the nametable registers, the low-area hooks and
// the sound, so mapper 210 only banks CHR and PRG.
struct NamcoRegs {
    uint8_t is_163;
    uint8_t mirror_control;
    uint8_t chr_ram_disable;  // the $E800 value: bit 6 slots 0-3, bit 7 slots 4-7 never show nametable RAM
    uint8_t reserved;
    uint8_t chr[8];
    uint8_t nt[4];
    uint16_t irq_counter;     // bit 15 enable, bits 0-14 count
    uint16_t reserved1;
    N163Audio audio;
};

// Rebuilds all eight CHR slots and, on the 163, all four nametable slots from the registers, so
// each write only stores its value and calls this. A CHR value of $E0 or more shows nametable RAM
// page v & 1 unless the $E800 bit for that half blocks it: $E1 gives the $400 page.
void namco_update_chr(Console& c) {
    NamcoRegs& r = board_regs<NamcoRegs>(c);
    for (int i = 0; i < 8; i++) {
        const uint8_t v = r.chr[i];
        const bool blocked = r.chr_ram_disable & (i < 4 ? 0x40 : 0x80);
        if (r.is_163 && v >= 0xE0 && !blocked)
            set_chr_slot(c, i, record_ref(c, c.m.ppu.nametable_ram + (v & 1) * 0x400));
        else
            map_chr_1k(c, i, v);
    }
    if (!r.is_163) return;
    const uint32_t banks = chr_bank_count_1k(c);
    for (int i = 0; i < 4; i++) {
        const uint8_t v = r.nt[i];
        // With no CHR at all, every value falls back to nametable RAM.
        if (v >= 0xE0 || banks == 0) {
            set_nametable_slot(c, i, record_ref(c, c.m.ppu.nametable_ram + (v & 1) * 0x400), false);
        } else if (c.cart->chr_is_ram) {
            set_nametable_slot(c, i, record_ref(c, c.m.cart.chr_ram + (v % banks) * 0x400), false);
        } else {
            // CHR ROM as a nametable: readable, never written.
            set_nametable_slot(c, i, image_ref(c.cart->chr_offset + (v % banks) * 0x400), true);
        }
    }
}

}  // namespace

static void namco_write_high(Console& c, uint16_t address, uint8_t value) {
    NamcoRegs& r = board_regs<NamcoRegs>(c);
    // Bits 11-14 pick the register, one per 2 KB: $8000-$BFFF CHR 0-7, $C000-$DFFF nametables,
    // $E000, $E800 and $F000 PRG slots, and $F800 the sound address.
    const int n = (address >> 11) & 0x0F;
    if (n < 8) {
        r.chr[n] = value;
        namco_update_chr(c);
    } else if (n < 0xC) {
        if (!r.is_163) return;
        r.nt[n - 8] = value;
        namco_update_chr(c);
    } else if (n == 0xC) {
        map_prg_8k(c, 0, value & 0x3F);
        // Bits 6-7 choose the mirroring, but only on the mapper 210 boards that init marks as
        // having it.
        if (r.mirror_control) {
            static const uint8_t kMirror[4] = {MIRROR_SINGLE_A, MIRROR_VERTICAL, MIRROR_SINGLE_B, MIRROR_HORIZONTAL};
            set_mirroring(c, kMirror[value >> 6]);
        }
    } else if (n == 0xD) {
        // $E800 also holds the CHR RAM blocks, so the CHR slots are rebuilt.
        r.chr_ram_disable = value;
        map_prg_8k(c, 1, value & 0x3F);
        namco_update_chr(c);
    } else if (n == 0xE) {
        map_prg_8k(c, 2, value & 0x3F);
    } else if (r.is_163) {
        n163_address_write(r.audio, value);
    }
}
VELTO_HOOK(HOOK_WRITE_HIGH, namco_write_high);

static void n163_write_low(Console& c, uint16_t address, uint8_t value) {
    NamcoRegs& r = board_regs<NamcoRegs>(c);
    if (address >= 0x6000) {
        default_write_low(c, address, value);
    } else if (address >= 0x5800) {
        // Bit 7 of the high byte becomes the enable bit; writing either half drops a pending IRQ.
        r.irq_counter = static_cast<uint16_t>((r.irq_counter & 0x00FF) | (value << 8));
        cart_irq(c, false);
    } else if (address >= 0x5000) {
        r.irq_counter = static_cast<uint16_t>((r.irq_counter & 0xFF00) | value);
        cart_irq(c, false);
    } else if (address >= 0x4800) {
        n163_data_write(r.audio, value);
    }
}
VELTO_HOOK(HOOK_WRITE_LOW, n163_write_low);

static uint8_t n163_read_low(Console& c, uint16_t address) {
    NamcoRegs& r = board_regs<NamcoRegs>(c);
    if (address >= 0x6000) return c.m.cart.prg_ram_enabled ? c.links.prg_ram_window[address & 0x1FFF] : c.m.open_bus;
    if (address >= 0x5800) return static_cast<uint8_t>(r.irq_counter >> 8);
    if (address >= 0x5000) return static_cast<uint8_t>(r.irq_counter);
    if (address >= 0x4800) return n163_data_read(r.audio);
    return c.m.open_bus;
}
VELTO_HOOK(HOOK_READ_LOW, n163_read_low);

static void n163_cpu_cycle(Console& c) {
    NamcoRegs& r = board_regs<NamcoRegs>(c);
    // Counts only while enabled and stops at $7FFF: $FFFE reaches $FFFF after one cycle, raises
    // the IRQ once, then holds until rewritten.
    if (!(r.irq_counter & 0x8000) || (r.irq_counter & 0x7FFF) == 0x7FFF) return;
    r.irq_counter++;
    if ((r.irq_counter & 0x7FFF) == 0x7FFF) cart_irq(c, true);
}
VELTO_HOOK(HOOK_CPU_CYCLE, n163_cpu_cycle);

static float n163_expansion_audio(Console& c) { return n163_audio_step(board_regs<NamcoRegs>(c).audio); }
VELTO_HOOK(HOOK_EXPANSION_AUDIO, n163_expansion_audio);

void board_init_namco163(Console& c) {
    NamcoRegs& r = board_regs<NamcoRegs>(c);
    r = NamcoRegs{};
    const Cartridge& cart = *c.cart;
    r.is_163 = cart.mapper == 19;
    // Mapper 210 submapper 2, or submapper 0 without a battery, gets the mirroring control in
    // $E000.
    r.mirror_control = cart.mapper == 210 && (cart.submapper == 2 || (cart.submapper == 0 && !cart.has_battery));
    for (int i = 0; i < 8; i++) r.chr[i] = static_cast<uint8_t>(i);
    // The nametable defaults point at RAM pages 0, 1, 0, 1.
    static const uint8_t kNt[4] = {0xE0, 0xE1, 0xE0, 0xE1};
    for (int i = 0; i < 4; i++) r.nt[i] = kNt[i];
    set_write_high(c, namco_write_high);
    if (r.is_163) {
        n163_audio_reset(r.audio);
        set_write_low(c, n163_write_low);
        set_read_low(c, n163_read_low);
        set_cpu_cycle(c, n163_cpu_cycle);
        set_expansion_audio(c, n163_expansion_audio);
    }
    // Slot 3 ($E000-$FFFF) is mapped only here; no register changes it.
    map_prg_8k(c, 3, -1);
    namco_update_chr(c);
}
