// MMC5 sound: two pulse channels like the console's own (no sweep), with
// their envelope and length counters clocked by the chip's own 240 Hz
// divider, and a raw 8-bit PCM level.
#pragma once
#include <cstdint>

struct Mmc5Pulse {
    uint8_t enabled;
    uint8_t duty;
    uint8_t halt;
    uint8_t constant;
    uint8_t volume;
    uint8_t env_start;
    uint8_t env_divider;
    uint8_t env_level;
    uint8_t length;
    uint8_t seq_step;   // 0-7
    uint16_t period;    // 11 bits
    uint16_t timer;
    uint16_t reserved;
};

struct Mmc5Audio {
    Mmc5Pulse pulse[2];
    uint16_t frame_count;  // 0-7456
    uint8_t half;
    uint8_t pcm;
    float cached_out;
};

void mmc5_audio_reset(Mmc5Audio& a);
// $5000-$5015.
void mmc5_audio_write(Mmc5Audio& a, uint16_t address, uint8_t value);
// $5015 read: bit n set while pulse n's length counter is running.
uint8_t mmc5_audio_status(const Mmc5Audio& a);
// One CPU cycle; the chip's output level.
float mmc5_audio_step(Mmc5Audio& a);
