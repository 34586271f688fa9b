// Sound unit part of the machine record.
#pragma once
#include <cstdint>

struct PulseChannel {
    uint8_t enabled, duty, halt, constant_volume, volume;
    uint8_t envelope_start, envelope_divider, envelope_level;
    uint8_t length;
    uint8_t sweep_enabled, sweep_period, sweep_negate, sweep_shift, sweep_reload, sweep_divider;
    uint8_t step;
    uint32_t period;
    uint32_t counter;
    uint8_t negate_extra;
    uint8_t linear_reload_value, linear_reload, linear_counter;  // triangle
    uint8_t mode;                                                // noise
    uint8_t reserved[3];
    uint16_t shift;                                              // noise
};

struct DmcChannel {
    uint8_t irq_enable, loop;
    uint8_t output_level, shift, bits_remaining, sample_buffer, buffer_empty, silence;
    uint8_t dmc_start_delay;
    uint8_t reserved[3];
    uint32_t period, counter;
    uint16_t sample_address, sample_length, current_address, bytes_remaining;
};

struct ApuState {
    PulseChannel pulse[2];
    PulseChannel triangle;
    PulseChannel noise;
    DmcChannel dmc;
    int32_t frame_cycle;
    uint8_t five_step, irq_inhibit, irq_repeat, last_4017;
    uint8_t pending_length[4];
    uint8_t pending_halt[4];
    uint8_t pending_countdown[4];
    uint8_t length_clocked;
    uint8_t apu_parity;      // flips every CPU cycle; 0 = the next cycle is a read (get) cycle
    uint8_t mix_dirty;
    uint8_t reserved0;
    uint64_t synced_cycle;   // cycle up to which skipped timers are brought up to date
    uint8_t reserved[64];
};
