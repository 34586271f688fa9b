// The 2A03 / 2A07 sound unit: two pulses, triangle, noise and DMC, the frame
// counter with its IRQ, the one-step delay of length and halt writes, and the
// DMC's sample fetch requests to the bus's DMA engine.
//
// Most cycles change nothing but the timers: after each full step the unit
// works out how many of the following cycles cannot reach any event (frame
// counter step, DMC output or fetch, a delayed write) and runs those on a
// quiet path that only counts the frame cycle, flips the parity and mixes the
// cached level. The skipped timers are brought up to date arithmetically
// before the next full step or register write, and on the quiet cycles where
// a pulse, triangle or noise timer that is heard expires (then only the
// channel's step or shift register moves, and the level is read again), so
// the results equal per-cycle stepping.
#include "apu/apu.h"

#include "apu/apu_clock.h"

#include "apu/apu_tables.h"
#include "apu/mixer.h"
#include "core/console.h"

namespace {

inline const uint16_t* noise_periods(const Console& c) {
    return c.timing->pal_tables ? kNoisePeriodsPal : kNoisePeriodsNtsc;
}
inline const uint16_t* dmc_rates(const Console& c) {
    return c.timing->pal_tables ? kDmcRatesPal : kDmcRatesNtsc;
}

inline int32_t sweep_target(const PulseChannel& p) {
    int32_t period = static_cast<int32_t>(p.period);
    int32_t delta = period >> p.sweep_shift;
    return p.sweep_negate ? period - delta - p.negate_extra : period + delta;
}

inline uint8_t envelope_volume(const PulseChannel& p) {
    return (p.constant_volume ? p.volume : p.envelope_level) & 15;
}

// Pulse output is 0 whatever its sequencer step: the step may run unseen.
inline bool pulse_silent(const PulseChannel& p) {
    return !p.length || p.period < 8 || sweep_target(p) > 0x7FF || !envelope_volume(p);
}
inline bool noise_silent(const PulseChannel& n) { return !n.length || !envelope_volume(n); }
inline bool triangle_moving(const PulseChannel& t) { return t.length && t.linear_counter; }
// DMC output unit with no sample bits: its expiries only shift zeros along.
inline bool dmc_idle(const DmcChannel& d) { return d.silence && d.buffer_empty; }

void clock_envelope(PulseChannel& p) {
    if (p.envelope_start) {
        p.envelope_start = 0;
        p.envelope_level = 15;
        p.envelope_divider = p.volume;
    } else if (p.envelope_divider) {
        p.envelope_divider--;
    } else {
        p.envelope_divider = p.volume;
        if (p.envelope_level)
            p.envelope_level--;
        else if (p.halt)
            p.envelope_level = 15;
    }
}

void clock_length(PulseChannel& p) {
    if (p.length && !p.halt) p.length--;
}

void clock_sweep(PulseChannel& p) {
    int32_t target = sweep_target(p);
    if (!p.sweep_divider && p.sweep_enabled && p.sweep_shift && p.period >= 8 && target >= 0 && target <= 0x7FF)
        p.period = static_cast<uint32_t>(target);
    if (p.sweep_divider && !p.sweep_reload) {
        p.sweep_divider--;
    } else {
        p.sweep_divider = p.sweep_period;
        p.sweep_reload = 0;
    }
}

void quarter_frame(ApuState& a) {
    clock_envelope(a.channel[CH_PULSE1]);
    clock_envelope(a.channel[CH_PULSE2]);
    clock_envelope(a.channel[CH_NOISE]);
    PulseChannel& t = a.channel[CH_TRIANGLE];
    if (t.linear_reload)
        t.linear_counter = t.linear_reload_value;
    else if (t.linear_counter)
        t.linear_counter--;
    if (!t.halt) t.linear_reload = 0;
    a.mix_dirty = 1;
}

void half_frame(ApuState& a) {
    clock_length(a.channel[CH_PULSE1]);
    clock_sweep(a.channel[CH_PULSE1]);
    clock_length(a.channel[CH_PULSE2]);
    clock_sweep(a.channel[CH_PULSE2]);
    clock_length(a.channel[CH_TRIANGLE]);
    clock_length(a.channel[CH_NOISE]);
    a.mix_dirty = 1;
}

void restart_sample(DmcChannel& d) {
    d.current_address = d.sample_address;
    d.bytes_remaining = d.sample_length;
}

inline void set_irq(Machine& m, uint8_t bit) { m.irq_lines |= bit; }
inline void clear_irq(Machine& m, uint8_t bit) { m.irq_lines &= static_cast<uint8_t>(~bit); }

// A down-counter that reloads with `reload` when it is clocked at 0, clocked
// n times: the counter afterwards and the number of reloads.
inline uint32_t advance_counter(uint32_t& counter, uint32_t reload, uint32_t n) {
    if (n <= counter) {
        counter -= n;
        return 0;
    }
    uint64_t rest = static_cast<uint64_t>(n) - counter - 1;
    uint64_t cycle = static_cast<uint64_t>(reload) + 1;
    if (rest < cycle) {  // one reload, the usual case at a level turn
        counter = static_cast<uint32_t>(reload - rest);
        return 1;
    }
    counter = static_cast<uint32_t>(reload - rest % cycle);
    return static_cast<uint32_t>(1 + rest / cycle);
}

inline uint16_t noise_shift_once(uint16_t s, uint8_t mode) {
    uint16_t feedback = static_cast<uint16_t>((s ^ (s >> (mode ? 6 : 1))) & 1);
    return static_cast<uint16_t>((s >> 1) | (feedback << 14));
}

// n shifts, up to 14 at a time (8 with the bit-6 tap): while the k new top
// bits are made, the bits they are fed back from are still the starting
// ones, so each is bit i XOR bit i+tap of the register before the chunk.
inline uint16_t noise_shift_many(uint16_t s, uint8_t mode, uint32_t n) {
    const unsigned tap = mode ? 6 : 1, chunk = mode ? 8 : 14;
    while (n && s > 0x7FFF) {  // a 16th bit (only from outside) shifts out first
        s = noise_shift_once(s, mode);
        n--;
    }
    for (; n >= chunk; n -= chunk) {
        unsigned fed = (s ^ (s >> tap)) & ((1u << chunk) - 1);
        s = static_cast<uint16_t>((s >> chunk) | (fed << (15 - chunk)));
    }
    for (; n; n--) s = noise_shift_once(s, mode);
    return s;
}

// One expiry of the DMC's timer: the output unit's next bit, and at the end
// of a byte the next one from the sample buffer.
void dmc_output_clock(DmcChannel& d) {
    if (!d.silence) {
        if (d.shift & 1) {
            if (d.output_level <= 125) d.output_level += 2;
        } else if (d.output_level >= 2) {
            d.output_level -= 2;
        }
    }
    d.shift >>= 1;
    if (--d.bits_remaining == 0) {
        d.bits_remaining = 8;
        d.silence = d.buffer_empty;
        if (!d.buffer_empty) {
            d.shift = d.sample_buffer;
            d.buffer_empty = 1;
        }
    }
}

// Settles the `lag` cycles run on the quiet path. Within them the channels
// that are heard expired at most on the last cycle (a level turn), so apart
// from that only counters, the steps of silent pulses, the shift register of
// a silent noise channel and the bit count of an idle DMC have to move.
void settle(ApuState& a) {
    uint32_t n = a.lag;
    a.lag = 0;
    // The parity at the start of the stretch decides which cycles clocked
    // the pulse timers (those on which the parity turned to 1).
    uint32_t p0 = a.apu_parity ^ (n & 1);
    uint32_t pulse_clocks = p0 ? n / 2 : (n + 1) / 2;
    for (int i = CH_PULSE1; i <= CH_PULSE2; i++) {
        PulseChannel& p = a.channel[i];
        uint32_t e = advance_counter(p.counter, p.period, pulse_clocks);
        p.step = static_cast<uint8_t>((p.step - e) & 7);
    }
    PulseChannel& t = a.channel[CH_TRIANGLE];
    uint32_t te = advance_counter(t.counter, t.period, n);
    if (triangle_moving(t)) t.step = static_cast<uint8_t>((t.step + te) & 31);
    PulseChannel& z = a.channel[CH_NOISE];
    uint32_t ne = advance_counter(z.counter, z.period - 1, n);
    z.shift = noise_shift_many(z.shift, z.mode, ne);
    DmcChannel& d = a.dmc;
    uint32_t de = advance_counter(d.counter, d.period - 1, n);
    if (de && dmc_idle(d)) {
        // Idle DMC: silence stays set, the level stays, the shift register
        // empties and the bit count runs round 8..1.
        d.shift = de >= 8 ? 0 : static_cast<uint8_t>(d.shift >> de);
        d.bits_remaining = static_cast<uint8_t>(((d.bits_remaining + 7u - de % 8u) % 8u) + 1u);
    } else {
        // A DMC being heard expires at most once, inside a byte.
        for (; de; de--) dmc_output_clock(d);
    }
}

// Quiet cycles after this one before a timer that is heard expires: the
// cached level holds for them. The counters must be up to date.
uint32_t steady_span(const ApuState& a) {
    uint64_t span = UINT32_MAX;
    auto limit = [&](uint64_t v) {
        if (v < span) span = v;
    };
    // Pulse timers are clocked on the cycles where the parity turns to 1:
    // the (counter + 1)-th such cycle is the expiry.
    for (int i = CH_PULSE1; i <= CH_PULSE2; i++) {
        const PulseChannel& p = a.channel[i];
        if (!pulse_silent(p)) limit(2ull * p.counter + a.apu_parity);
    }
    if (triangle_moving(a.channel[CH_TRIANGLE])) limit(a.channel[CH_TRIANGLE].counter);
    if (!noise_silent(a.channel[CH_NOISE])) limit(a.channel[CH_NOISE].counter);
    if (!dmc_idle(a.dmc)) limit(a.dmc.counter);
    return static_cast<uint32_t>(span);
}

// Cycles after this step that need no full step.
uint32_t quiet_span(const Console& c) {
    const ApuState& a = c.m.apu;
    const DmcChannel& d = a.dmc;
    // A fetch wanted and not yet asked for is asked on a later step; one
    // asked for needs nothing of the unit until the DMA delivers its byte.
    if (a.irq_repeat || a.frame_clear_pending || a.frame_flag_masked || a.frame_write_delay ||
        d.dmc_start_delay || d.stop_delay || d.end_delay ||
        (d.buffer_empty && d.bytes_remaining && !c.m.dmc_dma_pending))
        return 0;
    // Next frame-counter event: cycle fc + k is an event for the smallest k.
    const int32_t* s = c.timing->frame_steps;
    int32_t fc = a.frame_cycle;
    int64_t next = INT64_MAX;
    auto consider = [&](int64_t v) {
        if (v > fc && v < next) next = v;
    };
    consider(s[0]);
    consider(s[1]);
    consider(s[2]);
    if (!a.five_step) {
        consider(s[3]);
        consider(s[4] > fc ? s[4] : static_cast<int64_t>(fc) + 1);
    } else {
        consider(s[5] > fc ? s[5] : static_cast<int64_t>(fc) + 1);
    }
    uint64_t span = static_cast<uint64_t>(next - fc - 1);
    // The DMC's expiries inside a byte only move its level (level turns);
    // the end of a byte, its bits_remaining-th expiry from here, reloads the
    // shift register and may ask for a fetch.
    if (!dmc_idle(d)) {
        const uint64_t byte_end = d.counter + static_cast<uint64_t>(d.bits_remaining - 1) * d.period;
        if (byte_end < span) span = byte_end;
    }
    return static_cast<uint32_t>(span);
}

// The frame flag at the end of the 4-step sequence. With the inhibit bit set
// it still shows in $4015 on the first two of its three cycles, without the
// IRQ; the third cycle finds it cleared.
inline void raise_frame_flag(Machine& m, ApuState& a) {
    if (a.irq_inhibit)
        a.frame_flag_masked = 1;
    else
        set_irq(m, IRQ_FRAME);
}

// A $4017 write reaching the sequencer: it starts over in the written mode,
// and the 5-step mode clocks the envelopes, linear and length counters and
// sweeps at once.
void frame_counter_restart(ApuState& a, uint8_t v) {
    a.five_step = v >> 7;
    a.frame_cycle = 0;
    a.irq_repeat = 0;
    if (a.five_step) {
        quarter_frame(a);
        half_frame(a);
        a.length_clocked = 1;
    }
}

void frame_counter_step(Console& c, ApuState& a) {
    Machine& m = c.m;
    // Until a $4017 write lands, the old sequence runs on.
    if (a.frame_write_delay && --a.frame_write_delay == 0) {
        frame_counter_restart(a, a.frame_write_value);
        return;
    }
    const int32_t* s = c.timing->frame_steps;
    int32_t fc = ++a.frame_cycle;
    if (fc == s[0]) {
        quarter_frame(a);
    } else if (fc == s[1]) {
        quarter_frame(a);
        half_frame(a);
        a.length_clocked = 1;
    } else if (fc == s[2]) {
        quarter_frame(a);
    } else if (!a.five_step) {
        if (fc == s[3]) {
            raise_frame_flag(m, a);
        } else if (fc >= s[4]) {
            a.irq_repeat = 1;
            a.frame_cycle = 0;
            raise_frame_flag(m, a);
            quarter_frame(a);
            half_frame(a);
            a.length_clocked = 1;
        }
    } else if (fc >= s[5]) {
        a.frame_cycle = 0;
        quarter_frame(a);
        half_frame(a);
        a.length_clocked = 1;
    }
}

void delayed_writes(ApuState& a) {
    for (int i = 0; i < 4; i++) {
        if (!a.pending_countdown[i]) continue;
        a.pending_countdown[i] = 0;
        PulseChannel& ch = a.channel[i];
        if (a.pending_halt[i] != 255) {
            ch.halt = a.pending_halt[i];
            a.pending_halt[i] = 255;
        }
        if (a.pending_length[i]) {
            // A load that meets a length clock of a non-zero counter is lost.
            if (ch.enabled && !(a.length_clocked && ch.length)) ch.length = a.pending_length[i];
            a.pending_length[i] = 0;
        }
    }
    a.mix_dirty = 1;
}

// A sample's end reaching a fetch request: one whose halt is still to come
// is dropped; one whose halt cycle is this cycle ends after it; one further
// along runs to its end.
void cut_fetch(Machine& m) {
    if (m.dmc_dma_pending && (m.dma_halt || m.dmc_dma_dummy)) {
        if (m.dma_halt && !m.oam_dma_pending) m.dma_halt = 0;
        m.dmc_dma_pending = 0;
        m.dmc_dma_dummy = 0;
    }
}

void full_step(Console& c) {
    Machine& m = c.m;
    ApuState& a = m.apu;
    if (a.lag) settle(a);

    // The clear a $4015 read asked for lands on the next get cycle.
    if (a.frame_clear_pending && a.apu_parity == 0) {
        a.frame_clear_pending = 0;
        a.frame_flag_masked = 0;
        clear_irq(m, IRQ_FRAME);
    }
    if (a.irq_repeat) {
        a.irq_repeat = 0;
        a.frame_flag_masked = 0;
        if (!a.irq_inhibit) set_irq(m, IRQ_FRAME);
    }
    frame_counter_step(c, a);
    if (a.pending_countdown[0] | a.pending_countdown[1] | a.pending_countdown[2] | a.pending_countdown[3])
        delayed_writes(a);
    a.length_clocked = 0;

    a.apu_parity ^= 1;
    if (a.apu_parity) {
        for (int i = CH_PULSE1; i <= CH_PULSE2; i++) {
            PulseChannel& p = a.channel[i];
            if (p.counter) {
                p.counter--;
            } else {
                p.counter = p.period;
                p.step = static_cast<uint8_t>((p.step - 1) & 7);
                a.mix_dirty = 1;
            }
        }
    }

    PulseChannel& t = a.channel[CH_TRIANGLE];
    if (t.counter) {
        t.counter--;
    } else {
        t.counter = t.period;
        if (t.length && t.linear_counter) {
            t.step = static_cast<uint8_t>((t.step + 1) & 31);
            a.mix_dirty = 1;
        }
    }

    PulseChannel& z = a.channel[CH_NOISE];
    if (z.counter) {
        z.counter--;
    } else {
        z.counter = z.period - 1;
        z.shift = noise_shift_once(z.shift, z.mode);
        a.mix_dirty = 1;
    }

    DmcChannel& d = a.dmc;
    if (d.counter) {
        d.counter--;
    } else {
        d.counter = d.period - 1;
        dmc_output_clock(d);
        a.mix_dirty = 1;
    }

    // A disable written to $4015 lands now: the sample ends. A fetch not yet
    // begun is dropped; one whose halt cycle is this cycle ends after it;
    // one further along runs to its end.
    if (d.stop_delay && --d.stop_delay == 0) {
        d.bytes_remaining = 0;
        d.dmc_start_delay = 0;
        d.end_delay = 0;
        cut_fetch(m);
    }
    // The end of a sample by the fetch of its last byte reaches the fetch
    // requests as late as a disable does: a request made meanwhile (the
    // output unit emptied the buffer at once) halts the CPU for one cycle
    // and ends there, or vanishes if its halt met a write cycle.
    if (d.end_delay && --d.end_delay == 0) cut_fetch(m);

    // An enable written to $4015 lands now: a sample that had ended starts
    // again, and its first fetch (or one the output unit asked for while
    // the enable was on its way) is requested at once.
    bool fetch_turn;
    if (d.dmc_start_delay) {
        fetch_turn = --d.dmc_start_delay == 0;
        if (fetch_turn && !d.bytes_remaining) {
            restart_sample(d);
            d.end_delay = 0;
        }
    } else {
        fetch_turn = a.apu_parity;
    }
    if (fetch_turn && !m.dmc_dma_pending && d.buffer_empty && (d.bytes_remaining || d.end_delay))
        m.dmc_dma_pending = m.dmc_dma_dummy = m.dma_halt = 1;

    mix_cycle(c);
    a.quiet_left = c.exact_apu_only ? 0 : quiet_span(c);
    if (a.quiet_left) c.apu_steady_left = steady_span(a);
}

// Before anything changes the unit from outside: timers up to date, quiet
// stretch ended, mix re-read.
inline void touch(ApuState& a) {
    if (a.lag) settle(a);
    a.quiet_left = 0;
    a.mix_dirty = 1;
}

void load_length(ApuState& a, int ch, uint8_t v) {
    if (a.channel[ch].enabled) {
        a.pending_length[ch] = kLengthTable[v >> 3];
        a.pending_countdown[ch] = 1;
    }
}

void set_pending_halt(ApuState& a, int ch, uint8_t halt) {
    a.pending_halt[ch] = halt;
    a.pending_countdown[ch] = 1;
}

}  // namespace

void apu_full_step(Console& c) { full_step(c); }

void apu_level_turn(Console& c) {
    ApuState& a = c.m.apu;
    settle(a);
    a.mix_dirty = 1;
    c.apu_steady_left = steady_span(a);
}

// Adds n cycles of one level to the sample sum, one by one as mix_cycle
// does (the float sum must come out the same).
static float add_cycles(float sum, float value, uint32_t n) {
    uint32_t i = 0;
    for (; i + 4 <= n; i += 4) {
        sum += value;
        sum += value;
        sum += value;
        sum += value;
    }
    for (; i < n; i++) sum += value;
    return sum;
}

// The mix of n quiet cycles at the cached level without a board sound hook,
// with the samples they complete. Those are finished late, but still within
// the frame and in order; the drive and tape sounds added to them follow
// state that only changes between frames (the disk drive's board has a
// sound hook, so its cycles are never owed).
static void mix_owed(Console& c, uint32_t n) {
    Mixer* mx = c.mixer;
    if (!mx || !n) return;
    ApuState& a = c.m.apu;
    if (a.mix_dirty) mixer_refresh_levels(a);
    const float value = a.mix.mix_sum;
    const uint32_t hz = c.timing->cpu_hz, rate = mx->output_rate;
    while (n) {
        uint32_t phase = a.mix.resample_phase;
        // Cycles up to and including the one that completes a sample.
        uint32_t to_sample = phase >= hz ? 1 : (hz - phase + rate - 1) / rate;
        uint32_t k = n < to_sample ? n : to_sample;
        a.mix.accumulator = add_cycles(a.mix.accumulator, value, k);
        a.mix.count += k;
        a.mix.resample_phase = phase + k * rate;
        n -= k;
        if (a.mix.resample_phase >= hz) mixer_emit_sample(c);
    }
}

// n quiet cycles counted on the record (the timers owe them).
static void count_quiet(ApuState& a, uint32_t n) {
    a.quiet_left -= n;
    a.lag += n;
    a.frame_cycle += static_cast<int32_t>(n);
    a.apu_parity ^= static_cast<uint8_t>(n & 1);
}

void apu_run_owed(Console& c) {
    uint32_t n = c.apu_batch - c.apu_batch_left - c.apu_batch_held;
    c.apu_batch = c.apu_batch_left = c.apu_batch_held = 0;
    ApuState& a = c.m.apu;
    // Runs of steady cycles, each up to a cycle where a timer that is heard
    // expires, as the quiet path in apu_clock runs them.
    while (n > c.apu_steady_left) {
        const uint32_t steady = c.apu_steady_left;
        mix_owed(c, steady);
        count_quiet(a, steady + 1);
        apu_level_turn(c);
        mix_owed(c, 1);
        n -= steady + 1;
    }
    c.apu_steady_left -= n;
    mix_owed(c, n);
    count_quiet(a, n);
}

uint32_t apu_next_batch(const Console& c) {
    // An output to the controller port on its way is clocked each cycle.
    if (c.links.expansion_audio || c.exact_apu_only || c.m.ports.cpu_out_pending) return 0;
    return c.m.apu.quiet_left;
}

void apu_tick_stepped(Console& c) {
    if (c.apu_batch) apu_run_owed(c);
    apu_clock(c);
    if (c.apu_batching) {
        const uint32_t n = apu_next_batch(c);
        c.apu_batch = n;
        (c.cycle_extras ? c.apu_batch_held : c.apu_batch_left) = n;
    }
}

void apu_step(Console& c) { apu_clock(c); }

void apu_catch_up(Console& c) {
    apu_sync(c);
    if (c.m.apu.lag) settle(c.m.apu);
}

void apu_write(Console& c, uint16_t address, uint8_t v) {
    apu_sync(c);
    Machine& m = c.m;
    ApuState& a = m.apu;
    touch(a);
    if (address < 0x4008) {
        int ch = (address >> 2) & 1;
        PulseChannel& p = a.channel[ch];
        switch (address & 3) {
            case 0:
                p.duty = static_cast<uint8_t>(v >> 6);
                set_pending_halt(a, ch, (v >> 5) & 1);
                p.constant_volume = (v >> 4) & 1;
                p.volume = v & 15;
                break;
            case 1:
                p.sweep_enabled = v >> 7;
                p.sweep_period = (v >> 4) & 7;
                p.sweep_negate = (v >> 3) & 1;
                p.sweep_shift = v & 7;
                p.sweep_reload = 1;
                break;
            case 2:
                p.period = (p.period & 0x700) | v;
                break;
            case 3:
                p.step = 0;
                p.envelope_start = 1;
                p.period = (p.period & 0xFF) | ((v & 7u) << 8);
                load_length(a, ch, v);
                break;
        }
        return;
    }
    PulseChannel& t = a.channel[CH_TRIANGLE];
    PulseChannel& z = a.channel[CH_NOISE];
    DmcChannel& d = a.dmc;
    switch (address) {
        case 0x4008:
            set_pending_halt(a, CH_TRIANGLE, v >> 7);
            t.linear_reload_value = v & 0x7F;
            break;
        case 0x400A:
            t.period = (t.period & 0x700) | v;
            break;
        case 0x400B:
            t.linear_reload = 1;
            t.period = (t.period & 0xFF) | ((v & 7u) << 8);
            load_length(a, CH_TRIANGLE, v);
            break;
        case 0x400C:
            set_pending_halt(a, CH_NOISE, (v >> 5) & 1);
            z.constant_volume = (v >> 4) & 1;
            z.volume = v & 15;
            break;
        case 0x400E:
            z.mode = v >> 7;
            z.period = noise_periods(c)[v & 15];
            break;
        case 0x400F:
            z.envelope_start = 1;
            load_length(a, CH_NOISE, v);
            break;
        case 0x4010:
            d.irq_enable = v >> 7;
            if (!d.irq_enable) clear_irq(m, IRQ_DMC);
            d.loop = (v >> 6) & 1;
            d.period = dmc_rates(c)[v & 15];
            break;
        case 0x4011:
            d.output_level = v & 0x7F;
            break;
        case 0x4012:
            d.sample_address = static_cast<uint16_t>(0xC000 + v * 64);
            break;
        case 0x4013:
            d.sample_length = static_cast<uint16_t>(v * 16 + 1);
            break;
        case 0x4015:
            for (int i = 0; i < 4; i++) {
                a.channel[i].enabled = (v >> i) & 1;
                if (!a.channel[i].enabled) a.channel[i].length = 0;
            }
            clear_irq(m, IRQ_DMC);
            if (v & 0x10) {
                // The enable reaches the DMC 3 or 4 cycles after the write,
                // on the APU cycle's boundary; a fetch wanted before then waits.
                d.stop_delay = 0;
                if (!d.bytes_remaining && !d.dmc_start_delay) d.dmc_start_delay = a.apu_parity ? 3 : 2;
            } else if (d.bytes_remaining || d.dmc_start_delay) {
                // The disable reaches the DMC about two cycles later, on
                // the APU cycle's boundary.
                d.stop_delay = a.apu_parity ? 3 : 2;
            }
            break;
        case 0x4017:
            // The inhibit bit acts at once; the sequencer takes the write 3
            // or 4 cycles later, by the APU half-cycle the write lands in.
            a.last_4017 = v;
            a.irq_inhibit = (v >> 6) & 1;
            if (a.irq_inhibit) {
                clear_irq(m, IRQ_FRAME);
                a.frame_flag_masked = 0;
            }
            a.frame_write_value = v;
            a.frame_write_delay = a.apu_parity ? 3 : 2;
            break;
        default:  // $4009, $400D
            break;
    }
}

uint8_t apu_peek_status(Console& c) {
    const ApuState& a = c.m.apu;
    // Bit 5 is not driven: it keeps the CPU's internal data bus.
    uint8_t v = static_cast<uint8_t>(c.m.cpu_bus & 0x20);
    for (int i = 0; i < 4; i++)
        if (a.channel[i].length) v |= static_cast<uint8_t>(1 << i);
    if (a.dmc.bytes_remaining) v |= 0x10;
    if ((c.m.irq_lines & IRQ_FRAME) || a.frame_flag_masked) v |= 0x40;
    if (c.m.irq_lines & IRQ_DMC) v |= 0x80;
    return v;
}

uint8_t apu_read_status(Console& c) {
    apu_sync(c);
    uint8_t v = apu_peek_status(c);
    ApuState& a = c.m.apu;
    a.frame_clear_pending = 1;
    a.quiet_left = 0;
    return v;
}

void dmc_deliver(Console& c, uint8_t byte) {
    apu_sync(c);
    Machine& m = c.m;
    ApuState& a = m.apu;
    touch(a);
    m.dmc_dma_pending = 0;
    DmcChannel& d = a.dmc;
    if (!d.bytes_remaining) return;
    d.sample_buffer = byte;
    d.buffer_empty = 0;
    // The address counter wraps from $FFFF to $8000.
    d.current_address = static_cast<uint16_t>(((d.current_address + 1) & 0xFFFF) | 0x8000);
    if (--d.bytes_remaining == 0) {
        if (d.loop) {
            restart_sample(d);
        } else {
            if (d.irq_enable) set_irq(m, IRQ_DMC);
            d.end_delay = a.apu_parity ? 3 : 2;
        }
    }
}

void apu_power_on(Console& c) {
    c.apu_batch = c.apu_batch_left = c.apu_batch_held = 0;
    c.apu_steady_left = 0;
    ApuState& a = c.m.apu;
    MixerState mix = a.mix;
    a = ApuState{};
    a.channel[CH_PULSE1].negate_extra = 1;
    for (int i = 0; i < 4; i++) a.pending_halt[i] = 255;
    a.channel[CH_NOISE].shift = 1;
    a.channel[CH_NOISE].period = 4;
    a.frame_cycle = 7;
    DmcChannel& d = a.dmc;
    d.period = dmc_rates(c)[0];
    d.bits_remaining = 8;
    d.buffer_empty = 1;
    d.silence = 1;
    a.mix_dirty = 1;
    a.mix = mix;
    mixer_power_on(a.mix);
}

void apu_reset(Console& c) {
    apu_sync(c);
    ApuState& a = c.m.apu;
    apu_write(c, 0x4015, 0);
    apu_write(c, 0x4017, a.last_4017);
    a.frame_write_delay = 0;
    frame_counter_restart(a, a.last_4017);
    a.length_clocked = 0;
    a.frame_cycle = 7;
    a.frame_clear_pending = a.frame_flag_masked = 0;
    clear_irq(c.m, IRQ_FRAME | IRQ_DMC);
}

void apu_levels(const ApuState& a, int& pulse_sum, int& tnd_sum) {
    int p = 0;
    for (int i = CH_PULSE1; i <= CH_PULSE2; i++) {
        const PulseChannel& ch = a.channel[i];
        if (ch.length && ch.period >= 8 && kDutySequences[ch.duty & 3][ch.step & 7] && sweep_target(ch) <= 0x7FF)
            p += envelope_volume(ch);
    }
    const PulseChannel& t = a.channel[CH_TRIANGLE];
    const PulseChannel& z = a.channel[CH_NOISE];
    int tri = kTriangleSequence[t.step & 31];
    int noise = (z.length && !(z.shift & 1)) ? envelope_volume(z) : 0;
    pulse_sum = p;
    tnd_sum = 3 * tri + 2 * noise + (a.dmc.output_level & 0x7F);
}
