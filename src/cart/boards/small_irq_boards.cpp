// Boards built around one small interrupt counter, mostly from unlicensed
// makers: mappers 91, 106, 117, 168, 183, 222, 266 and 284. Each keeps its
// few registers in one shared record layout.
#include <climits>

#include "cart/board_inits.h"
#include "cart/boards/irq_board_util.h"
#include "cart/boards/small_irq_boards.h"

namespace {

SmallIrqRegs& regs(Console& c) { return small_irq_regs(c); }

// This replaces one nibble with the low four bits of value. For example, reg 0x3A with high set
// and value 7 becomes 0x7A.
void set_nibble(uint8_t& reg, bool high, uint8_t value) {
    if (high)
        reg = static_cast<uint8_t>((reg & 0x0F) | ((value & 0x0F) << 4));
    else
        reg = static_cast<uint8_t>((reg & 0xF0) | (value & 0x0F));
}

// A line is counted only if it is a visible line (0-239) and rendering_bits is nonzero.
bool counted_line(int line, uint8_t rendering_bits) { return line >= 0 && line < 240 && rendering_bits; }

}  // namespace

// Mapper 91 (J.Y. / Hummer boards): registers at $6000-$7FFF and a counter
// of eight rendered lines.
static void board91_write_low(Console& c, uint16_t address, uint8_t value) {
    SmallIrqRegs& r = regs(c);
    if (address < 0x6000) return;
    // The range $6000-$6FFF selects a 2 KB CHR slot with A0-A1. The range $7000-$7FFF uses A0-A1
    // as well: 0 or 1 picks a PRG slot, 2 stops and clears the counter, and 3 starts it.
    if (address < 0x7000) {
        map_chr_2k(c, address & 3, value);
        return;
    }
    switch (address & 3) {
        case 0: case 1: map_prg_8k(c, address & 3, value); break;
        case 2:
            r.irq_enabled = 0;
            r.irq_counter = 0;
            irq_release(c);
            break;
        default:
            r.irq_enabled = 1;
            irq_release(c);
            break;
    }
}
VELTO_HOOK(HOOK_WRITE_LOW, board91_write_low);

static void board91_scanline(Console& c, int line, uint8_t rendering_bits) {
    SmallIrqRegs& r = regs(c);
    // The counter stops at 8, so after each enable the interrupt is asserted once. It stays
    // asserted until a write to $7002 or $7003 releases it.
    if (!counted_line(line, rendering_bits) || !r.irq_enabled || r.irq_counter >= 8) return;
    if (++r.irq_counter == 8) irq_assert(c);
}
VELTO_HOOK(HOOK_SCANLINE, board91_scanline);

void board_init_board_91(Console& c) {
    regs(c) = SmallIrqRegs{};
    // Only slots 0 and 1 can be switched by writes. Slots 2 and 3 keep banks -2 and -1 from init.
    map_prg_8k(c, 2, -2);
    map_prg_8k(c, 3, -1);
    set_write_low(c, board91_write_low);
    set_scanline(c, board91_scanline);
}

// Mapper 106 (Super Mario Bros. 3 pirate): sixteen registers and a 16-bit
// cycle counter that saturates at FFFF and holds the IRQ there.
static void board106_register(Console& c, int reg, uint8_t value) {
    SmallIrqRegs& r = regs(c);
    r.regs[reg] = value;
    switch (reg) {
        // Registers 0-3 force bit 0 of the bank to the register's parity. A value of 0x0F gives
        // 0x0F in register 1 but 0x0E in register 2.
        case 0: case 1: case 2: case 3: map_chr_1k(c, reg, (value & 0x7E) | (reg & 1)); break;
        case 4: case 5: case 6: case 7: map_chr_1k(c, reg, value & 0x7F); break;
        // Registers 8 and 11 map PRG slots 0 and 3 within banks 0x10-0x1F. Registers 9 and 10 map
        // slots 1 and 2 with five bits.
        case 8: case 11: map_prg_8k(c, reg - 8, (value & 0x0F) | 0x10); break;
        case 9: case 10: map_prg_8k(c, reg - 8, value & 0x1F); break;
        case 12: set_mirroring(c, (value & 1) ? MIRROR_HORIZONTAL : MIRROR_VERTICAL); break;
        case 13:
            r.irq_counter = 0;
            r.irq_enabled = 0;
            irq_release(c);
            break;
        // Register 14 sets the low byte of the counter. Register 15, the default case, sets the
        // high byte and also enables the interrupt.
        case 14: r.irq_counter = (r.irq_counter & 0xFF00) | value; break;
        default:
            r.irq_counter = (r.irq_counter & 0x00FF) | (value << 8);
            r.irq_enabled = 1;
            break;
    }
}

static void board106_write_high(Console& c, uint16_t address, uint8_t value) {
    // Only A0-A3 matter, so every write in $8000-$FFFF reaches one of the sixteen registers.
    board106_register(c, address & 0x0F, value);
}
VELTO_HOOK(HOOK_WRITE_HIGH, board106_write_high);

static void board106_cpu_cycle(Console& c) {
    SmallIrqRegs& r = regs(c);
    // The counter climbs even while disabled and stops at 0xFFFF. Once enabled there, it reasserts
    // the interrupt on every cycle.
    if (r.irq_counter != 0xFFFF) r.irq_counter++;
    if (r.irq_counter == 0xFFFF && r.irq_enabled) irq_assert(c);
}
VELTO_HOOK(HOOK_CPU_CYCLE, board106_cpu_cycle);

void board_init_board_106(Console& c) {
    regs(c) = SmallIrqRegs{};
    for (int i = 0; i < 16; i++) regs(c).regs[i] = 0x0F;
    // Registers 0-12 are applied to set up the banks and mirroring. Registers 13-15 are only
    // stored, so the counter stays zero and disabled.
    for (int i = 0; i <= 12; i++) board106_register(c, i, 0x0F);
    set_write_high(c, board106_write_high);
    set_cpu_cycle(c, board106_cpu_cycle);
}

// Mapper 117 (Future Media): 8 KB PRG, 1 KB CHR and a scan-line down-counter
// that needs both its enable bit and a reload to run.
static void board117_write_high(Console& c, uint16_t address, uint8_t value) {
    SmallIrqRegs& r = regs(c);
    // The mask keeps A15-A12 and A0-A3. The ranges $8000-$8003 select PRG 8 KB slots and
    // $A000-$A007 select CHR 1 KB slots.
    const uint16_t a = address & 0xF00F;
    if (a >= 0x8000 && a <= 0x8003) {
        map_prg_8k(c, a & 3, value);
    } else if (a >= 0xA000 && a <= 0xA007) {
        map_chr_1k(c, a & 7, value);
    } else {
        switch (a) {
            case 0xC001: r.irq_latch = value; break;
            case 0xC002: irq_release(c); break;
            // Reloading the counter sets bit 1 of irq_control (armed). Writes to $E000 change only
            // bit 0 (enable), and counting needs both bits.
            case 0xC003:
                r.irq_counter = r.irq_latch;
                r.irq_control |= 2;
                break;
            case 0xD000: set_mirroring(c, (value & 1) ? MIRROR_HORIZONTAL : MIRROR_VERTICAL); break;
            case 0xE000:
                r.irq_control = static_cast<uint8_t>((r.irq_control & 2) | (value & 1));
                irq_release(c);
                break;
            default: break;
        }
    }
}
VELTO_HOOK(HOOK_WRITE_HIGH, board117_write_high);

static void board117_scanline(Console& c, int line, uint8_t rendering_bits) {
    SmallIrqRegs& r = regs(c);
    // With irq_control equal to 3 and a latch of 3, the interrupt comes on the third counted line.
    if (!counted_line(line, rendering_bits) || r.irq_control != 3 || r.irq_counter == 0) return;
    if (--r.irq_counter == 0) {
        // Clearing the armed bit stops the counter at zero until the next $C003 reload.
        r.irq_control &= static_cast<uint8_t>(~2);
        irq_assert(c);
    }
}
VELTO_HOOK(HOOK_SCANLINE, board117_scanline);

void board_init_board_117(Console& c) {
    SmallIrqRegs& r = regs(c);
    r = SmallIrqRegs{};
    // The counter starts armed, enabled and loaded with 0xFF, so it runs from power-on.
    r.irq_latch = 0xFF;
    r.irq_counter = 0xFF;
    r.irq_control = 3;
    for (int i = 0; i < 8; i++) map_chr_1k(c, i, -1);
    for (int i = 0; i < 4; i++) map_prg_8k(c, i, -1);
    set_write_high(c, board117_write_high);
    set_scanline(c, board117_scanline);
}

// Mapper 168 (Racermate): 64 KB of CHR RAM in 4 KB banks and a free-running
// cycle counter whose bit 10 is the IRQ line.
static void board168_chr_4k(Console& c, int slot, int bank) {
    // The low four bits of the bank times 4 KB give the offset into the 64 KB of CHR RAM. Each 4
    // KB slot fills four consecutive 1 KB slots.
    const unsigned base = (static_cast<unsigned>(bank) & 0x0F) * 0x1000u;
    for (int i = 0; i < 4; i++) set_chr_slot(c, slot * 4 + i, record_ref(c, c.m.cart.chr_ram + base + i * 0x400));
}

static void board168_write_high(Console& c, uint16_t address, uint8_t value) {
    SmallIrqRegs& r = regs(c);
    if (address < 0xC000) {
        // Below $C000, bits 6-7 pick the 16 KB PRG bank and bits 0-3 pick the upper 4 KB of CHR.
        map_prg_16k(c, 0, value >> 6);
        board168_chr_4k(c, 1, value & 0x0F);
    } else {
        // From $C000 up, bit 2 stops the counter, clears it and drops the line. Clearing bit 2
        // restarts it from zero.
        r.irq_stopped = (value >> 2) & 1;
        if (r.irq_stopped) {
            r.irq_counter = 0;
            irq_release(c);
        }
    }
}
VELTO_HOOK(HOOK_WRITE_HIGH, board168_write_high);

static void board168_cpu_cycle(Console& c) {
    SmallIrqRegs& r = regs(c);
    if (r.irq_stopped) return;
    // The increment goes through unsigned so that wrapping never overflows a signed int.
    r.irq_counter = static_cast<int32_t>(static_cast<uint32_t>(r.irq_counter) + 1);
    // The line follows bit 10 of the counter. After a restart it rises at count 0x400 and falls at
    // 0x800, so it alternates every 1024 cycles.
    cart_irq(c, r.irq_counter & 0x400);
}
VELTO_HOOK(HOOK_CPU_CYCLE, board168_cpu_cycle);

void board_init_board_168(Console& c) {
    regs(c) = SmallIrqRegs{};
    regs(c).irq_stopped = 1;
    board168_chr_4k(c, 0, 0);
    board168_chr_4k(c, 1, 0);
    set_write_high(c, board168_write_high);
    set_cpu_cycle(c, board168_cpu_cycle);
}

// Mapper 183 (Shui Guan Pipe): 8 KB PRG banks, a ROM bank at $6000 chosen
// by address, nibble-written 1 KB CHR banks and a counter of 114-cycle
// steps.
static void board183_write_low(Console& c, uint16_t address, uint8_t) {
    // Only $6800-$6FFF is decoded. The data is ignored, and A0-A5 pick the ROM bank at $6000, so a
    // write to $6805 maps bank 5.
    if ((address & 0xF800) == 0x6800) map_rom_window(c, address & 0x3F);
}
VELTO_HOOK(HOOK_WRITE_LOW, board183_write_low);

static void board183_write_high(Console& c, uint16_t address, uint8_t value) {
    SmallIrqRegs& r = regs(c);
    // The mask keeps A15-A11 and A3-A2. The writes at $F000 and $F004 load the low and high
    // nibbles of the 8-bit counter.
    switch (address & 0xF80C) {
        case 0x8800: map_prg_8k(c, 0, value); return;
        case 0xA800: map_prg_8k(c, 1, value); return;
        case 0xA000: map_prg_8k(c, 2, value); return;
        case 0x9800: set_mirroring_vhab(c, value); return;
        case 0xF000: r.irq_counter = (r.irq_counter & 0xF0) | (value & 0x0F); return;
        case 0xF004: r.irq_counter = (r.irq_counter & 0x0F) | ((value & 0x0F) << 4); return;
        case 0xF008:
            // Any nonzero value enables the counter. Disabling also clears the prescaler, so the
            // next step takes a full 114 cycles.
            r.irq_enabled = value != 0;
            if (!r.irq_enabled) r.prescaler = 0;
            irq_release(c);
            return;
        default: break;
    }
    if (address >= 0xB000 && address < 0xF000) {
        // The slot index is (top nibble - 0xB) * 2 + A3, and A2 picks the nibble. For $C00C, slot
        // 3 gets its high nibble.
        const int idx = ((address >> 12) - 0x0B) * 2 + ((address >> 3) & 1);
        set_nibble(r.chr[idx], address & 4, value);
        map_chr_1k(c, idx, r.chr[idx]);
    }
}
VELTO_HOOK(HOOK_WRITE_HIGH, board183_write_high);

static void board183_cpu_cycle(Console& c) {
    SmallIrqRegs& r = regs(c);
    // The prescaler runs even while the counter is disabled. A counter loaded with 0xF0 wraps to
    // zero and asserts after 16 steps, which is 1824 cycles.
    if (++r.prescaler < 114) return;
    r.prescaler = 0;
    if (!r.irq_enabled) return;
    r.irq_counter = (r.irq_counter + 1) & 0xFF;
    if (r.irq_counter == 0) irq_assert(c);
}
VELTO_HOOK(HOOK_CPU_CYCLE, board183_cpu_cycle);

void board_init_board_183(Console& c) {
    regs(c) = SmallIrqRegs{};
    map_prg_8k(c, 3, -1);
    map_rom_window(c, 0);
    set_write_low(c, board183_write_low);
    set_write_high(c, board183_write_high);
    set_cpu_cycle(c, board183_cpu_cycle);
}

// Mapper 222: VRC2-like banking with a counter of emulated scan lines
// (341 dots, three per CPU cycle).
static void board222_write_high(Console& c, uint16_t address, uint8_t value) {
    SmallIrqRegs& r = regs(c);
    const uint16_t a = address & 0xF003;
    switch (a) {
        case 0x8000: map_prg_8k(c, 0, value); return;
        case 0xA000: map_prg_8k(c, 1, value); return;
        // $F000 loads the latch. $F001 stops the counter, reloads it from the latch and releases
        // the line. $F002 starts it.
        case 0xF000: r.irq_latch = value; return;
        case 0xF001:
            r.irq_enabled = 0;
            r.irq_counter = r.irq_latch;
            irq_release(c);
            return;
        case 0xF002: r.irq_enabled = 1; return;
        default: break;
    }
    // Even addresses from $B000 to $E002 set CHR 1 KB slots: (a - $B000) >> 11 plus A1. So $B000
    // maps slot 0, $B002 slot 1, $C000 slot 2 and $C002 slot 3.
    if (a >= 0xB000 && a <= 0xE002 && !(a & 1)) map_chr_1k(c, ((a - 0xB000) >> 11) + ((a >> 1) & 1), value);
}
VELTO_HOOK(HOOK_WRITE_HIGH, board222_write_high);

static void board222_cpu_cycle(Console& c) {
    SmallIrqRegs& r = regs(c);
    if (!r.irq_enabled) return;
    // Each CPU cycle adds three dots, and the remainder past 341 carries over. A line step
    // therefore comes every 113 or 114 cycles.
    r.prescaler += 3;
    if (r.prescaler < 341) return;
    r.prescaler -= 341;
    r.irq_counter = (r.irq_counter + 1) & 0xFF;
    // The counter counts up from the latch. Wrapping to zero disables it and asserts, so a latch
    // of 0xFE fires after two steps.
    if (r.irq_counter == 0) {
        r.irq_enabled = 0;
        irq_assert(c);
    }
}
VELTO_HOOK(HOOK_CPU_CYCLE, board222_cpu_cycle);

void board_init_board_222(Console& c) {
    regs(c) = SmallIrqRegs{};
    map_prg_8k(c, 0, 0);
    map_prg_8k(c, 1, 1);
    for (int i = 0; i < 8; i++) map_chr_1k(c, i, 0);
    set_write_high(c, board222_write_high);
    set_cpu_cycle(c, board222_cpu_cycle);
}

// Mapper 266 (City Fighter IV): VRC4-like registers on scrambled addresses
// and a 9-bit down-counter loaded four bits at a time. The counter stops at
// the lowest value it can hold, so a game that leaves it running keeps its
// IRQ asserted instead of wrapping around after hours of play.
static void board266_update(Console& c) {
    const SmallIrqRegs& r = regs(c);
    // prg holds bits 2-3 of the value. Shifted right by two, it picks a 32 KB bank. Unless bit 0
    // of the $C000 register is set, PRG 8 KB slot 2 then takes bank prg itself.
    map_prg_32k(c, r.prg >> 2);
    if (!r.prg_c000_off) map_prg_8k(c, 2, r.prg);
    for (int i = 0; i < 8; i++) map_chr_1k(c, i, r.chr[i]);
    set_mirroring_vhab(c, r.mirror_index);
}

static void board266_write_high(Console& c, uint16_t address, uint8_t value) {
    SmallIrqRegs& r = regs(c);
    const uint16_t a = address & 0xF00C;
    switch (a) {
        case 0xF000:
            // $F000 writes counter bits 1-4 and $F004 writes bits 5-8, and either write clears bit
            // 0. Writing 3 to $F000 and 1 to $F004 gives 6 + 32 = 38.
            r.irq_counter = (r.irq_counter & 0x1E0) | ((value & 0x0F) << 1);
            return;
        case 0xF004:
            r.irq_counter = (r.irq_counter & 0x01E) | ((value & 0x0F) << 5);
            return;
        case 0xF008:
            // Bit 1 of the value enables counting. Every write here releases the line.
            r.irq_enabled = value & 2;
            irq_release(c);
            return;
        default: break;
    }
    switch (a & 0xF000) {
        case 0x9000:
            r.prg = value & 0x0C;
            // Only a write to exactly $9000 sets mirroring. Other addresses in $9000-$9FFF set
            // just the PRG bits.
            if (address == 0x9000) r.mirror_index = value & 3;
            break;
        case 0xC000: r.prg_c000_off = value & 1; break;
        case 0xD000: case 0xA000: case 0xB000: case 0xE000: {
            // $D000, $A000, $B000, $E000 hold CHR registers 0-1, 2-3, 4-5, 6-7.
            static const uint8_t kFirst[16] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 4, 0, 0, 6, 0};
            // A3 picks the second register of the pair and A2 picks the high nibble, so $B008
            // writes the low nibble of register 5.
            const int reg = kFirst[a >> 12] + ((a >> 3) & 1);
            set_nibble(r.chr[reg], a & 4, value);
            break;
        }
        default: break;
    }
    // Each bank write rebuilds PRG, all CHR slots and mirroring from the stored registers.
    board266_update(c);
}
VELTO_HOOK(HOOK_WRITE_HIGH, board266_write_high);

static void board266_cpu_cycle(Console& c) {
    SmallIrqRegs& r = regs(c);
    if (!r.irq_enabled) return;
    // The counter decrements on every enabled cycle and reasserts on each cycle once it is zero or
    // below. A load of 38 first fires after 38 cycles.
    if (r.irq_counter > INT32_MIN) r.irq_counter--;
    if (r.irq_counter <= 0) irq_assert(c);
}
VELTO_HOOK(HOOK_CPU_CYCLE, board266_cpu_cycle);

void board_init_board_266(Console& c) {
    regs(c) = SmallIrqRegs{};
    set_write_high(c, board266_write_high);
    set_cpu_cycle(c, board266_cpu_cycle);
    board266_update(c);
}

// Mapper 284 (UNL-DRIPGAME): 2 KB of attribute RAM that colours every tile
// on its own (extended attributes, attribute bits only), a 15-bit
// down-counter and protection reads at $4800-$5FFF.
static void board284_attributes(Console& c, bool on) {
    c.m.cart.ext_attribute = on ? 1 : 0;
    c.m.ppu.ext_banks_off = 1;
    c.m.ppu.ext_upper = 0;
}

static void board284_write_low(Console& c, uint16_t address, uint8_t value) {
    // PRG RAM takes writes only while bit 3 of the control register is set.
    if (address >= 0x6000 && (regs(c).control & 8)) default_write_low(c, address, value);
}
VELTO_HOOK(HOOK_WRITE_LOW, board284_write_low);

static uint8_t board284_read_low(Console& c, uint16_t address) {
    if (address >= 0x6000) return c.links.prg_ram_window[address & 0x1FFF];
    // $4800 and $4C00 match the mask and read 0x64. $5000 and $5800 fail it and read 0x40. Below
    // $4800, reads give open bus.
    if ((address & 0x5800) == 0x4800) return 0x64;
    if (address >= 0x4800) return 0x40;
    return c.m.open_bus;
}
VELTO_HOOK(HOOK_READ_LOW, board284_read_low);

static void board284_control(Console& c, uint8_t value) {
    regs(c).control = value;
    // The value's low bits also choose mirroring. Clearing bit 2 turns the per-tile attributes off
    // at once, while setting it acts only at the next nametable fetch.
    set_mirroring_vhab(c, value);
    if (!(value & 4)) board284_attributes(c, false);
}

static void board284_write_high(Console& c, uint16_t address, uint8_t value) {
    SmallIrqRegs& r = regs(c);
    if (address >= 0xC000) {
        // Writes from $C000 up go to attribute RAM at A0-A10, with value bits 0-1 moved to bits
        // 6-7. A value of 3 is stored as 0xC0.
        r.attr_ram[address & 0x7FF] = static_cast<uint8_t>((value & 3) << 6);
        return;
    }
    switch (address & 0x0F) {
        case 0x8: r.irq_latch = value; break;
        case 0x9:
            // The latch is the low byte and value bits 0-6 are the high byte, while bit 7 enables.
            // A latch of 0x10 with value 0x81 gives counter 0x0110, running.
            r.irq_counter = r.irq_latch | ((value & 0x7F) << 8);
            r.irq_enabled = value >> 7;
            irq_release(c);
            break;
        case 0xA: board284_control(c, value); break;
        case 0xB: map_prg_16k(c, 0, value & 0x0F); break;
        case 0xC: case 0xD: case 0xE: case 0xF: map_chr_2k(c, (address & 0x0F) - 0x0C, value & 0x0F); break;
        default: break;
    }
}
VELTO_HOOK(HOOK_WRITE_HIGH, board284_write_high);

static void board284_nametable_seen(Console& c, uint16_t address) {
    SmallIrqRegs& r = regs(c);
    if (!(r.control & 4)) return;
    int page;
    // Modes 0 and 1 pick a page from A10 or A11, as vertical and horizontal mirroring would. Modes
    // 2 and 3 fix page 0 or page 1. The ext RAM offset then points at that 1 KB half.
    switch (r.control & 3) {
        case 0: page = (address >> 10) & 1; break;
        case 1: page = (address >> 11) & 1; break;
        case 2: page = 0; break;
        default: page = 1; break;
    }
    const WindowRef ref = record_ref(c, r.attr_ram + page * 0x400);
    c.m.ppu.ext_ram_offset = ref & ~kRefInRecord;
    board284_attributes(c, true);
}
VELTO_HOOK(HOOK_NAMETABLE_SEEN, board284_nametable_seen);

static void board284_cpu_cycle(Console& c) {
    SmallIrqRegs& r = regs(c);
    // A counter loaded as zero never fires. Otherwise it counts down to zero, asserts once and
    // disables itself.
    if (!r.irq_enabled || r.irq_counter == 0) return;
    if (--r.irq_counter == 0) {
        r.irq_enabled = 0;
        irq_assert(c);
    }
}
VELTO_HOOK(HOOK_CPU_CYCLE, board284_cpu_cycle);

void board_init_board_284(Console& c) {
    regs(c) = SmallIrqRegs{};
    map_prg_16k(c, 0, 0);
    map_prg_16k(c, 1, -1);
    // Control 0 sets mirroring and starts with attributes off and PRG RAM write-locked.
    board284_control(c, 0);
    set_write_low(c, board284_write_low);
    set_read_low(c, board284_read_low);
    set_write_high(c, board284_write_high);
    set_nametable_seen(c, board284_nametable_seen);
    set_cpu_cycle(c, board284_cpu_cycle);
}
