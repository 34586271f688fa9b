// Mixer: the console's non-linear mixing curve, box averaging down to the
// output rate, DC-blocking high-pass and gentle low-pass, 16-bit samples
// into the audio ring. The filter state lives in the record (ApuState::mix);
// the host side (ring, rate) lives here. The volume is applied by the audio
// device when it drains the ring.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>

#include "apu/apu_state.h"
#include "core/console.h"

struct AudioRing;

constexpr int kPulseMixEntries = 31;
constexpr int kTndMixEntries = 203;

// The 2A03's output stage: the two pulses share one resistor network and
// triangle, noise and DMC another; both are non-linear in the summed level.
// Worked out in double precision (at compile time), stored as float.
constexpr std::array<float, kPulseMixEntries> make_pulse_mix_table() {
    std::array<float, kPulseMixEntries> t{};
    for (int n = 1; n < kPulseMixEntries; n++) t[n] = static_cast<float>(95.52 / (8128.0 / n + 100.0));
    return t;
}
constexpr std::array<float, kTndMixEntries> make_tnd_mix_table() {
    std::array<float, kTndMixEntries> t{};
    for (int n = 1; n < kTndMixEntries; n++) t[n] = static_cast<float>(163.67 / (24329.0 / n + 100.0));
    return t;
}
inline constexpr std::array<float, kPulseMixEntries> pulse_mix_table = make_pulse_mix_table();
inline constexpr std::array<float, kTndMixEntries> tnd_mix_table = make_tnd_mix_table();

struct Mixer {
    AudioRing* ring = nullptr;       // nullptr: samples are made and counted but not queued
    uint32_t output_rate = 48000;    // 4800000 / game speed percent
    uint64_t samples_made = 0;       // samples finished (queued or not)
    // The drive and tape sound effects: one value per output sample, added
    // before clamping; not called while pushes are muted (nullptr: none).
    int32_t (*effects)(void* context) = nullptr;
    void* effects_context = nullptr;
};

// Sample rate of the stream (Hz of emulated time); 0 is refused (kept).
void mixer_set_output_rate(Mixer& mx, uint32_t rate);
// Game speed in percent: outside 25-400 counts as 100; output_rate becomes
// 4800000 / percent, so the pitch follows the speed. Returns the rate.
uint32_t mixer_set_game_speed(Mixer& mx, int percent);

// Power-on state of the record's mixer part; resample_phase is kept.
void mixer_power_on(MixerState& s);

// Out-of-line parts of mix_cycle.
void mixer_refresh_levels(ApuState& a);
void mixer_emit_sample(Console& c);

// One CPU cycle of the mix; the sound unit calls it at the end of every step.
// The board's sound hook runs every cycle even without a mixer, because the
// chips advance their own state in it.
inline void mix_cycle(Console& c) {
    ApuState& a = c.m.apu;
    HookAudioFn hook = c.links.expansion_audio;
    Mixer* mx = c.mixer;
    float value;
    if (hook) {
        float e = hook(c);
        if (!mx) return;
        if (a.mix_dirty) mixer_refresh_levels(a);
        value = e + a.mix.pulse_part + a.mix.tnd_part;
    } else {
        if (!mx) return;
        if (a.mix_dirty) mixer_refresh_levels(a);
        value = a.mix.mix_sum;
    }
    a.mix.accumulator += value;
    a.mix.count++;
    a.mix.resample_phase += mx->output_rate;
    if (a.mix.resample_phase >= c.timing->cpu_hz) mixer_emit_sample(c);
}
