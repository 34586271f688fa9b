// Two threads hammer the frame handoff and the audio ring the way the
// emulation thread and the main / audio threads do. Run under the
// ThreadSanitizer build too (see README).
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "core/audio_ring.h"
#include "core/frame_handoff.h"

// Every picture the producer publishes is filled with its frame number; the
// consumer must only ever see whole pictures, in increasing order.
TEST(HandoffStress, FramesNeverTearOrGoBackwards) {
    auto h = std::make_unique<FrameHandoff>();
    constexpr uint16_t kFrames = 20000;
    std::atomic<bool> done{false};
    std::thread producer([&] {
        uint16_t* cells = current_frame(*h);
        for (uint16_t f = 1; f <= kFrames; f++) {
            for (int i = 0; i < kFrameWidth * kFrameHeight; i += 97) cells[i] = f;
            cells[kFrameWidth * kFrameHeight - 1] = f;
            cells = publish_frame(*h);
        }
        done.store(true);
    });
    uint16_t last = 0;
    int seen = 0;
    bool torn = false, backwards = false;
    while (true) {
        bool finished = done.load();
        if (const FramePicture* p = take_new_frame(*h)) {
            uint16_t f = p->cells[0];
            for (int i = 0; i < kFrameWidth * kFrameHeight; i += 97)
                if (p->cells[i] != f) torn = true;
            if (p->cells[kFrameWidth * kFrameHeight - 1] != f) torn = true;
            if (f <= last) backwards = true;
            last = f;
            seen++;
        } else if (finished) {
            break;
        }
    }
    producer.join();
    EXPECT_FALSE(torn);
    EXPECT_FALSE(backwards);
    EXPECT_EQ(last, kFrames);  // the newest picture always arrives
    EXPECT_GT(seen, 0);
    EXPECT_EQ(h->frames_offered.load(), kFrames);
}

// The consumer takes samples while the producer pushes a counting sequence:
// every sample taken is the next of the sequence, except where the ring was
// full (counted overruns) or empty (held last sample while priming).
TEST(HandoffStress, RingLosesNothingButCountedOverruns) {
    auto ring = std::make_unique<AudioRing>();
    ring->game_loaded.store(true);
    ring->target_fill.store(256);
    constexpr int kSamples = 2000000;
    std::atomic<bool> done{false};
    std::atomic<int> dropped{0};
    std::thread producer([&] {
        for (int i = 1; i <= kSamples; i++) {
            uint32_t before = ring->write_count.load(std::memory_order_relaxed);
            push_sample(*ring, static_cast<int16_t>(i & 0x7FFF));
            if (ring->write_count.load(std::memory_order_relaxed) == before) {
                // Dropped at a full ring: wait for room, so each overrun episode
                // loses exactly this one sample.
                dropped.fetch_add(1);
                while (queued_samples(*ring) > kAudioRingSize / 2) std::this_thread::yield();
            }
        }
        done.store(true);
    });
    int16_t buffer[512];
    int next = 1;  // the value the next taken sample must have, unless samples were dropped
    int taken = 0, skipped = 0;
    while (!done.load() || queued_samples(*ring) > 0) {
        if (done.load()) ring->priming = false;  // let the tail drain
        uint32_t before = ring->read_count.load(std::memory_order_relaxed);
        take_samples(*ring, buffer, 512);
        uint32_t got = ring->read_count.load(std::memory_order_relaxed) - before;
        // Taken samples come first in the buffer; held ones follow.
        for (uint32_t i = 0; i < got; i++) {
            int value = buffer[i];
            int expected = next & 0x7FFF;
            if (value != expected) skipped += (value - expected + 0x8000) % 0x8000;
            next = value + 1;
            taken++;
        }
    }
    producer.join();
    // Every sample pushed was either taken in order or dropped at a full ring.
    EXPECT_EQ(taken + dropped.load(), kSamples);
    EXPECT_EQ(skipped, dropped.load());
    EXPECT_EQ(ring->overruns.load(), static_cast<uint32_t>(dropped.load()));
}
