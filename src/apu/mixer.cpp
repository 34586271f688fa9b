#include "apu/mixer.h"

#include "apu/apu.h"
#include "core/audio_ring.h"

namespace {

// Filter constants at the output rate.
constexpr float kHighPassKeep = 0.9965f;  // DC blocker
constexpr float kLowPassMix = 0.62f;      // one-pole low-pass
constexpr float kOutputScale = 50000.0f;

// Round to nearest, halves away from zero; out-of-range and NaN values (a
// misbehaving sound hook) end at the clamp limits or 0 instead of undefined
// conversions. Below 2^24 the fraction v - trunc(v) is exact, so this needs
// no call into the maths library.
int32_t to_sample_int(float v) {
    if (!(v == v)) return 0;
    if (v > 1.0e6f) return 1000000;
    if (v < -1.0e6f) return -1000000;
    int32_t i = static_cast<int32_t>(v);  // toward zero
    const float fraction = v - static_cast<float>(i);
    if (fraction >= 0.5f) i++;
    if (fraction <= -0.5f) i--;
    return i;
}

}  // namespace

void mixer_set_output_rate(Mixer& mx, uint32_t rate) {
    if (rate) mx.output_rate = rate;
}

uint32_t mixer_set_game_speed(Mixer& mx, int percent) {
    if (percent < 25 || percent > 400) percent = 100;
    mx.output_rate = 4800000u / static_cast<uint32_t>(percent);
    return mx.output_rate;
}

void mixer_power_on(MixerState& s) {
    uint32_t phase = s.resample_phase;
    s = MixerState{};
    s.resample_phase = phase;
    // The power-on levels: triangle at step 0 (15, weighted 3 x 15), all
    // else silent. Starting the high-pass there avoids a click.
    s.x_prev = tnd_mix_table[45];
}

void mixer_refresh_levels(ApuState& a) {
    a.mix_dirty = 0;
    int pulse_sum, tnd_sum;
    apu_levels(a, pulse_sum, tnd_sum);
    a.mix.pulse_part = pulse_mix_table[pulse_sum];
    a.mix.tnd_part = tnd_mix_table[tnd_sum];
    a.mix.mix_sum = a.mix.pulse_part + a.mix.tnd_part;
}

void mixer_emit_sample(Console& c) {
    MixerState& s = c.m.apu.mix;
    Mixer& mx = *c.mixer;
    s.resample_phase -= c.timing->cpu_hz;
    // Box average over the cycles of this sample period, then the filters,
    // all in single precision.
    float x = s.accumulator / static_cast<float>(s.count);
    float y = (x - s.x_prev) + kHighPassKeep * s.y_prev;
    s.x_prev = x;
    s.y_prev = y;
    float z = s.z_prev + (y - s.z_prev) * kLowPassMix;
    s.z_prev = z;
    int32_t out = to_sample_int(z * kOutputScale);
    bool muted = mx.ring && mx.ring->mute_push.load(std::memory_order_relaxed);
    if (!muted && mx.effects) out += mx.effects(mx.effects_context);
    if (out > 32767) out = 32767;
    if (out < -32768) out = -32768;
    if (mx.ring) push_sample(*mx.ring, static_cast<int16_t>(out));
    mx.samples_made++;
    s.accumulator = 0.0f;
    s.count = 0;
}
