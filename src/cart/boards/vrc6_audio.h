// VRC6 sound: two pulse channels with 8 duty settings and a sawtooth built
// from an accumulator, with a frequency-scaling register that can halt all
// three or speed them up by 16 or 256.
#pragma once
#include <cstdint>

struct Console;

struct Vrc6Channel {
    uint8_t control;   // pulse: bit 7 ignore duty, bits 4-6 duty, bits 0-3 volume; saw: rate bits 0-5
    uint8_t enabled;
    uint16_t period;   // 12 bits
    uint32_t timer;
    uint8_t step;      // pulse 0-15
    uint8_t saw_step;  // 0-13
    uint8_t saw_acc;
    uint8_t reserved;
};

struct Vrc6Audio {
    Vrc6Channel ch[3];
    uint8_t freq_control;  // $9003
    uint8_t reserved[3];
};

void vrc6_audio_reset(Vrc6Audio& a);
// index = (address >> 12) * 4 + register, for $9000-$B003.
void vrc6_write(Vrc6Audio& a, int index, uint8_t value);
// One CPU cycle; the chip's output level.
float vrc6_audio_step(Vrc6Audio& a);
