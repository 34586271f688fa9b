// Two-wire serial EEPROMs on cartridge boards (Bandai LZ93D50 boards):
// the Xicor X24C01 (128 bytes) and the 24C02 (256 bytes). The board drives
// the clock (SCL) and data (SDA) lines from a register and reads the chip's
// data output back; this models the chip's side of the bus.
#pragma once
#include <cstdint>

enum EepromKind : uint8_t {
    EEPROM_NONE = 0,
    EEPROM_X24C01 = 1,  // 128 bytes, no device address, bits LSB first
    EEPROM_24C02 = 2,   // 256 bytes, standard device address 1010xxx, bits MSB first
};

// Bus state of one chip (plain data, kept in the board registers). The
// memory itself lives elsewhere (the board's save RAM) so that the battery
// save file holds it.
struct SerialEeprom {
    uint8_t kind;
    uint8_t scl;      // last clock level driven by the board
    uint8_t sda;      // last data level driven by the board (1: released)
    uint8_t state;    // EepromState (serial_eeprom.cpp)
    uint8_t bit;      // clock count inside the current 9-clock byte frame
    uint8_t shift;    // byte being received or sent
    uint8_t address;  // word address counter
    uint8_t out;      // the chip's data output: 0 pulls SDA low, 1 releases it
};

uint32_t eeprom_size(uint8_t kind);
// Power-on: idle, output released.
void eeprom_reset(SerialEeprom& e, uint8_t kind);
// The board drives new line levels; the chip reacts to clock edges and to
// start and stop conditions. memory holds eeprom_size() bytes.
void eeprom_drive(SerialEeprom& e, uint8_t* memory, bool scl, bool sda);
// The level the chip puts on SDA (1 released, 0 pulled low).
inline uint8_t eeprom_output(const SerialEeprom& e) { return e.out; }
