// VS System detection (run at every board reset), the RC2C05 register swap
// and status signature, the VS palettes, and the mapper 99 bank latch.
#pragma once
#include <cstdint>

struct Console;

// Decides c.vs_system, c.vs_ppu_type and the picture unit's swap/signature.
void vs_detect(Console& c);
// PPU type from the VS table for a game CRC, or -1 when the CRC is not listed.
int vs_table_type(uint32_t game_crc);
// 64-entry 9-bit RGB table for a VS PPU type (RP2C04 types 2-5 have their
// own; every other type uses the RP2C03 table).
const uint16_t* vs_rgb_table(int ppu_type);
// Mapper 99: a write to $4016 selects CHR (and PRG) banks from bit 2.
void vs_board_strobe_write(Console& c, uint8_t value);
