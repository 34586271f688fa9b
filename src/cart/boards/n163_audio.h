// Namco 163 sound: 128 bytes of sound RAM holding 4-bit wave samples and,
// from 40 hex, up to eight channel records. The chip updates one channel
// every 15 CPU cycles, so the more channels a game enables, the slower each
// one is refreshed; the output is their average.
#pragma once
#include <cstdint>

struct N163Audio {
    uint8_t sound_ram[128];
    uint8_t address;       // bits 0-6 address, bit 7 auto-increment
    uint8_t tick;          // 0-14
    uint8_t next_channel;  // update index, 0 .. active channels - 1
    uint8_t reserved;
    int32_t channel_out[8];
    float held_out;
};

void n163_audio_reset(N163Audio& a);
void n163_address_write(N163Audio& a, uint8_t value);  // $F800
void n163_data_write(N163Audio& a, uint8_t value);     // $4800
uint8_t n163_data_read(N163Audio& a);                  // $4800
// One CPU cycle; the chip's output level.
float n163_audio_step(N163Audio& a);
