// MMC3 (mapper 4, TxROM; MMC6 on submapper 1): eight bank registers behind a
// select register, PRG RAM control, and the scanline counter clocked by
// rising edges of PPU A12. The counter's filter ignores a rise that follows
// the last fall by fewer than 10 dots, so the eight sprite fetches of a line
// at $1000 clock it once.
#include "cart/boards/mmc3.h"

#include "cart/board_inits.h"

namespace {

// Every hook here is null, so a variant id with nothing registered behaves as the plain chip.
const Mmc3VariantOps kPlainOps{};
const Mmc3VariantOps* g_variants[MMC3_VARIANT_COUNT];

// Ids out of range and unregistered ids both fall back to the plain operations.
const Mmc3VariantOps& ops_of(uint8_t variant) {
    const Mmc3VariantOps* ops = variant < MMC3_VARIANT_COUNT ? g_variants[variant] : nullptr;
    return ops ? *ops : kPlainOps;
}

constexpr uint64_t kA12FilterDots = 10;

// 1 KB of PRG ROM as pattern data (boards whose CHR RAM games share the
// program ROM with the picture unit).
void map_chr_from_prg(Console& c, int slot, int bank) {
    uint32_t size = c.cart->prg_size;
    if (size < 0x400) return;
    // The bank goes through uint32_t before widening, so the multiply cannot overflow. With 128 KB
    // of PRG, bank 130 gives 0x20800 % 0x20000 = 0x800, which is the same as bank 2.
    uint64_t offset = (static_cast<uint64_t>(static_cast<uint32_t>(bank)) * 0x400) % size;
    set_chr_slot(c, slot, image_ref(c.cart->prg_offset + static_cast<uint32_t>(offset)));
}

}  // namespace

// A later call for the same id replaces the earlier one, and passing nullptr brings back the plain
// behaviour.
bool mmc3_register_variant(uint8_t id, const Mmc3VariantOps* ops) {
    if (id >= MMC3_VARIANT_COUNT) return false;
    g_variants[id] = ops;
    return true;
}

int mmc3_prg_layout_bank(const Mmc3Regs& r, int slot) {
    // Bit 6 of the select register swaps slots 0 and 2. With it set, the four slots read -2, R7,
    // R6, -1; slot 1 is always R7 and slot 3 always -1.
    bool swap = r.bank_select & 0x40;
    switch (slot & 3) {
        case 0: return swap ? -2 : r.bank_regs[6];
        case 1: return r.bank_regs[7];
        case 2: return swap ? r.bank_regs[6] : -2;
        default: return -1;
    }
}

int mmc3_adjust_prg(Console& c, int bank) {
    const Mmc3VariantOps& ops = ops_of(mmc3_regs(c).variant);
    return ops.prg_adjust ? ops.prg_adjust(c, bank) : bank;
}

void mmc3_map_prg_layout(Console& c) {
    const Mmc3Regs& r = mmc3_regs(c);
    for (int i = 0; i < 4; i++) map_prg_8k(c, i, mmc3_adjust_prg(c, mmc3_prg_layout_bank(r, i)));
}

void mmc3_update_banks(Console& c) {
    Mmc3Regs& r = mmc3_regs(c);
    const Mmc3VariantOps& ops = ops_of(r.variant);

    // An override that returns true has done the PRG mapping itself, and the standard layout is
    // skipped.
    if (!(ops.prg_override && ops.prg_override(c))) mmc3_map_prg_layout(c);

    int chr[8];
    if (!(ops.chr_override && ops.chr_override(c, chr))) {
        const uint8_t* R = r.bank_regs;
        // R0 and R1 each cover 2 KB as a pair of 1 KB banks with the low bit forced. R0 = 5 gives
        // banks 4 and 5.
        const int two_k[4] = {R[0] & 0xFE, R[0] | 1, R[1] & 0xFE, R[1] | 1};
        const int one_k[4] = {R[2], R[3], R[4], R[5]};
        // Bit 7 swaps the 2 KB and 1 KB halves of the pattern space, unless the variant opts out
        // of it.
        bool swap = (r.bank_select & 0x80) && !(ops.flags & MMC3V_NO_CHR_EXCHANGE);
        for (int i = 0; i < 4; i++) {
            chr[i] = swap ? one_k[i] : two_k[i];
            chr[i + 4] = swap ? two_k[i] : one_k[i];
        }
    }
    for (int slot = 0; slot < 8; slot++) {
        // chr_adjust sees every slot after the swap, and it can send a slot to CHR RAM or to PRG
        // ROM instead of CHR ROM.
        Mmc3ChrBank b = ops.chr_adjust ? ops.chr_adjust(c, slot, chr[slot]) : Mmc3ChrBank{chr[slot], false};
        // CHR RAM banks wrap over 64 pages of 1 KB.
        if (b.ram)
            set_chr_slot(c, slot, record_ref(c, c.m.cart.chr_ram + (static_cast<unsigned>(b.bank) & 63u) * 0x400));
        else if (b.prg_rom)
            map_chr_from_prg(c, slot, b.bank);
        else
            map_chr_1k(c, slot, b.bank);
    }

    // after_update runs last, after all the PRG and CHR mapping done above.
    if (ops.after_update) ops.after_update(c);
}

void mmc3_write_register(Console& c, uint16_t address, uint8_t value) {
    Mmc3Regs& r = mmc3_regs(c);
    // Only bits 13-15 and bit 0 are decoded, giving eight registers as even/odd pairs across
    // $8000-$FFFF.
    switch (address & 0xE001) {
        case 0x8000:
            r.bank_select = value;
            // In MMC6 mode, bit 5 of the select register enables the internal RAM. Turning it off
            // also clears every protect bit, so a later enable starts fully locked.
            if (r.ram_protect_mode == 2) {
                r.mmc6_enable = (value >> 5) & 1;
                if (!r.mmc6_enable) r.mmc6_protect = 0;
            }
            mmc3_update_banks(c);
            break;
        case 0x8001:
            r.bank_regs[r.bank_select & 7] = value;
            mmc3_update_banks(c);
            break;
        case 0xA000:
            // Four-screen cartridges and variants flagged for it ignore this register.
            if (!(ops_of(r.variant).flags & MMC3V_NO_MIRRORING) && c.cart->header_mirroring != MIRROR_FOUR_SCREEN)
                set_mirroring(c, (value & 1) ? MIRROR_HORIZONTAL : MIRROR_VERTICAL);
            break;
        case 0xA001:
            r.a001_value = value;
            if (r.ram_protect_mode == 1) {
                // In this mode the write changes the RAM state only when bits 4-5 are clear. Bit 7
                // then enables the RAM and bit 6 protects it from writes.
                if ((value & 0x30) == 0) {
                    c.m.cart.prg_ram_enabled = (value >> 7) & 1;
                    c.m.cart.prg_ram_writable = !(value & 0x40);
                }
            } else if (r.ram_protect_mode == 2) {
                // The MMC6 protect bits are taken only while the RAM enable from $8000 is set.
                if (r.mmc6_enable) r.mmc6_protect = value;
            }
            // On boards with a RAM bank register, bit 5 chooses bank value & 3; with bit 5 clear,
            // bank 0 is used.
            if (r.ram_bank_register) map_prg_ram_8k(c, (value & 0x20) ? (value & 3) : 0);
            break;
        case 0xC000: r.irq_latch = value; break;
        case 0xC001:
            // Zeroing the counter and setting the flag makes the next clock load the latch.
            r.irq_counter = 0;
            r.irq_reload = 1;
            break;
        case 0xE000:
            // $E000 disables the IRQ and acknowledges any pending one; $E001 below enables it
            // without acknowledging.
            r.irq_enabled = 0;
            cart_irq(c, false);
            break;
        default:  // $E001
            r.irq_enabled = 1;
            break;
    }
}

static void mmc3_write_high(Console& c, uint16_t address, uint8_t value) {
    const Mmc3VariantOps& ops = ops_of(mmc3_regs(c).variant);
    // A decode hook that returns false takes the write entirely, and the standard registers never
    // see it.
    if (ops.decode && !ops.decode(c, address, value)) return;
    mmc3_write_register(c, address, value);
}
VELTO_HOOK(HOOK_WRITE_HIGH, mmc3_write_high);

// The $4020-$7FFF range of boards with registers there, through the
// variant's decode.
static void mmc3_ext_write_low(Console& c, uint16_t address, uint8_t value) {
    const Mmc3VariantOps& ops = ops_of(mmc3_regs(c).variant);
    if (ops.write_low)
        ops.write_low(c, address, value);
    else
        default_write_low(c, address, value);
}
VELTO_HOOK(HOOK_WRITE_LOW, mmc3_ext_write_low);

static uint8_t mmc3_ext_read_low(Console& c, uint16_t address) {
    const Mmc3VariantOps& ops = ops_of(mmc3_regs(c).variant);
    if (ops.read_low) return ops.read_low(c, address);
    return mmc3_window_read(c, address);
}
VELTO_HOOK(HOOK_READ_LOW, mmc3_ext_read_low);

uint8_t mmc3_window_read(Console& c, uint16_t address) {
    // Below $6000, or with the RAM disabled, the read returns open bus.
    if (address >= 0x6000 && c.m.cart.prg_ram_enabled) return c.links.prg_ram_window[address & 0x1FFF];
    return c.m.open_bus;
}

// Only hooks the variant supplies are installed, so any handler already set for the other
// direction stays.
static void install_low_hooks(Console& c, const Mmc3VariantOps& ops) {
    if (ops.write_low) set_write_low(c, mmc3_ext_write_low);
    if (ops.read_low) set_read_low(c, mmc3_ext_read_low);
}

void mmc3_clock_counter(Console& c) {
    Mmc3Regs& r = mmc3_regs(c);
    uint8_t old = r.irq_counter;
    bool reload = r.irq_reload;
    // A counter at 0 or a pending reload loads the latch; otherwise the counter counts down. With
    // a latch of 3 after a $C001 write, the clocks give 3, 2, 1, 0 and the fourth one asserts.
    if (r.irq_counter == 0 || r.irq_reload) {
        r.irq_counter = r.irq_latch;
        r.irq_reload = 0;
    } else {
        r.irq_counter--;
    }
    // With a latch of 0, the newer behaviour fires on every clock. The old style fires only on the
    // first clock after a $C001 write.
    if (r.irq_counter == 0 && r.irq_enabled) {
        // The older chips only fire when the counter arrives at 0, not when
        // it stays there.
        if (!r.old_irq_style || old != 0 || reload) cart_irq(c, true);
    }
}

void mmc3_ppu_address_seen(Console& c, uint16_t address) {
    Mmc3Regs& r = mmc3_regs(c);
    // The difference below is unsigned, in dots since the last fall.
    uint64_t now = c.m.ppu.ppu_dot_count;
    // Only the low-to-high transition can clock the counter, and only when A12 has been low for at
    // least kA12FilterDots.
    if (address & 0x1000) {
        if (r.a12_high) return;
        r.a12_high = 1;
        if (now - r.a12_fell_at >= kA12FilterDots) mmc3_clock_counter(c);
    } else if (r.a12_high) {
        r.a12_high = 0;
        r.a12_fell_at = now;
    }
}
VELTO_HOOK(HOOK_PPU_ADDRESS_SEEN, mmc3_ppu_address_seen);

// This is false for variants with MMC3V_NO_IRQ, since they never install the hook.
bool mmc3_counter_hook_installed(const Console& c) { return c.links.ppu_address_seen == mmc3_ppu_address_seen; }

bool mmc3_a12_high(const Console& c) { return board_regs<Mmc3Regs>(c).a12_high; }

// MMC6: 1 KB of RAM at $7000-$7FFF (mirrored), in two 512-byte halves that
// each have a read and a write enable in the $A001 register.
static uint8_t mmc6_read_low(Console& c, uint16_t address) {
    const Mmc3Regs& r = mmc3_regs(c);
    // Open bus comes back below $7000, with the RAM disabled, or when neither half is readable. A
    // read from the half that is not readable returns 0 instead.
    if (address < 0x7000 || !r.mmc6_enable || (r.mmc6_protect & 0xA0) == 0) return c.m.open_bus;
    // Bit 9 picks the half within each repeating 1 KB. $7A05 falls in the high half and reads
    // window offset 0x1205.
    bool high_half = address & 0x200;
    bool readable = r.mmc6_protect & (high_half ? 0x80 : 0x20);
    return readable ? c.links.prg_ram_window[0x1000 + (address & 0x3FF)] : 0;
}
VELTO_HOOK(HOOK_READ_LOW, mmc6_read_low);

static void mmc6_write_low(Console& c, uint16_t address, uint8_t value) {
    const Mmc3Regs& r = mmc3_regs(c);
    if (address < 0x7000 || !r.mmc6_enable) return;
    // A write needs both the read and the write enable of its half: bits 7-6 for the high half,
    // bits 5-4 for the low half.
    uint8_t need = (address & 0x200) ? 0xC0 : 0x30;
    if ((r.mmc6_protect & need) == need) c.links.prg_ram_window[0x1000 + (address & 0x3FF)] = value;
}
VELTO_HOOK(HOOK_WRITE_LOW, mmc6_write_low);

// iNES 1.0 images of the FK multicart board carry mapper 4. Their first
// write to the board's registers at $5000-$5FFF (address bit 4 set) turns
// the board into that variant, which then takes the write.
static void mmc3_fk_watch_write_low(Console& c, uint16_t address, uint8_t value) {
    if (address >= 0x6000) {
        default_write_low(c, address, value);
        return;
    }
    // Writes from $4020 to $4FFF, and $5000-$5FFF writes with bit 4 clear, are dropped without
    // switching.
    if (address < 0x5000 || !(address & 0x10)) return;
    Mmc3Regs& r = mmc3_regs(c);
    r.variant = MMC3_VARIANT_FK;
    r.ram_bank_register = 1;
    // The watcher is replaced before the variant's hooks go in, so it runs at most once. If the
    // variant has no write_low, the default handler is left in place.
    set_write_low(c, default_write_low);
    const Mmc3VariantOps& ops = ops_of(MMC3_VARIANT_FK);
    install_low_hooks(c, ops);
    if (ops.setup) ops.setup(c);
    // The write that caused the switch is handed to the newly installed handler, but never back to
    // this watcher.
    if (c.links.write_low && c.links.write_low != mmc3_fk_watch_write_low) c.links.write_low(c, address, value);
}
VELTO_HOOK(HOOK_WRITE_LOW, mmc3_fk_watch_write_low);

void mmc3_setup(Console& c, uint8_t variant) {
    Mmc3Regs& r = mmc3_regs(c);
    r = Mmc3Regs{};
    r.variant = variant;
    const Mmc3VariantOps& ops = ops_of(variant);
    const Cartridge& cart = *c.cart;
    bool plain = variant == MMC3_VARIANT_MMC3;
    // The old IRQ behaviour comes from the variant flag, or from submapper 1 or 4 on the plain
    // chip.
    r.old_irq_style = (ops.flags & MMC3V_OLD_IRQ) || (plain && (cart.submapper == 1 || cart.submapper == 4));
    set_write_high(c, mmc3_write_high);
    if (!(ops.flags & MMC3V_NO_IRQ)) set_ppu_address_seen(c, mmc3_ppu_address_seen);
    // These starting values make CHR slots 0-7 map banks 0-7 in order and PRG slots read 0, 1, -2,
    // -1.
    static const uint8_t kPowerOnBanks[8] = {0, 2, 4, 5, 6, 7, 0, 1};
    for (int i = 0; i < 8; i++) r.bank_regs[i] = kPowerOnBanks[i];
    // NES 2.0 submapper 0 images with a nonzero header byte 10, the PRG RAM size byte in that
    // format, get the $A001 RAM protection of mode 1.
    if (cart.is_nes2 && cart.submapper == 0 && cart.header[10] != 0) r.ram_protect_mode = 1;
    // MMC6 mode replaces both $4020-$7FFF handlers with the 1 KB RAM ones above.
    if (plain && cart.is_nes2 && cart.submapper == 1) {
        r.ram_protect_mode = 2;
        set_read_low(c, mmc6_read_low);
        set_write_low(c, mmc6_write_low);
    }
    // iNES 1.0 images start out with the FK watcher on low writes.
    if (plain && cart.has_header && !cart.is_nes2) set_write_low(c, mmc3_fk_watch_write_low);
    install_low_hooks(c, ops);
    // The variant's setup runs before the first mapping, so any state it sets already shapes the
    // initial banks.
    if (ops.setup) ops.setup(c);
    mmc3_update_banks(c);
}

// The registers are kept as they are. Only the high-write and PPU hooks are installed again and
// the banks remapped; the low handlers are left untouched.
void mmc3_resume(Console& c) {
    const Mmc3VariantOps& ops = ops_of(mmc3_regs(c).variant);
    set_write_high(c, mmc3_write_high);
    if (!(ops.flags & MMC3V_NO_IRQ)) set_ppu_address_seen(c, mmc3_ppu_address_seen);
    mmc3_update_banks(c);
}

void mmc3_setup_by_mapper(Console& c, const Mmc3BoardVariant* boards, size_t count) {
    // The first entry whose mapper matches wins; with no match the plain chip is set up.
    for (size_t i = 0; i < count; i++)
        if (boards[i].mapper == c.cart->mapper) return mmc3_setup(c, boards[i].variant);
    mmc3_setup(c, MMC3_VARIANT_MMC3);
}

void board_init_mmc3(Console& c) { mmc3_setup(c, MMC3_VARIANT_MMC3); }
