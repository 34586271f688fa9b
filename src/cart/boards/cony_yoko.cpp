// Cony / Yoko boards (mappers 83, 264): an outer bank with 16 KB, 32 KB or
// 8 KB PRG modes, optional ROM at $6000, 1 KB or 2 KB CHR banks, scratch
// registers at $5100, and a 16-bit counter that counts CPU cycles or rises
// of PPU A12 (without the MMC3 filter). Mapper 264 (Yoko) has the same
// registers at other addresses.
#include "cart/board_inits.h"
#include "cart/boards/irq_board_util.h"

namespace {

// prg_regs[0-2] are 8 KB banks and prg_regs[3] is the $6000 ROM bank. In mode, bits 3-4 choose the
// PRG layout, bit 5 enables that ROM, bit 6 makes the counter count down, and bit 7 is copied into
// irq_enabled on a $8201 write. a12_high remembers the last PPU A12 level.
struct ConyRegs {
    uint8_t prg_regs[4];
    uint8_t chr_regs[8];
    uint8_t outer;
    uint8_t mode;
    uint8_t irq_source;
    uint8_t irq_enabled;
    uint8_t scratch[4];
    uint8_t a12_high;
    uint8_t reserved;
    uint16_t irq_counter;
};

ConyRegs& regs(Console& c) { return board_regs<ConyRegs>(c); }

// Mapper 264 moves address bits 10-11 down to bits 8-9.
uint16_t decode(const Console& c, uint16_t address) {
    if (c.cart->mapper != 264 || (address >= 0x6000 && address < 0x8000)) return address;
    // Example for mapper 264: $8C10 becomes $8310, because A10-11 land on A8-9 and the original
    // bits 8-11 are cleared.
    return static_cast<uint16_t>((address & 0xF0FF) | ((address >> 2) & 0x300));
}

void prg_update(Console& c) {
    const ConyRegs& r = regs(c);
    // In the 8 KB modes, outer bits 4-7 become bank bits 5 and up, so each step moves 32 banks.
    // The 16 KB modes use outer directly.
    const int hi = (r.outer >> 4) << 5;
    switch ((r.mode >> 3) & 3) {
        case 0:
            map_prg_16k(c, 0, r.outer);
            map_prg_16k(c, 1, r.outer | 0x0F);
            break;
        case 1: map_prg_16k_twice(c, r.outer); break;
        default:
            for (int i = 0; i < 3; i++) map_prg_8k(c, i, (r.prg_regs[i] & 0x1F) | hi);
            map_prg_8k(c, 3, hi | 0x1F);
            break;
    }
    // The RAM window is remapped and enabled on every update, so setting mode bit 5 afterwards
    // replaces it with ROM.
    set_prg_ram_window(c, record_ref(c, c.m.cart.prg_ram));
    c.m.cart.prg_ram_enabled = 1;
    c.m.cart.prg_ram_writable = 1;
    if (r.mode & 0x20) map_rom_window(c, (r.prg_regs[3] & 0x1F) | hi);
}

void chr_update(Console& c) {
    const ConyRegs& r = regs(c);
    // Mapper 83 with at most 256 KB of CHR uses eight 1 KB registers. Otherwise only registers 0,
    // 1, 6 and 7 are used, each as a 2 KB bank.
    if (c.cart->mapper == 83 && c.cart->chr_size <= 256 * 1024) {
        for (int i = 0; i < 8; i++) map_chr_1k(c, i, r.chr_regs[i]);
    } else {
        static const int kRegs[4] = {0, 1, 6, 7};
        for (int i = 0; i < 4; i++) map_chr_2k(c, i, r.chr_regs[kRegs[i]]);
    }
}

void clock_counter(Console& c) {
    ConyRegs& r = regs(c);
    // A counter at 0 never moves. Example: from 1, counting down reaches 0 after one clock, turns
    // itself off and raises the IRQ.
    if (!r.irq_enabled || r.irq_counter == 0) return;
    r.irq_counter = static_cast<uint16_t>(r.irq_counter + ((r.mode & 0x40) ? -1 : 1));
    if (r.irq_counter == 0) {
        r.irq_enabled = 0;
        irq_assert(c);
    }
}

}  // namespace

static uint8_t cony_read_low(Console& c, uint16_t address) {
    const uint16_t a = decode(c, address);
    if (a >= 0x6000) return c.m.cart.prg_ram_enabled ? c.links.prg_ram_window[a & 0x1FFF] : c.m.open_bus;
    // Addresses from $5000 up to $5FFF with A8 clear read 0. Addresses with A8 set read one of the
    // four scratch bytes, chosen by A0-1.
    if ((a & 0xF100) == 0x5000) return 0;
    if ((a & 0xF100) == 0x5100) return regs(c).scratch[a & 3];
    return c.m.open_bus;
}
VELTO_HOOK(HOOK_READ_LOW, cony_read_low);

static void cony_write_low(Console& c, uint16_t address, uint8_t value) {
    const uint16_t a = decode(c, address);
    if (a >= 0x6000)
        default_write_low(c, a, value);
    else if ((a & 0xF100) == 0x5100)
        regs(c).scratch[a & 3] = value;
}
VELTO_HOOK(HOOK_WRITE_LOW, cony_write_low);

static void cony_ppu_address_seen(Console& c, uint16_t address) {
    ConyRegs& r = regs(c);
    const uint8_t high = (address >> 12) & 1;
    // Only a change of A12 from 0 to 1 clocks the counter.
    const bool rise = high && !r.a12_high;
    r.a12_high = high;
    if (rise) clock_counter(c);
}
VELTO_HOOK(HOOK_PPU_ADDRESS_SEEN, cony_ppu_address_seen);

static void cony_cpu_cycle(Console& c) { clock_counter(c); }
VELTO_HOOK(HOOK_CPU_CYCLE, cony_cpu_cycle);

// The counter's clock follows irq_source: only the watcher in use is hooked.
static void select_clock(Console& c) {
    if (regs(c).irq_source == 0) {
        set_cpu_cycle(c, cony_cpu_cycle);
        set_ppu_address_seen(c, nullptr);
    } else {
        set_cpu_cycle(c, nullptr);
        set_ppu_address_seen(c, cony_ppu_address_seen);
    }
}

static void cony_write_high(Console& c, uint16_t address, uint8_t value) {
    ConyRegs& r = regs(c);
    const uint16_t a = decode(c, address);
    // The tests run from the most specific mask to the least. $8318 would also match the $8310 and
    // $8300 tests, so moving those tests up would swallow it.
    if ((a & 0x8318) == 0x8318) {
        r.irq_source = value;
        select_clock(c);
    } else if ((a & 0x8310) == 0x8310) {
        r.chr_regs[a & 7] = value;
        chr_update(c);
    } else if ((a & 0x8300) == 0x8300) {
        r.prg_regs[a & 3] = value;
        prg_update(c);
    } else if ((a & 0x8300) == 0x8000) {
        r.outer = value;
        prg_update(c);
        chr_update(c);
    } else if ((a & 0x8300) == 0x8100) {
        r.mode = value;
        set_mirroring_vhab(c, value);
        prg_update(c);
    } else if (a & 1) {  // $8201
        r.irq_counter = static_cast<uint16_t>((r.irq_counter & 0x00FF) | (value << 8));
        // The enable comes from mode bit 7 as it stands when the high byte is written.
        r.irq_enabled = r.mode >> 7;
    } else {  // $8200
        r.irq_counter = static_cast<uint16_t>((r.irq_counter & 0xFF00) | value);
        // A low-byte write also acknowledges a pending IRQ.
        irq_release(c);
    }
}
VELTO_HOOK(HOOK_WRITE_HIGH, cony_write_high);

void board_init_cony(Console& c) {
    regs(c) = ConyRegs{};
    set_read_low(c, cony_read_low);
    set_write_low(c, cony_write_low);
    set_write_high(c, cony_write_high);
    select_clock(c);
    prg_update(c);
    chr_update(c);
}
