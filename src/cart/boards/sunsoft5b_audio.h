// Sunsoft 5B sound (the FME-7 with a YM2149-style sound core): three square
// tones, one noise generator and one envelope, mixed through a 3 dB-step
// volume table. The counters advance every 16 CPU cycles.
#pragma once
#include <cstdint>

struct Sunsoft5bAudio {
    uint8_t regs[16];
    uint8_t select;
    uint8_t prescale;      // 0-15
    uint8_t tone_out[3];
    uint8_t noise_out;
    uint8_t env_step;      // 0-32 (32: the envelope has finished)
    uint8_t env_flip;
    uint8_t reserved[2];
    uint32_t tone_count[3];
    uint32_t noise_count;
    uint32_t lfsr;         // 17 bits, starts 1
    uint32_t env_count;
    float held_out;
};

void sunsoft5b_audio_reset(Sunsoft5bAudio& a);
// $C000-$DFFF selects a register, $E000-$FFFF writes it.
void fme7_audio_write(Sunsoft5bAudio& a, uint16_t address, uint8_t value);
// One CPU cycle; the chip's output level.
float sunsoft5b_audio_step(Sunsoft5bAudio& a);
// The envelope's current level, 0-15.
int sunsoft5b_envelope_level(const Sunsoft5bAudio& a);
