// VRC7 sound: six two-operator FM channels (a modulator phase-modulating a
// carrier), each with an instrument that is either one of fifteen built-in
// patches or the one user patch in registers 0-7. The six channels are
// computed every 36 CPU cycles, as the chip does, and the output is held in
// between.
#pragma once
#include <cstdint>

enum Vrc7EnvelopeState : uint8_t {
    VRC7_ATTACK = 0,
    VRC7_DECAY = 1,
    VRC7_SUSTAIN = 2,
    VRC7_RELEASE = 3,
    VRC7_OFF = 4,
};

struct Vrc7Operator {
    uint32_t phase;     // 20 bits
    uint8_t env_state;  // Vrc7EnvelopeState
    uint8_t reserved[3];
    float env_level;    // attenuation in dB, 0 (loudest) to 96 (silent)
};

struct Vrc7Channel {
    Vrc7Operator op[2];  // 0 modulator, 1 carrier
    float fb[2];         // the modulator's last two outputs
};

struct Vrc7Audio {
    uint8_t regs[64];
    uint8_t address;
    uint8_t tick;        // 0-35
    uint8_t reserved[2];
    Vrc7Channel ch[6];
    float held_out;
};

void vrc7_audio_reset(Vrc7Audio& a);
// port 0: register address ($9010); port 1: data ($9030).
void vrc7_write(Vrc7Audio& a, int port, uint8_t value);
// One CPU cycle; the chip's output level.
float vrc7_audio_step(Vrc7Audio& a);
