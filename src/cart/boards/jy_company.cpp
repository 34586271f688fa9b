// J.Y. Company boards (mappers 90, 209, 35, 211): four PRG registers with
// several banking modes, 16-bit CHR bank numbers in 1 to 8 KB units, a
// multiplier, and a counter with a prescaler that counts up or down. Mapper
// 90 has header mirroring control only; 209 and 35 can take nametables from
// CHR ROM when mode bit 5 is set; 211 always can.
#include "cart/board_inits.h"
#include "cart/boards/irq_board_util.h"

namespace {

// These registers survive between writes, and each group is mapped again from scratch by its
// update function whenever one of its bytes changes.
struct JyRegs {
    uint8_t variant;  // 0: mapper 90, 1: 209 and 35, 2: 211
    uint8_t prg_regs[4];
    uint8_t chr_lo[8];
    uint8_t chr_hi[8];
    uint8_t mode_regs[4];
    uint8_t mul_a;
    uint8_t mul_b;
    uint8_t scratch;
    uint8_t irq_mode;
    uint8_t irq_prescaler;
    uint8_t irq_counter;
    uint8_t irq_xor;
    uint8_t irq_enabled;
    // These hold the 16-bit nametable numbers, assembled from the $B000 low-byte and $B004
    // high-byte writes.
    uint16_t nt_regs[4];
};

JyRegs& regs(Console& c) { return board_regs<JyRegs>(c); }

void prg_update(Console& c) {
    const JyRegs& r = regs(c);
    // The $6000 window is reset to enabled, writable RAM each time, so clearing mode bit 7 later
    // gives the RAM back.
    set_prg_ram_window(c, record_ref(c, c.m.cart.prg_ram));
    c.m.cart.prg_ram_enabled = 1;
    c.m.cart.prg_ram_writable = 1;
    const uint8_t mode = r.mode_regs[0];
    // Mode bits 0-1 pick the layout. In mode 1 regs 0 and 2 select 16 KB banks. Mode 2 without bit
    // 2 maps three 8 KB banks with slot 3 fixed, and bit 7 also puts reg 3's bank in the $6000
    // window. Every other case maps the four registers straight to the four 8 KB slots.
    switch (mode & 3) {
        case 1:
            map_prg_16k(c, 0, r.prg_regs[0]);
            map_prg_16k(c, 1, r.prg_regs[2]);
            return;
        case 2:
            if (!(mode & 4)) {
                if (mode & 0x80) map_rom_window(c, r.prg_regs[3]);
                for (int i = 0; i < 3; i++) map_prg_8k(c, i, r.prg_regs[i]);
                map_prg_8k(c, 3, -1);
                return;
            }
            break;
        default: break;
    }
    for (int i = 0; i < 4; i++) map_prg_8k(c, i, r.prg_regs[i]);
}

void chr_update(Console& c) {
    const JyRegs& r = regs(c);
    // Mode bits 3-4 set the unit. Size 0 maps 8 KB, 1 maps 4 KB, 2 maps 2 KB and 3 maps 1 KB. With
    // size 1 the step is 4, so slot 0 takes register 0 and slot 1 takes register 4.
    const int size = (r.mode_regs[0] >> 3) & 3;
    const int step = 8 >> size;
    for (int i = 0; i < 8; i += step) {
        const int bank = r.chr_lo[i] | (r.chr_hi[i] << 8);
        switch (size) {
            case 0: map_chr_8k(c, bank); break;
            case 1: map_chr_4k(c, i / 4, bank); break;
            case 2: map_chr_2k(c, i / 2, bank); break;
            default: map_chr_1k(c, i, bank); break;
        }
    }
}

void nametable_update(Console& c) {
    const JyRegs& r = regs(c);
    const bool rom_nametables = r.variant == 2 || (r.variant == 1 && (r.mode_regs[0] & 0x20));
    // Without ROM nametables, or on a cartridge with CHR RAM, mode_regs[1] chooses plain
    // mirroring.
    if (!rom_nametables || c.cart->chr_is_ram) {
        set_mirroring_vhab(c, r.mode_regs[1]);
        return;
    }
    const uint32_t pages = chr_bank_count_1k(c);
    for (int i = 0; i < 4; i++) {
        const uint16_t n = r.nt_regs[i];
        // A slot keeps console RAM while mode bit 6 is clear and bit 7 of its number matches bit 7
        // of mode_regs[2]; the low bit of the number picks the RAM page.
        const bool console_page = !(r.mode_regs[0] & 0x40) && !((n ^ r.mode_regs[2]) & 0x80);
        // Otherwise the number wraps over the 1 KB CHR pages. With 256 pages, 0x0105 reads from
        // 0x1400 past the start of CHR.
        if (console_page || pages == 0)
            set_nametable_slot(c, i, record_ref(c, c.m.ppu.nametable_ram + (n & 1) * 0x400), false);
        else
            set_nametable_slot(c, i, image_ref(c.cart->chr_offset + (n % pages) * 0x400), true);
    }
}

void irq_clock(Console& c) {
    JyRegs& r = regs(c);
    // Mode bit 2 shortens the prescaler to 3 bits; otherwise it uses all 8.
    const uint8_t mask = (r.irq_mode & 4) ? 0x07 : 0xFF;
    // Mode bits 6-7 set the direction: 1 counts up, 2 counts down, and 0 or 3 stop both the
    // prescaler and the counter.
    switch (r.irq_mode >> 6) {
        case 1:
            r.irq_prescaler++;
            // Counting up, the counter steps when the prescaler bits wrap to 0 and fires when it
            // wraps to 0.
            if ((r.irq_prescaler & mask) == 0) {
                if (++r.irq_counter == 0 && r.irq_enabled) irq_assert(c);
            }
            break;
        case 2:
            r.irq_prescaler--;
            // Counting down, the counter steps when the prescaler bits wrap to all ones and fires
            // when it wraps to FF.
            if ((r.irq_prescaler & mask) == mask) {
                if (--r.irq_counter == 0xFF && r.irq_enabled) irq_assert(c);
            }
            break;
        default: break;
    }
}

}  // namespace

static void jy_write_low(Console& c, uint16_t address, uint8_t value) {
    // From $6000 up the write goes to the usual handler; below that only the multiplier and
    // scratch registers take writes.
    if (address >= 0x6000) {
        default_write_low(c, address, value);
        return;
    }
    JyRegs& r = regs(c);
    switch (address) {
        case 0x5800: r.mul_a = value; break;
        case 0x5801: r.mul_b = value; break;
        case 0x5803: r.scratch = value; break;
        default: break;
    }
}
VELTO_HOOK(HOOK_WRITE_LOW, jy_write_low);

static uint8_t jy_read_low(Console& c, uint16_t address) {
    const JyRegs& r = regs(c);
    if (address >= 0x6000) return c.m.cart.prg_ram_enabled ? c.links.prg_ram_window[address & 0x1FFF] : c.m.open_bus;
    // Both operands are 8 bits, so the product fits in 16. For example, 255 * 255 = 65025 comes
    // back as its low byte at $5800 and high byte at $5801.
    const unsigned product = r.mul_a * r.mul_b;
    switch (address) {
        case 0x5800: return static_cast<uint8_t>(product);
        case 0x5801: return static_cast<uint8_t>(product >> 8);
        case 0x5803: return r.scratch;
        case 0x5000: return 0;
        default: return c.m.open_bus;
    }
}
VELTO_HOOK(HOOK_READ_LOW, jy_read_low);

static void jy_write_high(Console& c, uint16_t address, uint8_t value) {
    JyRegs& r = regs(c);
    const uint16_t a = address & 0xF007;
    switch (a & 0xF000) {
        case 0x8000:
            // Only the first four addresses of each $8000 block are PRG registers; the other four
            // are ignored.
            if ((a & 7) < 4) {
                r.prg_regs[a & 3] = value;
                prg_update(c);
            }
            return;
        case 0x9000:
            r.chr_lo[a & 7] = value;
            chr_update(c);
            return;
        case 0xA000:
            r.chr_hi[a & 7] = value;
            chr_update(c);
            return;
        case 0xB000: {
            uint16_t& n = r.nt_regs[a & 3];
            // $B000-$B003 write the low byte of a nametable number and $B004-$B007 its high byte.
            if (a & 4)
                n = static_cast<uint16_t>((n & 0x00FF) | (value << 8));
            else
                n = static_cast<uint16_t>((n & 0xFF00) | value);
            nametable_update(c);
            return;
        }
        case 0xC000:
            switch (a & 7) {
                case 0:
                    // Clearing the enable here also acknowledges a pending IRQ, whereas $C003
                    // enables without acknowledging.
                    r.irq_enabled = value & 1;
                    if (!r.irq_enabled) irq_release(c);
                    break;
                case 1: r.irq_mode = value; break;
                case 2:
                    r.irq_enabled = 0;
                    irq_release(c);
                    break;
                case 3: r.irq_enabled = 1; break;
                // The XOR is applied once, at the time of the write, so a later $C006 write does
                // not change values already loaded.
                case 4: r.irq_prescaler = value ^ r.irq_xor; break;
                case 5: r.irq_counter = value ^ r.irq_xor; break;
                case 6: r.irq_xor = value; break;
                default: break;
            }
            return;
        case 0xD000:
            if ((a & 7) < 4) {
                // The mode registers steer PRG, CHR and nametables, so all three are mapped again.
                r.mode_regs[a & 3] = value;
                prg_update(c);
                chr_update(c);
                nametable_update(c);
            }
            return;
        default: return;
    }
}
VELTO_HOOK(HOOK_WRITE_HIGH, jy_write_high);

static void jy_scanline(Console& c, int line, uint8_t rendering_bits) {
    // Only visible lines with rendering on are counted. The eight clocks per line mean an
    // up-counter with the 3-bit prescaler steps exactly once per line.
    if (line < 0 || line >= 240 || !rendering_bits) return;
    for (int i = 0; i < 8; i++) irq_clock(c);
}
VELTO_HOOK(HOOK_SCANLINE, jy_scanline);

void board_init_jy_company(Console& c) {
    JyRegs& r = regs(c);
    r = JyRegs{};
    switch (c.cart->mapper) {
        case 90: r.variant = 0; break;
        case 211: r.variant = 2; break;
        default: r.variant = 1; break;  // 209, 35
    }
    // The 0xFF power-on values make mode 3 apply. That maps four 8 KB slots to bank 0xFF and,
    // since the size field is 3, eight 1 KB CHR slots to bank 0xFFFF.
    for (int i = 0; i < 4; i++) r.prg_regs[i] = 0xFF;
    for (int i = 0; i < 8; i++) r.chr_lo[i] = r.chr_hi[i] = 0xFF;
    for (int i = 0; i < 4; i++) r.mode_regs[i] = 0xFF;
    r.scratch = 0xFF;
    set_write_low(c, jy_write_low);
    set_read_low(c, jy_read_low);
    set_write_high(c, jy_write_high);
    set_scanline(c, jy_scanline);
    prg_update(c);
    chr_update(c);
}
