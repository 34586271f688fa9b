// Two-wire serial EEPROM protocol, from the chip data sheets.
//
// Bus levels: SDA may change only while SCL is low. SDA falling while SCL is
// high is a START, SDA rising while SCL is high is a STOP; either ends what
// the chip was doing. Every byte takes nine clocks: eight data bits, sampled
// on the rising clock edge, then an acknowledge bit that the receiver drives
// low (the transmitter releases SDA for it).
//
// 24C02 (256 bytes): after START the master sends the device address
// 1010 A2 A1 A0 R/W, most significant bit first; the chip acknowledges only
// the 1010 device type. With R/W = 0 the next byte is the word address and
// every further byte is written there, the three low address bits counting
// up (8-byte pages wrap). A read (R/W = 1) sends bytes from the address
// counter, which counts through the whole chip; the master acknowledges each
// byte it wants followed by another and leaves the last one unacknowledged.
// A "random read" is a write of the word address, a repeated START and a
// read.
//
// Xicor X24C01 (128 bytes): there is no device address. After START the
// master sends the seven word-address bits followed by the R/W bit, least
// significant bit first, and data bytes also travel least significant bit
// first. Page writes take up to four bytes: the two low address bits count
// up and wrap. Reads count through all 128 bytes.
//
// The chip's internal write time is not modelled: bytes are stored as they
// are received.
#include "cart/boards/serial_eeprom.h"

namespace {

enum EepromState : uint8_t {
    EE_IDLE,          // waiting for START
    EE_CONTROL,       // receiving the device address (24C02) or address + R/W (X24C01)
    EE_WORD_ADDRESS,  // 24C02: receiving the word address
    EE_WRITE,         // receiving data bytes
    EE_READ,          // sending data bytes
};

bool lsb_first(const SerialEeprom& e) { return e.kind == EEPROM_X24C01; }

uint8_t bit_of(const SerialEeprom& e, uint8_t byte, int n) {
    return lsb_first(e) ? (byte >> n) & 1 : (byte >> (7 - n)) & 1;
}

void load_read_byte(SerialEeprom& e, const uint8_t* memory) {
    e.shift = memory[e.address & (eeprom_size(e.kind) - 1)];
    e.bit = 0;
    e.out = bit_of(e, e.shift, 0);
}

// A whole byte arrived (after the eighth rising clock): true to acknowledge.
bool byte_received(SerialEeprom& e, uint8_t* memory) {
    const uint8_t v = e.shift;  // in memory order whichever way the bits travelled
    switch (e.state) {
        case EE_CONTROL:
            if (e.kind == EEPROM_X24C01) {
                e.address = v & 0x7F;
                e.state = (v & 0x80) ? EE_READ : EE_WRITE;
                return true;
            }
            if ((v & 0xF0) != 0xA0) {
                e.state = EE_IDLE;
                return false;
            }
            e.state = (v & 1) ? EE_READ : EE_WORD_ADDRESS;
            return true;
        case EE_WORD_ADDRESS:
            e.address = v;
            e.state = EE_WRITE;
            return true;
        case EE_WRITE: {
            uint32_t size = eeprom_size(e.kind);
            memory[e.address & (size - 1)] = v;
            uint8_t page_mask = e.kind == EEPROM_X24C01 ? 0x03 : 0x07;
            e.address = static_cast<uint8_t>((e.address & ~page_mask) | ((e.address + 1) & page_mask));
            return true;
        }
        default: return false;
    }
}

void clock_rise(SerialEeprom& e, bool sda) {
    if (e.state == EE_IDLE) return;
    if (e.state == EE_READ) {
        // Bit 8 is the master's acknowledge: low asks for another byte. The
        // sent byte is done with, so shift holds the answer until the fall.
        if (e.bit == 8) e.shift = sda ? 0 : 1;
        return;
    }
    if (e.bit < 8) {
        if (lsb_first(e))
            e.shift = static_cast<uint8_t>((e.shift >> 1) | (sda ? 0x80 : 0));
        else
            e.shift = static_cast<uint8_t>((e.shift << 1) | (sda ? 1 : 0));
        e.bit++;
    }
}

void clock_fall(SerialEeprom& e, uint8_t* memory) {
    switch (e.state) {
        case EE_IDLE: return;
        case EE_READ:
            if (e.bit < 7) {
                e.bit++;
                e.out = bit_of(e, e.shift, e.bit);
            } else if (e.bit == 7) {
                e.bit = 8;
                e.out = 1;  // release SDA for the master's acknowledge
            } else if (e.bit == 8) {
                if (e.shift) {
                    e.address = static_cast<uint8_t>((e.address + 1) & (eeprom_size(e.kind) - 1));
                    load_read_byte(e, memory);
                } else {
                    e.state = EE_IDLE;  // no acknowledge: the read is over
                    e.out = 1;
                }
            } else {
                // First fall after the control byte's acknowledge (bit 9).
                load_read_byte(e, memory);
            }
            return;
        default:
            if (e.bit == 8) {
                bool ack = byte_received(e, memory);
                e.out = ack ? 0 : 1;
                e.bit = ack ? 9 : 0;
            } else if (e.bit == 9) {
                // End of the acknowledge clock.
                e.out = 1;
                e.bit = 0;
                e.shift = 0;
            }
            return;
    }
}

}  // namespace

uint32_t eeprom_size(uint8_t kind) { return kind == EEPROM_X24C01 ? 128 : kind == EEPROM_24C02 ? 256 : 0; }

void eeprom_reset(SerialEeprom& e, uint8_t kind) {
    e = SerialEeprom{};
    e.kind = kind;
    e.scl = 1;
    e.sda = 1;
    e.state = EE_IDLE;
    e.out = 1;
}

void eeprom_drive(SerialEeprom& e, uint8_t* memory, bool scl, bool sda) {
    if (e.kind == EEPROM_NONE) return;
    const bool was_scl = e.scl, was_sda = e.sda;
    e.scl = scl;
    e.sda = sda;
    if (was_scl && scl && was_sda != sda) {
        if (!sda) {
            // START (also a repeated START in the middle of a transfer).
            e.state = EE_CONTROL;
            e.bit = 0;
            e.shift = 0;
        } else {
            e.state = EE_IDLE;  // STOP
        }
        e.out = 1;
        return;
    }
    if (!was_scl && scl) clock_rise(e, sda);
    if (was_scl && !scl) clock_fall(e, memory);
}
