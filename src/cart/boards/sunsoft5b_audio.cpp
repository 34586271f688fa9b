/*
 * Emulates the chip's sound output. Each CPU cycle sunsoft5b_audio_step bumps a prescaler, and on
 * every 16th call advance moves the tone counters, the noise shift register and the envelope;
 * output_of then remixes the level into held_out, which is returned between ticks.
 * fme7_audio_write also remixes after each data write, so volume and mixer changes are heard at
 * once. sunsoft5b_audio_reset must run first because it seeds the shift register with 1; a zero
 * register would never change.
 */
#include "cart/boards/sunsoft5b_audio.h"

namespace {

// Volume steps of 3 dB (15 is 0 dB down to 1 at -42 dB; 0 is silent).
constexpr float kVolume[16] = {0.0f,    0.0056f, 0.0079f, 0.0112f, 0.0158f, 0.0224f, 0.0316f, 0.0447f,
                               0.0631f, 0.0891f, 0.1259f, 0.1778f, 0.2512f, 0.3548f, 0.5012f, 0.7079f};

// Counts one step; true when the count has reached the period. A count
// that is already past it (the game lowered the period) restarts too, and
// a period of 0 behaves as 1, so no channel can stall.
bool count_to(uint32_t& count, uint32_t period) {
    if (period == 0) period = 1;
    if (++count < period) return false;
    count = 0;
    return true;
}

float output_of(const Sunsoft5bAudio& a) {
    const int env = sunsoft5b_envelope_level(a);
    float sum = 0.0f;
    for (int c = 0; c < 3; c++) {
        // A set bit c (tone) or c+3 (noise) in register 7 forces that source high, so a channel
        // adds volume only while both of its sources are high.
        const bool tone = a.tone_out[c] || ((a.regs[7] >> c) & 1);
        const bool noise = a.noise_out || ((a.regs[7] >> (c + 3)) & 1);
        if (!(tone && noise)) continue;
        const uint8_t v = a.regs[8 + c];
        // Bit 4 hands the level to the envelope; otherwise the low nibble picks the table entry.
        sum += kVolume[(v & 0x10) ? env : (v & 0x0F)];
    }
    return sum * 0.13f;
}

void advance(Sunsoft5bAudio& a) {
    for (int c = 0; c < 3; c++) {
        // The period has 12 bits, e.g. registers 0x34 and 0x02 give 0x234.
        uint32_t period = static_cast<uint32_t>((a.regs[2 * c + 1] & 0x0F) << 8 | a.regs[2 * c]);
        if (count_to(a.tone_count[c], period)) a.tone_out[c] ^= 1;
    }
    if (count_to(a.noise_count, (a.regs[6] & 0x1Fu) * 2)) {
        uint32_t x = a.lfsr;
        // Feedback from bits 0 and 3 enters at bit 16, which keeps the register at 17 bits.
        uint32_t b = (x ^ (x >> 3)) & 1;
        a.lfsr = (x >> 1) | (b << 16);
        a.noise_out = a.lfsr & 1;
    }
    if (count_to(a.env_count, static_cast<uint32_t>(a.regs[12] << 8 | a.regs[11]))) {
        if (a.env_step < 32) a.env_step++;
        const uint8_t shape = a.regs[13];
        // With continue set and hold clear the envelope restarts, and alternate also flips its
        // direction.
        if (a.env_step == 32 && (shape & 0x08) && !(shape & 0x01)) {
            a.env_step = 0;
            if (shape & 0x02) a.env_flip ^= 1;
        }
    }
}

}  // namespace

void sunsoft5b_audio_reset(Sunsoft5bAudio& a) {
    a = Sunsoft5bAudio{};
    a.lfsr = 1;
}

int sunsoft5b_envelope_level(const Sunsoft5bAudio& a) {
    const uint8_t shape = a.regs[13];
    if (a.env_step < 32) {
        int e = a.env_step >> 1;
        if (!(shape & 0x04)) e = 15 - e;
        if (a.env_flip) e = 15 - e;
        return e;
    }
    // A finished envelope with continue and hold sits at 15 when attack xor alternate is set:
    // shape 0x0B gives 15, shape 0x09 gives 0.
    if ((shape & 0x08) && (shape & 0x01)) return 15 * (((shape >> 2) ^ (shape >> 1)) & 1);
    return 0;
}

void fme7_audio_write(Sunsoft5bAudio& a, uint16_t address, uint8_t value) {
    if (address < 0xC000) return;
    if (address < 0xE000) {
        a.select = value & 0x0F;
        return;
    }
    a.regs[a.select] = value;
    if (a.select == 13) {
        a.env_step = 0;
        a.env_count = 0;
        a.env_flip = 0;
    }
    a.held_out = output_of(a);
}

float sunsoft5b_audio_step(Sunsoft5bAudio& a) {
    if (++a.prescale == 16) {
        a.prescale = 0;
        advance(a);
        a.held_out = output_of(a);
    }
    return a.held_out;
}
