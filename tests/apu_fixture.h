// Drives the sound unit directly, one CPU cycle at a time, without the CPU:
// register writes land between cycles as a CPU write would (after the
// cycle's step), and requested DMC fetches are served at once.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "apu/apu.h"
#include "apu/mixer.h"
#include "core/audio_ring.h"
#include "test_machine.h"

struct ApuFixture {
    TestMachine t;
    Console& c = t.c;
    ApuState& a = c.m.apu;
    std::unique_ptr<AudioRing> ring = std::make_unique<AudioRing>();
    Mixer mixer;
    std::vector<int16_t> samples;
    uint64_t steps = 0;
    uint64_t quiet_steps = 0;             // steps that ran on the quiet path
    bool serve_dmc = true;                // answer fetch requests at once
    uint8_t (*dmc_byte)(uint16_t) = nullptr;  // byte for an address (default: low address byte)
    std::vector<uint64_t> fetch_steps;    // step numbers of served fetches

    explicit ApuFixture(int region = REGION_NTSC, bool exact = false) {
        console_set_region(c, region);
        c.exact_apu_only = exact;
        t.power();
    }

    void attach_mixer() {
        mixer.ring = ring.get();
        c.mixer = &mixer;
    }

    void drain() {
        uint32_t w = ring->write_count.load();
        uint32_t r = ring->read_count.load();
        for (; r != w; r++) samples.push_back(ring->samples[r % kAudioRingSize]);
        ring->read_count.store(r);
    }

    void step(uint64_t n = 1) {
        for (uint64_t i = 0; i < n; i++) {
            if (a.quiet_left && !c.exact_apu_only) quiet_steps++;
            apu_step(c);
            steps++;
            if (serve_dmc && c.m.dmc_dma_pending) {
                uint16_t addr = a.dmc.current_address;
                uint8_t b = dmc_byte ? dmc_byte(addr) : static_cast<uint8_t>(addr);
                fetch_steps.push_back(steps);
                dmc_deliver(c, b);
                c.m.dma_halt = 0;
                c.m.dmc_dma_dummy = 0;
            }
            if ((steps & 1023) == 0) drain();
        }
        drain();
    }

    void write(uint16_t address, uint8_t value) { apu_write(c, address, value); }
    uint8_t read_status() { return apu_read_status(c); }

    // Positions the unit so that the next step has the given parity after
    // its flip (1: the next step clocks the pulse timers).
    void align_parity(uint8_t parity_before_write) {
        if (a.apu_parity != parity_before_write) step();
    }
};
