// MMC1 (mappers 1 and 155) and the NES-EVENT board built on it (mapper 105).
// The CPU loads the five-bit registers one bit per write through a serial
// port at $8000-$FFFF; the fifth write picks the register by address bits
// 13-14. The chip ignores a write on the cycle right after another one, so
// a read-modify-write instruction loads only its first (dummy) write.
#include "cart/board.h"
#include "cart/board_inits.h"
#include "cart/boards/mmc1.h"

namespace {

void mmc1_map_prg_modes(Console& c, int mode, int bank, int outer) {
    switch (mode) {
        case 0:
        case 1:
            map_prg_16k(c, 0, bank & ~1);
            map_prg_16k(c, 1, (bank & ~1) + 1);
            break;
        case 2:
            map_prg_16k(c, 0, outer);
            map_prg_16k(c, 1, bank);
            break;
        default:
            map_prg_16k(c, 0, bank);
            map_prg_16k(c, 1, outer | 0x0F);
            break;
    }
}

void mmc1_update(Console& c) {
    const Mmc1Regs& r = board_regs<Mmc1Regs>(c);
    if (c.cart->header_mirroring != MIRROR_FOUR_SCREEN) {
        static const uint8_t kMirror[4] = {MIRROR_SINGLE_A, MIRROR_SINGLE_B, MIRROR_VERTICAL, MIRROR_HORIZONTAL};
        set_mirroring(c, kMirror[r.control & 3]);
    }
    int mode = (r.control >> 2) & 3;
    if (r.event_board) {
        // NES-EVENT: a 128 KB block of 32 KB banks, then the MMC1 modes over
        // the second 128 KB.
        if ((r.chr0 & 0x08) == 0)
            map_prg_32k(c, (r.chr0 >> 1) & 3);
        else
            mmc1_map_prg_modes(c, mode, 8 | (r.prg & 7), 8);
        map_chr_8k(c, 0);
    } else {
        // 512 KB boards (SUROM, SXROM) take the 256 KB half from CHR bit 4.
        int outer = c.cart->prg_size >= 512 * 1024 ? (r.chr0 & 0x10) : 0;
        mmc1_map_prg_modes(c, mode, (r.prg & 0x0F) | outer, outer);
        if (r.control & 0x10) {
            map_chr_4k(c, 0, r.chr0);
            map_chr_4k(c, 1, r.chr1);
        } else {
            map_chr_4k(c, 0, r.chr0 & 0x1E);
            map_chr_4k(c, 1, r.chr0 | 1);
        }
    }
    // SOROM / SXROM: the PRG RAM bank comes from the CHR register. Keyed to
    // all the RAM on the board, battery-backed or not.
    uint32_t ram = c.cart->prg_ram_size;
    if (ram > 0x2000) map_prg_ram_8k(c, ram <= 0x4000 ? (r.chr0 >> 3) & 1 : (r.chr0 >> 2) & 3);
}

}  // namespace

static void mmc1_write_high(Console& c, uint16_t address, uint8_t value) {
    Mmc1Regs& r = board_regs<Mmc1Regs>(c);
    // Unsigned difference: after the reset button the cycle count starts
    // again low, and a write then must not look like a consecutive one.
    uint64_t since = c.m.cycle_count - r.last_write_cycle;
    r.last_write_cycle = c.m.cycle_count;
    if (since <= 1) return;
    if (value & 0x80) {
        r.shift = 0x10;
        r.control |= 0x0C;
        mmc1_update(c);
        return;
    }
    bool full = r.shift & 1;
    r.shift = static_cast<uint8_t>((r.shift >> 1) | ((value & 1) << 4));
    if (!full) return;
    uint8_t data = r.shift;
    r.shift = 0x10;
    switch ((address >> 13) & 3) {
        case 0: r.control = data; break;
        case 1:
            r.chr0 = data;
            if (r.event_board && (data & 0x10)) {
                r.event_timer = 0;
                cart_irq(c, false);
            }
            break;
        case 2: r.chr1 = data; break;
        default: r.prg = data; break;
    }
    mmc1_update(c);
}
VELTO_HOOK(HOOK_WRITE_HIGH, mmc1_write_high);

// NES-EVENT play timer: runs while CHR bit 4 is clear and raises the IRQ
// when it reaches the alarm value.
static void mmc1_event_cpu_cycle(Console& c) {
    Mmc1Regs& r = board_regs<Mmc1Regs>(c);
    if (r.chr0 & 0x10) return;
    r.event_timer = (r.event_timer + 1) & kMmc1EventTimerMask;
    if (r.event_timer == kMmc1EventTimerAlarm) cart_irq(c, true);
}
VELTO_HOOK(HOOK_CPU_CYCLE, mmc1_event_cpu_cycle);

static void mmc1_setup(Console& c, bool event_board) {
    Mmc1Regs& r = board_regs<Mmc1Regs>(c);
    r.shift = 0x10;
    r.control = 0x0C;
    r.chr0 = r.chr1 = r.prg = 0;
    r.last_write_cycle = 0;
    r.event_board = event_board;
    r.event_timer = 0;
    set_write_high(c, mmc1_write_high);
    if (event_board) {
        r.chr0 = 0x10;
        set_cpu_cycle(c, mmc1_event_cpu_cycle);
    }
    mmc1_update(c);
}

void board_init_mmc1(Console& c) { mmc1_setup(c, false); }

void mmc1_resume(Console& c) {
    set_write_high(c, mmc1_write_high);
    if (board_regs<Mmc1Regs>(c).event_board) set_cpu_cycle(c, mmc1_event_cpu_cycle);
    mmc1_update(c);
}

void board_init_mmc1_event(Console& c) { mmc1_setup(c, true); }
