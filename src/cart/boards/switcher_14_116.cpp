// Boards that carry three mapper chips and hand the cartridge to one of them
// at a time (mappers 14 and 116): mode 0 a VRC2 (wired as on mapper 23),
// mode 1 an MMC3, mode 2 an MMC1 (mapper 116 only). Each chip keeps its own
// register record in the board area, so a chip that was in charge before
// comes back with the registers it had; the first time a chip is picked it
// starts from its power-on state.
//
// Mapper 116 picks the chip with a write to $4100-$41FF. Mapper 14 (SL-1632)
// picks it through $A131, which it takes away from the chips: its own
// $8000-$FFFF handler sits in front and passes every other write on to the
// chip's handler, which it keeps aside as a hook identifier so a saved state
// restores it in any run.
#include "cart/board.h"
#include "cart/board_inits.h"
#include "cart/boards/mmc1.h"
#include "cart/boards/mmc3.h"
#include "cart/boards/vrc2_vrc4.h"
#include "cart/hooks.h"

namespace {

enum SwitcherMode : uint8_t { MODE_VRC2 = 0, MODE_MMC3 = 1, MODE_MMC1 = 2 };

struct SwitcherRegs {
    uint8_t mode;
    uint8_t modes_entered;  // bit n: chip n has been set up since board reset
    uint8_t chr_high;       // mapper 14: bits 3, 5, 7 give the MMC3's CHR bank bit 8
    uint8_t reserved;
    uint16_t set_aside;     // mapper 14: the active chip's $8000-$FFFF handler
};

// The chips' records, side by side after the board's own registers.
constexpr uint16_t kRecordOffset[3] = {0x400, 0x800, 0xC00};
constexpr size_t kRecordSize = 0x400;
static_assert(sizeof(SwitcherRegs) <= kRecordOffset[0]);
static_assert(kVrc24RegsSize <= kRecordSize && sizeof(Mmc3Regs) <= kRecordSize && sizeof(Mmc1Regs) <= kRecordSize);
static_assert(kRecordOffset[2] + kRecordSize <= kBoardAreaSize);

SwitcherRegs& switcher_regs(Console& c) { return *reinterpret_cast<SwitcherRegs*>(c.m.cart.board_area); }

// The SL-1632's extra CHR line: bit 8 of each 1 KB bank, per slot after the
// MMC3 has exchanged its halves.
Mmc3ChrBank switcher_chr_adjust(Console& c, int slot, int bank) {
    const uint8_t high = switcher_regs(c).chr_high;
    if (high) {
        const int bit = slot < 4 ? 3 : slot < 6 ? 5 : 7;
        bank |= ((high >> bit) & 1) << 8;
    }
    return {bank, false};
}

const Mmc3VariantOps kSwitcherMmc3Ops{.chr_adjust = switcher_chr_adjust};
VELTO_MMC3_VARIANT(MMC3_VARIANT_SWITCHER, kSwitcherMmc3Ops);

}  // namespace

static void switcher14_write_high(Console& c, uint16_t address, uint8_t value);
static void switcher116_write_low(Console& c, uint16_t address, uint8_t value);

static void enter_mode(Console& c, uint8_t mode) {
    SwitcherRegs& s = switcher_regs(c);
    s.mode = mode;
    set_ppu_address_seen(c, nullptr);
    set_cpu_cycle(c, nullptr);
    c.m.cart.board_regs_offset = kRecordOffset[mode];
    const uint8_t bit = static_cast<uint8_t>(1u << mode);
    const bool first = !(s.modes_entered & bit);
    s.modes_entered |= bit;
    switch (mode) {
        case MODE_VRC2: first ? board_init_vrc2_vrc4(c) : vrc2_vrc4_resume(c); break;
        case MODE_MMC3: first ? mmc3_setup(c, MMC3_VARIANT_SWITCHER) : mmc3_resume(c); break;
        default: first ? board_init_mmc1(c) : mmc1_resume(c); break;
    }
    if (c.cart->mapper == 14) {
        s.set_aside = c.m.cart.hooks[HOOK_WRITE_HIGH];
        set_write_high(c, switcher14_write_high);
        set_write_low(c, default_write_low);
    } else {
        set_write_low(c, switcher116_write_low);
    }
}

static void switcher14_write_high(Console& c, uint16_t address, uint8_t value) {
    SwitcherRegs& s = switcher_regs(c);
    if (address == 0xA131) {
        s.chr_high = value | 1;
        if (s.mode == MODE_MMC3) mmc3_update_banks(c);
        const uint8_t mode = (value >> 1) & 1;
        if (mode != s.mode) enter_mode(c, mode);
        return;
    }
    // The identifier comes from the record (perhaps a loaded state): only a
    // $8000-$FFFF handler other than this one is called.
    GenericHookFn fn = hook_kind(s.set_aside) == HOOK_WRITE_HIGH ? hook_function(s.set_aside) : nullptr;
    if (fn && fn != reinterpret_cast<GenericHookFn>(&switcher14_write_high))
        reinterpret_cast<HookWriteFn>(fn)(c, address, value);
}
VELTO_HOOK(HOOK_WRITE_HIGH, switcher14_write_high);

static void switcher116_write_low(Console& c, uint16_t address, uint8_t value) {
    if ((address & 0xE100) != 0x4100) {
        default_write_low(c, address, value);
        return;
    }
    uint8_t mode = value & 3;
    if (mode == 3) mode = MODE_MMC1;
    if (mode != switcher_regs(c).mode) enter_mode(c, mode);
}
VELTO_HOOK(HOOK_WRITE_LOW, switcher116_write_low);

void board_init_switcher_14_116(Console& c) {
    SwitcherRegs& s = switcher_regs(c);
    const bool sl1632 = c.cart->mapper == 14;
    s = SwitcherRegs{};
    s.chr_high = sl1632 ? 1 : 0;
    enter_mode(c, sl1632 ? MODE_VRC2 : MODE_MMC3);
}

bool board_regs_offset_valid(int mapper, uint16_t offset) {
    if (offset == 0) return true;
    if (mapper != 14 && mapper != 116) return false;
    for (uint16_t record : kRecordOffset)
        if (offset == record) return true;
    return false;
}
