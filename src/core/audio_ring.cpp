/*
 * Passes samples from the emulation thread to the audio callback through two counters that only
 * grow and wrap as uint32_t. Their difference is the fill level, and counter modulo kAudioRingSize
 * is the slot; 16384 divides 2^32, so slots stay consistent across the wrap. push_sample produces,
 * while take_samples or write_queued_to consume. Overruns and underruns are counted once per
 * episode, and only while a game is loaded and not paused.
 */
#include "core/audio_ring.h"

void push_sample(AudioRing& ring, int16_t sample) {
    if (ring.mute_push.load(std::memory_order_relaxed) || ring.warping.load(std::memory_order_relaxed)) return;
    uint32_t w = ring.write_count.load(std::memory_order_relaxed);
    uint32_t r = ring.read_count.load(std::memory_order_acquire);
    // One slot stays free, so at most 16383 samples queue; with w - r at 16383 the sample is
    // dropped.
    if (w - r < kAudioRingSize - 1) {
        ring.samples[w % kAudioRingSize] = sample;
        ring.write_count.store(w + 1, std::memory_order_release);
        // A run of dropped samples counts as one overrun; the next successful push clears the
        // latch.
        ring.overrun_latched = false;
        return;
    }
    if (!ring.overrun_latched) {
        ring.overrun_latched = true;
        if (ring.game_loaded.load(std::memory_order_relaxed) && !ring.paused.load(std::memory_order_relaxed))
            ring.overruns.fetch_add(1, std::memory_order_relaxed);
    }
}

uint32_t queued_samples(const AudioRing& ring) {
    return ring.write_count.load(std::memory_order_acquire) - ring.read_count.load(std::memory_order_acquire);
}

bool write_queued_to(AudioRing& ring, std::FILE* out) {
    // Samples pushed after this snapshot stay queued for a later call.
    uint32_t w = ring.write_count.load(std::memory_order_acquire);
    uint32_t r = ring.read_count.load(std::memory_order_relaxed);
    bool ok = true;
    uint8_t buf[512];
    size_t n = 0;
    for (; r != w; r++) {
        uint16_t s = static_cast<uint16_t>(ring.samples[r % kAudioRingSize]);
        buf[n++] = static_cast<uint8_t>(s & 0xFF);
        buf[n++] = static_cast<uint8_t>(s >> 8);
        if (n == sizeof buf) {
            ok = ok && std::fwrite(buf, 1, n, out) == n;
            n = 0;
        }
    }
    if (n) ok = ok && std::fwrite(buf, 1, n, out) == n;
    ring.read_count.store(r, std::memory_order_release);
    return ok;
}

void take_samples(AudioRing& ring, int16_t* out, uint32_t n) {
    uint32_t w = ring.write_count.load(std::memory_order_acquire);
    uint32_t r = ring.read_count.load(std::memory_order_relaxed);
    uint32_t i = 0;
    // While priming, output holds last_sample until target_fill samples are queued, so playback
    // restarts with a cushion.
    if (ring.priming) {
        if (w - r < ring.target_fill.load(std::memory_order_relaxed)) {
            for (; i < n; i++) out[i] = ring.last_sample;
            return;
        }
        ring.priming = false;
    }
    bool took = false, ran_empty = false;
    for (; i < n; i++) {
        if (r == w) {
            ran_empty = true;
            // Running empty sets priming again, so the rest of this call and later calls hold the
            // last sample until the ring refills to target_fill.
            ring.priming = true;
            out[i] = ring.last_sample;
            continue;
        }
        if (ring.priming) {  // held after an underrun until target_fill queued again
            out[i] = ring.last_sample;
            continue;
        }
        ring.last_sample = ring.samples[r % kAudioRingSize];
        out[i] = ring.last_sample;
        r++;
        took = true;
    }
    ring.read_count.store(r, std::memory_order_release);
    if (took) ring.had_data = true;
    // had_data makes an underrun count once after data has flowed, not again on every empty
    // callback.
    if (ran_empty && ring.had_data) {
        ring.had_data = false;
        if (ring.game_loaded.load(std::memory_order_relaxed) && !ring.paused.load(std::memory_order_relaxed) &&
            !ring.warping.load(std::memory_order_relaxed) && !ring.mute_push.load(std::memory_order_relaxed))
            ring.underruns.fetch_add(1, std::memory_order_relaxed);
    }
}
