// Single-producer, single-consumer ring of 16-bit mono samples between the
// emulation thread and the audio callback. Its fill level paces emulation.
#pragma once
#include <atomic>
#include <cstdint>
#include <cstdio>

constexpr uint32_t kAudioRingSize = 16384;

struct AudioRing {
    int16_t samples[kAudioRingSize] = {};
    std::atomic<uint32_t> write_count{0};   // emulation thread only
    std::atomic<uint32_t> read_count{0};    // audio callback only
    std::atomic<uint32_t> target_fill{1400};
    bool priming = true;                    // callback side
    int16_t last_sample = 0;                // callback side
    bool had_data = false;                  // callback side
    std::atomic<uint32_t> underruns{0};
    std::atomic<uint32_t> overruns{0};
    bool overrun_latched = false;           // emulation side
    std::atomic<bool> device_open{false};
    std::atomic<bool> mute_push{false};
    std::atomic<bool> warping{false};
    // Game state read by the underrun / overrun rules.
    std::atomic<bool> game_loaded{false};
    std::atomic<bool> paused{false};
};

// Emulation thread: one 48 kHz sample.
void push_sample(AudioRing& ring, int16_t sample);
uint32_t queued_samples(const AudioRing& ring);
// Headless tests: writes every queued sample as 16-bit little endian and
// empties the ring. False when the write failed.
bool write_queued_to(AudioRing& ring, std::FILE* out);
// Consumer: fills n samples following the priming and underrun rules.
void take_samples(AudioRing& ring, int16_t* out, uint32_t n);
