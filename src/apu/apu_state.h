// Sound unit part of the machine record: the five channels, the frame
// counter, the delayed register writes and the mixer's filter state.
#pragma once
#include <cstdint>

// Pulse 1, pulse 2, triangle and noise share this layout.
struct PulseChannel {
    uint8_t enabled, duty, halt, constant_volume, volume;
    uint8_t envelope_start, envelope_divider, envelope_level;
    uint8_t length;
    uint8_t sweep_enabled, sweep_period, sweep_negate, sweep_shift, sweep_reload, sweep_divider;
    uint8_t step;            // pulse 0-7 (counts down), triangle 0-31
    uint32_t period;         // timer reload (noise: period in CPU cycles)
    uint32_t counter;        // timer counter
    uint8_t negate_extra;    // 1 for pulse 1 (ones' complement negate)
    uint8_t linear_reload_value, linear_reload, linear_counter;  // triangle
    uint8_t mode;                                                // noise
    uint8_t reserved[1];
    uint16_t shift;                                              // noise, 15 bits
};

struct DmcChannel {
    uint8_t irq_enable, loop;
    uint8_t output_level, shift, bits_remaining, sample_buffer, buffer_empty, silence;
    uint8_t dmc_start_delay;  // 0-3 cycles until a $4015 enable reaches the DMC (0: none)
    uint8_t stop_delay;       // cycles until a $4015 write's disable takes effect (0: none)
    uint8_t end_delay;        // cycles until the fetch of a sample's last byte reaches the fetch requests (0: none)
    uint8_t reserved[1];
    uint32_t period, counter;
    uint16_t sample_address, sample_length, current_address, bytes_remaining;
};

// Mixer state that belongs to the emulated machine (it shapes the sample
// stream, so snapshots carry it).
struct MixerState {
    float pulse_part;        // cached pulse_mix_table[pulse sum]
    float tnd_part;          // cached tnd_mix_table[triangle/noise/DMC sum]
    float mix_sum;           // pulse_part + tnd_part
    float accumulator;       // sum of the cycle values since the last sample
    uint32_t count;          // cycles in the accumulator
    uint32_t resample_phase; // += output_rate per cycle; a sample per CPU clock
    float x_prev, y_prev;    // high-pass
    float z_prev;            // low-pass
};

enum ApuChannelIndex : uint8_t { CH_PULSE1 = 0, CH_PULSE2 = 1, CH_TRIANGLE = 2, CH_NOISE = 3 };

struct ApuState {
    PulseChannel channel[4];  // CH_PULSE1, CH_PULSE2, CH_TRIANGLE, CH_NOISE
    DmcChannel dmc;
    int32_t frame_cycle;
    uint8_t five_step, irq_inhibit, irq_repeat, last_4017;
    uint8_t pending_length[4];     // 0 = none
    uint8_t pending_halt[4];       // 255 = none
    uint8_t pending_countdown[4];  // 1 = the delayed write lands at the next step
    uint8_t length_clocked;        // a sequencer half-frame clock ran in this step
    uint8_t apu_parity;            // flips every CPU cycle; 0 = the next cycle is a read (get) cycle
    uint8_t mix_dirty;             // channel levels may have changed since the last mix
    uint8_t frame_clear_pending;   // a $4015 read asked for the frame flag to clear at the next get cycle
    uint8_t frame_flag_masked;     // with the inhibit bit set: the flag seen in $4015 without the IRQ
    uint8_t frame_write_delay;     // steps until a $4017 write reaches the sequencer (0: none)
    uint8_t frame_write_value;     // that write's value
    uint8_t reserved0[1];
    // Skip-ahead: cycles that need nothing but the frame count, the parity
    // flip and the cached mix, and how many such cycles the timers still owe.
    uint32_t quiet_left;
    uint32_t lag;
    MixerState mix;
};
