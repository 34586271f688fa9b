// Konami VRC2 and VRC4 (mappers 21, 22, 23, 25, 27) and the pirate VRC4
// boards with CHR RAM pages (252, 253). The chips are the same apart from
// which two CPU address lines carry the register number: each board wires
// its own pair, and the NES 2.0 submapper names the pair exactly.
#include "cart/board.h"
#include "cart/board_inits.h"
#include "cart/boards/vrc2_vrc4.h"
#include "cart/boards/vrc_irq.h"

namespace {

struct Vrc24Regs {
    uint8_t prg0;
    uint8_t prg1;
    uint8_t prg_swap;
    uint8_t chr_ram_mode;  // mapper 253: banks 4 and 5 are not CHR RAM while on
    uint16_t chr[8];       // 9-bit bank values
    VrcIrq irq;
};
static_assert(sizeof(Vrc24Regs) <= kVrc24RegsSize, "the switcher board reserves kVrc24RegsSize bytes");

// Address line of register bit 0 and bit 1 for the submappers that name them.
struct LinePair {
    uint16_t mapper;
    uint8_t submapper;
    uint8_t bit0_line;
    uint8_t bit1_line;
};
constexpr LinePair kSubmapperLines[] = {
    {21, 1, 1, 2}, {21, 2, 6, 7}, {23, 1, 0, 1}, {23, 2, 2, 3},
    {23, 3, 0, 1}, {25, 1, 1, 0}, {25, 2, 3, 2}, {25, 3, 1, 0},
};

int bit(uint16_t address, int line) { return (address >> line) & 1; }

// Register number 0-3 of a write, by board wiring.
int vrc24_register(uint16_t mapper, uint8_t submapper, uint16_t address) {
    if (submapper != 0 && mapper != 22) {
        for (const LinePair& p : kSubmapperLines)
            if (p.mapper == mapper && p.submapper == submapper)
                return bit(address, p.bit0_line) | (bit(address, p.bit1_line) << 1);
    }
    switch (mapper) {
        case 21: return ((address >> 1) & 3) | ((address >> 6) & 3);
        case 22: return bit(address, 1) | (bit(address, 0) << 1);
        case 25: return (bit(address, 1) | bit(address, 3)) | ((bit(address, 0) | bit(address, 2)) << 1);
        default: return (address & 3) | ((address >> 2) & 3);  // 23, 27, 252, 253
    }
}

void vrc24_update(Console& c) {
    Vrc24Regs& r = board_regs<Vrc24Regs>(c);
    map_prg_8k(c, r.prg_swap ? 2 : 0, r.prg0);
    map_prg_8k(c, r.prg_swap ? 0 : 2, -2);
    map_prg_8k(c, 1, r.prg1);
    map_prg_8k(c, 3, -1);
    const uint16_t mapper = c.cart->mapper;
    for (int i = 0; i < 8; i++) {
        int bank = mapper == 22 ? r.chr[i] >> 1 : r.chr[i];
        // The pirate boards put 2 KB of CHR RAM beside the ROM, in two 1 KB
        // pages picked by particular register values; they work the same
        // whether the game also has CHR ROM or not.
        bool ram_page = (mapper == 252 && (bank == 6 || bank == 7)) ||
                        (mapper == 253 && !r.chr_ram_mode && (bank == 4 || bank == 5));
        if (ram_page)
            set_chr_slot(c, i, record_ref(c, c.m.cart.chr_ram + (bank & 1) * 0x400));
        else
            map_chr_1k(c, i, bank);
    }
}

}  // namespace

static void vrc24_write_high(Console& c, uint16_t address, uint8_t value) {
    Vrc24Regs& r = board_regs<Vrc24Regs>(c);
    const uint16_t mapper = c.cart->mapper;
    const int reg = vrc24_register(mapper, c.cart->submapper, address);
    const int page = address >> 12;
    switch (page) {
        case 0x8: r.prg0 = value & 0x1F; break;
        case 0xA: r.prg1 = value & 0x1F; break;
        case 0x9:
            if (mapper == 22 || reg < 2) {
                static const uint8_t kMirror[4] = {MIRROR_VERTICAL, MIRROR_HORIZONTAL, MIRROR_SINGLE_A,
                                                   MIRROR_SINGLE_B};
                if (c.cart->header_mirroring != MIRROR_FOUR_SCREEN) set_mirroring(c, kMirror[value & 3]);
            } else if (reg == 2) {
                r.prg_swap = (value >> 1) & 1;
            }
            break;
        case 0xF:
            switch (reg) {
                case 0: vrc_irq_write_latch(r.irq, static_cast<uint8_t>((r.irq.latch & 0xF0) | (value & 0x0F))); break;
                case 1: vrc_irq_write_latch(r.irq, static_cast<uint8_t>((r.irq.latch & 0x0F) | (value << 4))); break;
                case 2: vrc_irq_write_control(c, r.irq, value); break;
                default: vrc_irq_acknowledge(c, r.irq); break;
            }
            return;
        default: {  // $B000-$EFFF: CHR
            uint16_t& v = r.chr[(page - 0xB) * 2 + (reg >> 1)];
            if (reg & 1)
                v = static_cast<uint16_t>((v & 0x0F) | ((value & 0x1F) << 4));
            else
                v = static_cast<uint16_t>((v & 0x1F0) | (value & 0x0F));
            if (mapper == 253 && page == 0xB && (reg >> 1) == 0) {
                if ((r.chr[0] & 0xFF) == 0x88) r.chr_ram_mode = 1;
                if ((r.chr[0] & 0xFF) == 0xC8) r.chr_ram_mode = 0;
            }
            break;
        }
    }
    vrc24_update(c);
}
VELTO_HOOK(HOOK_WRITE_HIGH, vrc24_write_high);

static void vrc24_cpu_cycle(Console& c) { vrc_irq_cycle(c, board_regs<Vrc24Regs>(c).irq); }
VELTO_HOOK(HOOK_CPU_CYCLE, vrc24_cpu_cycle);

void board_init_vrc2_vrc4(Console& c) {
    Vrc24Regs& r = board_regs<Vrc24Regs>(c);
    r = Vrc24Regs{};
    r.prg1 = 1;
    for (int i = 0; i < 8; i++) r.chr[i] = static_cast<uint16_t>(i);
    vrc_irq_reset(r.irq);
    set_write_high(c, vrc24_write_high);
    set_cpu_cycle(c, vrc24_cpu_cycle);
    vrc24_update(c);
}

void vrc2_vrc4_resume(Console& c) {
    set_write_high(c, vrc24_write_high);
    set_cpu_cycle(c, vrc24_cpu_cycle);
    vrc24_update(c);
}
