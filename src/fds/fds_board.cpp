/*
 * Connects the Disk System adapter to the console's board hooks. Low reads and writes decode the
 * timer, disk and sound registers and the $6000-$7FFF RAM window, high writes reach the rest of
 * the RAM, each CPU cycle clocks the drive, and the audio hook steps the wavetable channel. The
 * timer and disk interrupt flags live in FdsDrive; each register access here that can clear either
 * flag calls update_irq, so the cartridge IRQ line follows the two flags. board_init_fds installs
 * the hooks, maps the RAM and the BIOS, and resets the drive.
 */
#include "fds/fds_board.h"

#include "cart/board.h"
#include "fds/disk_drive.h"
#include "fds/disk_set.h"
#include "fds/fds_sound.h"

namespace {

void update_irq(Console& c) {
    const FdsDrive& d = c.m.fds.drive;
    // The line is held while either the timer flag or the disk flag is set.
    cart_irq(c, d.timer_irq || d.disk_irq);
}

}  // namespace

static uint8_t fds_read_low(Console& c, uint16_t address) {
    FdsDrive& d = c.m.fds.drive;
    if (address >= 0x6000) return c.links.prg_ram_window[address & 0x1FFF];
    switch (address) {
        case 0x4030: {
            // Bit 0 is the timer interrupt, bits 1 and 7 are byte-ready, and bits 2 and 5 come
            // from open bus; reading acknowledges the timer interrupt.
            uint8_t v = static_cast<uint8_t>((c.m.open_bus & 0x24) | (d.timer_irq ? 1 : 0) | (d.byte_ready ? 0x82 : 0));
            d.timer_irq = 0;
            update_irq(c);
            return v;
        }
        case 0x4031:
            // Reading the data register takes the byte and acknowledges the disk interrupt.
            d.byte_ready = 0;
            d.disk_irq = 0;
            update_irq(c);
            return d.read_byte;
        case 0x4032: return fds_drive_status(c, c.m.cpu.pc);
        case 0x4033: return 0x80;
        case 0x4090:
        // The sound value fills bits 0-5, and bit 6 reads as set.
        case 0x4092: return static_cast<uint8_t>(fds_sound_read(c.m.fds.sound, address) | 0x40);
        default: break;
    }
    if (address >= 0x4040 && address <= 0x407F)
        return static_cast<uint8_t>(fds_sound_read(c.m.fds.sound, address) | 0x40);
    // Any other address in this range reads as open bus.
    return c.m.open_bus;
}
VELTO_HOOK(HOOK_READ_LOW, fds_read_low);

static void fds_write_low(Console& c, uint16_t address, uint8_t v) {
    FdsDrive& d = c.m.fds.drive;
    if (address >= 0x6000) {
        c.links.prg_ram_window[address & 0x1FFF] = v;
        return;
    }
    switch (address) {
        // The reload value is stored even while the disk registers are off.
        case 0x4020: d.timer_reload = static_cast<uint16_t>((d.timer_reload & 0xFF00) | v); return;
        case 0x4021: d.timer_reload = static_cast<uint16_t>((d.timer_reload & 0x00FF) | (v << 8)); return;
        case 0x4022:
            // $4022, $4024 and $4025 are ignored unless bit 0 of $4023 has enabled the disk
            // registers.
            if (!d.disk_regs_on) return;
            d.timer_repeat = v & 1;
            d.timer_enabled = (v >> 1) & 1;
            // Enabling the timer restarts its count from the reload value; disabling it also drops
            // a pending timer interrupt.
            if (d.timer_enabled)
                d.timer_counter = d.timer_reload;
            else
                d.timer_irq = 0;
            update_irq(c);
            return;
        case 0x4023:
            d.disk_regs_on = v & 1;
            d.sound_regs_on = (v >> 1) & 1;
            // Turning the disk registers off stops the timer and clears both interrupts.
            if (!d.disk_regs_on) {
                d.timer_enabled = 0;
                d.timer_irq = 0;
                d.disk_irq = 0;
                update_irq(c);
            }
            return;
        case 0x4024:
            if (!d.disk_regs_on) return;
            d.write_byte = v;
            // Loading the next byte to write clears byte-ready and acknowledges the disk
            // interrupt.
            d.byte_ready = 0;
            d.disk_irq = 0;
            update_irq(c);
            return;
        case 0x4025:
            if (!d.disk_regs_on) return;
            d.motor_on = v & 1;
            d.transfer_reset = (v >> 1) & 1;
            d.read_mode = (v >> 2) & 1;
            d.crc_control = (v >> 4) & 1;
            d.data_start = (v >> 6) & 1;
            d.disk_irq_on = v >> 7;
            d.disk_irq = 0;
            // Bit 3 chooses the nametable mirroring: set gives horizontal, clear gives vertical.
            set_mirroring(c, (v & 8) ? MIRROR_HORIZONTAL : MIRROR_VERTICAL);
            update_irq(c);
            return;
        default: break;
    }
    // Sound writes reach the channel only while bit 1 of $4023 is set.
    if (address >= 0x4040 && address <= 0x408A && d.sound_regs_on) fds_sound_write(c.m.fds.sound, address, v);
}
VELTO_HOOK(HOOK_WRITE_LOW, fds_write_low);

// RAM at $8000-$DFFF; the BIOS above it ignores writes.
static void fds_write_high(Console& c, uint16_t address, uint8_t v) {
    // prg_ram starts at $6000, so $8000-$DFFF land at offsets 0x2000-0x7FFF.
    if (address < 0xE000) c.m.cart.prg_ram[address - 0x6000] = v;
}
VELTO_HOOK(HOOK_WRITE_HIGH, fds_write_high);

static void fds_cpu_cycle(Console& c) { fds_drive_cycle(c); }
VELTO_HOOK(HOOK_CPU_CYCLE, fds_cpu_cycle);

static uint8_t fds_prg_read_filter(Console& c, uint16_t address, uint8_t value) {
    // A fetch from the BIOS address kBiosDiskCheck calls fds_bios_watch; the byte itself is
    // returned unchanged.
    if (address == kBiosDiskCheck) fds_bios_watch(c);
    return value;
}
VELTO_HOOK(HOOK_PRG_READ_FILTER, fds_prg_read_filter);

static float fds_expansion_audio(Console& c) { return fds_sound_step(c.m.fds.sound); }
VELTO_HOOK(HOOK_EXPANSION_AUDIO, fds_expansion_audio);

void board_init_fds(Console& c) {
    set_write_high(c, fds_write_high);
    set_write_low(c, fds_write_low);
    set_read_low(c, fds_read_low);
    set_cpu_cycle(c, fds_cpu_cycle);
    set_prg_read_filter(c, fds_prg_read_filter);
    set_expansion_audio(c, fds_expansion_audio);
    // The window and the three slots point at consecutive 8 KB pieces of prg_ram (offsets 0,
    // 0x2000, 0x4000 and 0x6000); slot 3 maps image offset 0, where the BIOS sits ahead of the
    // disk sides.
    set_prg_ram_window(c, record_ref(c, c.m.cart.prg_ram));
    c.m.cart.prg_ram_enabled = 1;
    c.m.cart.prg_ram_writable = 1;
    for (int slot = 0; slot < 3; slot++)
        set_prg_slot(c, slot, record_ref(c, c.m.cart.prg_ram + 0x2000 * (slot + 1)));
    set_prg_slot(c, 3, image_ref(0));
    set_mirroring(c, MIRROR_HORIZONTAL);
    // The drive is reset last, after the board is mapped.
    fds_drive_reset(c);
}
