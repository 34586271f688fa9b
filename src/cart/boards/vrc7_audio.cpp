// The synthesis follows the chip's documented structure: per operator a
// 20-bit phase accumulator advanced by the channel's F-number shifted by
// its block and scaled by the operator's multiplier; a sine looked up by
// the phase (plus the modulator's output for the carrier, plus its own
// feedback for the modulator); an attenuation in dB from the total level,
// the channel volume and the envelope, applied through an exponential
// table of 0.1875 dB steps; and a four-stage envelope (attack, decay,
// sustain, release) whose rates grow by a quarter octave per rate step and
// depend on the key-scale rate.
#include "cart/boards/vrc7_audio.h"

#include <cmath>

namespace {

constexpr int kSineSize = 1024;
constexpr int kAttenuationSteps = 512;
constexpr float kSilent = 96.0f;
constexpr int kCyclesPerUpdate = 36;

struct Tables {
    float sine[kSineSize];
    float attenuation[kAttenuationSteps];  // linear gain of i steps of 0.1875 dB
    float attack[64];                      // dB taken off per update
    float decay[64];                       // dB added per update
};

Tables build_tables() {
    Tables t{};
    const double pi = std::acos(-1.0);
    for (int i = 0; i < kSineSize; i++) t.sine[i] = static_cast<float>(std::sin(2.0 * pi * i / kSineSize));
    for (int i = 0; i < kAttenuationSteps; i++) t.attenuation[i] = static_cast<float>(std::pow(0.978645, i));
    double a = 0.00068329, d = 0.00004916;
    for (int r = 4; r < 64; r++) {
        t.attack[r] = static_cast<float>(a);
        t.decay[r] = static_cast<float>(d);
        a *= 1.1892071;  // 2^(1/4)
        d *= 1.1892071;
    }
    for (int r = 60; r < 64; r++) t.attack[r] = kSilent;  // the fastest rates attack at once
    return t;
}

const Tables& tables() {
    static const Tables t = build_tables();
    return t;
}

// The fifteen built-in instruments, 8 bytes each in the register layout of
// the user patch (registers 0-7). These are the values of the chip's
// instrument ROM as read out of the hardware and published in the VRC7
// register documentation.
constexpr uint8_t kPatches[15][8] = {
    {0x03, 0x21, 0x05, 0x06, 0xE8, 0x81, 0x42, 0x27}, {0x13, 0x41, 0x14, 0x0D, 0xD8, 0xF6, 0x23, 0x12},
    {0x11, 0x11, 0x08, 0x08, 0xFA, 0xB2, 0x20, 0x12}, {0x31, 0x61, 0x0C, 0x07, 0xA8, 0x64, 0x61, 0x27},
    {0x32, 0x21, 0x1E, 0x06, 0xE1, 0x76, 0x01, 0x28}, {0x02, 0x01, 0x06, 0x00, 0xA3, 0xE2, 0xF4, 0xF4},
    {0x21, 0x61, 0x1D, 0x07, 0x82, 0x81, 0x11, 0x07}, {0x23, 0x21, 0x22, 0x17, 0xA2, 0x72, 0x01, 0x17},
    {0x35, 0x11, 0x25, 0x00, 0x40, 0x73, 0x72, 0x01}, {0xB5, 0x01, 0x0F, 0x0F, 0xA8, 0xA5, 0x51, 0x02},
    {0x17, 0xC1, 0x24, 0x07, 0xF8, 0xF8, 0x22, 0x12}, {0x71, 0x23, 0x11, 0x06, 0x65, 0x74, 0x18, 0x16},
    {0x01, 0x02, 0xD3, 0x05, 0xC9, 0x95, 0x03, 0x02}, {0x61, 0x63, 0x0C, 0x00, 0x94, 0xC0, 0x33, 0xF6},
    {0x21, 0x72, 0x0D, 0x00, 0xC1, 0xD5, 0x56, 0x06},
};

// Frequency multipliers in half units (the first is x0.5).
constexpr int kMultiplier[16] = {1, 2, 4, 6, 8, 10, 12, 14, 16, 18, 20, 20, 24, 24, 30, 30};
constexpr int kFeedback[8] = {0, 32, 64, 128, 256, 512, 1024, 2048};

// Effective rate: 4 per rate step plus the key-scale share (all of it with
// the patch's KSR bit, a quarter without).
int effective_rate(int rate, const uint8_t* patch, int o, int k) {
    if (rate == 0) return 0;
    int r = 4 * rate + ((patch[o] & 0x10) ? k : k >> 2);
    return r > 63 ? 63 : r;
}

void envelope_step(Vrc7Operator& op, const uint8_t* patch, int o, int k, bool channel_sustain) {
    const Tables& t = tables();
    switch (op.env_state) {
        case VRC7_ATTACK:
            op.env_level -= t.attack[effective_rate(patch[4 + o] >> 4, patch, o, k)];
            if (op.env_level <= 0.0f) {
                op.env_level = 0.0f;
                op.env_state = VRC7_DECAY;
            }
            return;
        case VRC7_DECAY: {
            const float sustain_level = static_cast<float>((patch[6 + o] >> 4) * 3);
            op.env_level += t.decay[effective_rate(patch[4 + o] & 0x0F, patch, o, k)];
            if (op.env_level >= sustain_level) {
                op.env_level = sustain_level;
                op.env_state = VRC7_SUSTAIN;
            }
            return;
        }
        case VRC7_SUSTAIN:
            if (patch[o] & 0x20) return;  // sustained tone: held until key-off
            [[fallthrough]];
        case VRC7_RELEASE: {
            int rate = (op.env_state == VRC7_RELEASE && channel_sustain) ? effective_rate(5, patch, o, k)
                                                                          : effective_rate(patch[6 + o] & 0x0F, patch, o, k);
            op.env_level += t.decay[rate];
            if (op.env_level >= kSilent) {
                op.env_level = kSilent;
                op.env_state = VRC7_OFF;
            }
            return;
        }
        default: return;
    }
}

// Comparisons written so that a value out of range (or not a number, from
// a damaged saved state) ends at a limit instead of an undefined conversion.
float gain_of(float attenuation_db) {
    const float steps = attenuation_db * 5.3333f;
    const int step = steps >= kAttenuationSteps - 1 ? kAttenuationSteps - 1 : steps > 0.0f ? static_cast<int>(steps) : 0;
    return tables().attenuation[step];
}

// Phase offset (in sine-table entries) from a modulating value.
uint32_t phase_offset(float entries) {
    if (!(entries > -65536.0f && entries < 65536.0f)) return 0;
    return static_cast<uint32_t>(static_cast<int>(entries));
}

float channel_output(Vrc7Audio& a, int c) {
    const Tables& t = tables();
    Vrc7Channel& ch = a.ch[c];
    const uint8_t volume_reg = a.regs[0x30 + c];
    const int instrument = volume_reg >> 4;
    const uint8_t* patch = instrument == 0 ? a.regs : kPatches[instrument - 1];
    const uint8_t high = a.regs[0x20 + c];
    const uint32_t f = static_cast<uint32_t>(a.regs[0x10 + c] | ((high & 1) << 8));
    const int block = (high >> 1) & 7;
    const int k = 2 * block + static_cast<int>(f >> 8);
    const bool channel_sustain = high & 0x20;

    // Modulator, with its own feedback.
    Vrc7Operator& mod = ch.op[0];
    envelope_step(mod, patch, 0, k, channel_sustain);
    mod.phase = (mod.phase + (f << block) * kMultiplier[patch[0] & 0x0F]) & 0xFFFFF;
    const uint32_t fb = phase_offset((ch.fb[0] + ch.fb[1]) * 0.5f * static_cast<float>(kFeedback[patch[3] & 7]));
    float s = t.sine[((mod.phase >> 10) + fb) & 0x3FF];
    if ((patch[3] & 0x08) && s < 0.0f) s = 0.0f;
    const float m = s * gain_of(static_cast<float>(patch[2] & 0x3F) * 0.75f + mod.env_level);
    ch.fb[1] = ch.fb[0];
    ch.fb[0] = m;

    // Carrier, phase-modulated by the modulator.
    Vrc7Operator& car = ch.op[1];
    envelope_step(car, patch, 1, k, channel_sustain);
    car.phase = (car.phase + (f << block) * kMultiplier[patch[1] & 0x0F]) & 0xFFFFF;
    s = t.sine[((car.phase >> 10) + phase_offset(m * 2048.0f)) & 0x3FF];
    if ((patch[3] & 0x10) && s < 0.0f) s = 0.0f;
    return s * gain_of(static_cast<float>((volume_reg & 0x0F) * 3) + car.env_level);
}

}  // namespace

void vrc7_audio_reset(Vrc7Audio& a) {
    a = Vrc7Audio{};
    for (Vrc7Channel& ch : a.ch)
        for (Vrc7Operator& op : ch.op) {
            op.env_state = VRC7_OFF;
            op.env_level = kSilent;
        }
    tables();
}

void vrc7_write(Vrc7Audio& a, int port, uint8_t value) {
    if (port == 0) {
        a.address = value;
        return;
    }
    if (a.address >= 0x40) return;
    const uint8_t old = a.regs[a.address];
    a.regs[a.address] = value;
    if (a.address >= 0x20 && a.address <= 0x25 && ((old ^ value) & 0x10)) {
        Vrc7Channel& ch = a.ch[a.address - 0x20];
        for (Vrc7Operator& op : ch.op) {
            if (value & 0x10) {
                op.env_state = VRC7_ATTACK;
                op.phase = 0;
            } else {
                op.env_state = VRC7_RELEASE;
            }
        }
    }
}

float vrc7_audio_step(Vrc7Audio& a) {
    if (++a.tick < kCyclesPerUpdate) return a.held_out;
    a.tick = 0;
    float sum = 0.0f;
    for (int c = 0; c < 6; c++) sum += channel_output(a, c);
    a.held_out = sum * 0.075f;
    return a.held_out;
}
