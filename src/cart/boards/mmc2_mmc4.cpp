// MMC2 (mapper 9, PxROM) and MMC4 (mapper 10, FxROM): each 4 KB half of the
// pattern space has two CHR banks, and a latch chooses between them. The
// latch flips when the picture unit fetches tile FD or FE from that half,
// right after the fetch, so the following fetches see the new bank.
#include "cart/board.h"
#include "cart/board_inits.h"

namespace {

struct Mmc2Regs {
    uint8_t chr_regs[4];  // $B000, $C000, $D000, $E000
    uint8_t latch0;
    uint8_t latch1;
    uint8_t mmc4;
};

void mmc2_update_chr(Console& c) {
    const Mmc2Regs& r = board_regs<Mmc2Regs>(c);
    map_chr_4k(c, 0, r.chr_regs[r.latch0]);
    map_chr_4k(c, 1, r.chr_regs[2 + r.latch1]);
}

}  // namespace

static void mmc2_write_high(Console& c, uint16_t address, uint8_t value) {
    Mmc2Regs& r = board_regs<Mmc2Regs>(c);
    switch (address >> 12) {
        case 0xA:
            if (r.mmc4)
                map_prg_16k(c, 0, value & 0x0F);
            else
                map_prg_8k(c, 0, value & 0x0F);
            break;
        case 0xB:
        case 0xC:
        case 0xD:
        case 0xE:
            r.chr_regs[(address >> 12) - 0xB] = value & 0x1F;
            mmc2_update_chr(c);
            break;
        case 0xF: set_mirroring(c, (value & 1) ? MIRROR_HORIZONTAL : MIRROR_VERTICAL); break;
        default: break;
    }
}
VELTO_HOOK(HOOK_WRITE_HIGH, mmc2_write_high);

// Called with the high-plane address of each pattern fetch. The MMC2 decodes
// the full address in the lower half (only the first row of the tile), the
// MMC4 and both chips' upper half ignore the low three bits.
static void mmc2_chr_fetched(Console& c, uint16_t address) {
    Mmc2Regs& r = board_regs<Mmc2Regs>(c);
    uint16_t a = address & 0x1FFF;
    if (a < 0x1000 && !r.mmc4) {
        if (a != 0x0FD8 && a != 0x0FE8) return;
    } else {
        a &= 0x1FF8;
    }
    uint8_t old0 = r.latch0, old1 = r.latch1;
    switch (a) {
        case 0x0FD8: r.latch0 = 0; break;
        case 0x0FE8: r.latch0 = 1; break;
        case 0x1FD8: r.latch1 = 0; break;
        case 0x1FE8: r.latch1 = 1; break;
        default: return;
    }
    if (r.latch0 != old0 || r.latch1 != old1) mmc2_update_chr(c);
}
VELTO_HOOK(HOOK_CHR_FETCHED, mmc2_chr_fetched);

static void mmc2_setup(Console& c, bool mmc4) {
    Mmc2Regs& r = board_regs<Mmc2Regs>(c);
    for (uint8_t& v : r.chr_regs) v = 0;
    r.latch0 = r.latch1 = 1;
    r.mmc4 = mmc4;
    if (!mmc4) {
        map_prg_8k(c, 0, 0);
        map_prg_8k(c, 1, -3);
        map_prg_8k(c, 2, -2);
        map_prg_8k(c, 3, -1);
    }
    set_write_high(c, mmc2_write_high);
    set_chr_fetched(c, mmc2_chr_fetched);
    // CHR keeps the power-on 8 KB bank 0 until the first register write.
}

void board_init_mmc2(Console& c) { mmc2_setup(c, false); }

void board_init_mmc4(Console& c) { mmc2_setup(c, true); }
