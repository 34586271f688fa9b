// Bandai FCG boards (mappers 16, 157, 159) and mapper 153: 1 KB CHR banks,
// a 16 KB PRG bank at $8000, and a 16-bit CPU-cycle counter. The FCG-1/2
// chips take their registers at $6000-$7FFF and load the counter directly;
// the LZ93D50 takes them at $8000-$FFFF and loads a latch that register A
// copies into the counter. Both ranges are decoded. Mapper 153 has 8 KB of
// battery RAM at $6000-$7FFF and uses CHR registers 0-3 for a 256 KB PRG
// outer bank.
//
// The LZ93D50 boards that save to a serial EEPROM (a 24C02 on mapper 16, an
// X24C01 on mapper 159) wire it to register D: bit 5 drives SCL, bit 6 SDA,
// and bit 7 set releases SDA so that the chip can drive it; reads of
// $6000-$7FFF return the SDA line in bit 4 (the other bits are open bus).
// The chip's bytes are kept at the start of the save RAM, so the battery
// save file holds them.
#include "cart/board_inits.h"
#include "cart/boards/irq_board_util.h"
#include "cart/boards/serial_eeprom.h"

namespace {

struct BandaiFcgRegs {
    uint8_t outer;
    uint8_t inner;
    uint8_t irq_enabled;
    uint8_t eeprom_control;  // last register-D value
    uint16_t irq_counter;
    uint16_t irq_latch;
    SerialEeprom eeprom;
};

BandaiFcgRegs& regs(Console& c) { return board_regs<BandaiFcgRegs>(c); }

void prg_update(Console& c) {
    const BandaiFcgRegs& r = regs(c);
    map_prg_16k(c, 0, (r.outer << 4) | r.inner);
    map_prg_16k(c, 1, (r.outer << 4) | 0x0F);
}

// Which serial EEPROM the game's board carries.
uint8_t eeprom_kind_of(const Cartridge& cart) {
    if (cart.mapper == 159) return EEPROM_X24C01;
    if (cart.mapper != 16) return EEPROM_NONE;
    if (cart.is_nes2) {
        // Submapper 4 is the FCG-1/2 (no EEPROM); otherwise the save-RAM
        // size nibble names the 256-byte chip.
        if (cart.submapper == 4) return EEPROM_NONE;
        return (cart.header[10] >> 4) == 2 ? EEPROM_24C02 : EEPROM_NONE;
    }
    return cart.has_battery ? EEPROM_24C02 : EEPROM_NONE;
}

void eeprom_control_write(Console& c, uint8_t value) {
    BandaiFcgRegs& r = regs(c);
    r.eeprom_control = value;
    bool sda = (value & 0x80) || (value & 0x40);
    eeprom_drive(r.eeprom, c.m.cart.prg_ram, value & 0x20, sda);
}

void register_write(Console& c, uint16_t address, uint8_t value, bool from_low) {
    BandaiFcgRegs& r = regs(c);
    const bool m153 = c.cart->mapper == 153;
    const int reg = address & 0x0F;
    switch (reg) {
        case 0: case 1: case 2: case 3: case 4: case 5: case 6: case 7:
            if (!m153) {
                map_chr_1k(c, reg, value);
            } else if (reg < 4) {
                r.outer = value & 1;
                prg_update(c);
            }
            break;
        case 8:
            r.inner = value & 0x0F;
            prg_update(c);
            break;
        case 9: set_mirroring_vhab(c, value); break;
        case 0xA:
            irq_release(c);
            r.irq_enabled = value & 1;
            if (!from_low) r.irq_counter = r.irq_latch;
            break;
        case 0xB:
            if (from_low)
                r.irq_counter = static_cast<uint16_t>((r.irq_counter & 0xFF00) | value);
            else
                r.irq_latch = static_cast<uint16_t>((r.irq_latch & 0xFF00) | value);
            break;
        case 0xC:
            if (from_low)
                r.irq_counter = static_cast<uint16_t>((r.irq_counter & 0x00FF) | (value << 8));
            else
                r.irq_latch = static_cast<uint16_t>((r.irq_latch & 0x00FF) | (value << 8));
            break;
        case 0xD:
            if (r.eeprom.kind != EEPROM_NONE) eeprom_control_write(c, value);
            break;
        default: break;
    }
}

}  // namespace

static void bandai_fcg_write_high(Console& c, uint16_t address, uint8_t value) {
    register_write(c, address, value, false);
}
VELTO_HOOK(HOOK_WRITE_HIGH, bandai_fcg_write_high);

static void bandai_fcg_write_low(Console& c, uint16_t address, uint8_t value) {
    if (address >= 0x6000) register_write(c, address, value, true);
}
VELTO_HOOK(HOOK_WRITE_LOW, bandai_fcg_write_low);

static uint8_t bandai_fcg_eeprom_read_low(Console& c, uint16_t address) {
    if (address < 0x6000) return c.m.open_bus;
    BandaiFcgRegs& r = regs(c);
    // Open-drain line: low when either side pulls it low.
    bool board_releases = (r.eeprom_control & 0x80) || (r.eeprom_control & 0x40);
    uint8_t line = board_releases ? eeprom_output(r.eeprom) : 0;
    return static_cast<uint8_t>((c.m.open_bus & ~0x10) | (line << 4));
}
VELTO_HOOK(HOOK_READ_LOW, bandai_fcg_eeprom_read_low);

static void bandai_fcg_cpu_cycle(Console& c) {
    BandaiFcgRegs& r = regs(c);
    if (!r.irq_enabled) return;
    if (r.irq_counter == 0) irq_assert(c);
    r.irq_counter = static_cast<uint16_t>(r.irq_counter - 1);
}
VELTO_HOOK(HOOK_CPU_CYCLE, bandai_fcg_cpu_cycle);

void board_init_bandai_fcg(Console& c) {
    BandaiFcgRegs& r = regs(c);
    r = BandaiFcgRegs{};
    eeprom_reset(r.eeprom, eeprom_kind_of(*c.cart));
    set_write_high(c, bandai_fcg_write_high);
    if (c.cart->mapper != 153) set_write_low(c, bandai_fcg_write_low);
    if (r.eeprom.kind != EEPROM_NONE) set_read_low(c, bandai_fcg_eeprom_read_low);
    set_cpu_cycle(c, bandai_fcg_cpu_cycle);
    if (c.cart->mapper == 153) prg_update(c);
}
