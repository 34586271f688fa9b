/*
 * Emulates the MMC5's two pulse channels and PCM level. mmc5_audio_write updates the Mmc5Audio
 * state and re-mixes at once. mmc5_audio_step runs once per CPU cycle: it clocks envelopes and
 * lengths every 7457 calls and the pulse timers every second call, and re-mixes only when a
 * channel changed.
 */
#include "cart/boards/mmc5_audio.h"

#include "apu/apu_tables.h"

namespace {

constexpr uint16_t kFramePeriod = 7457;  // CPU cycles per envelope / length clock

void clock_envelope_and_length(Mmc5Pulse& p) {
    // A restart after a $5003/$5007 write comes first: the level jumps to 15 and the divider
    // reloads from volume. Otherwise, each time the divider reaches zero the level steps down, and
    // it wraps back to 15 only when halt is set.
    if (p.env_start) {
        p.env_start = 0;
        p.env_level = 15;
        p.env_divider = p.volume;
    } else if (p.env_divider != 0) {
        p.env_divider--;
    } else {
        p.env_divider = p.volume;
        if (p.env_level != 0)
            p.env_level--;
        else if (p.halt)
            p.env_level = 15;
    }
    if (!p.halt && p.length != 0) p.length--;
}

int level_of(const Mmc5Pulse& p) {
    if (p.length == 0 || !kDutySequences[p.duty & 3][p.seq_step & 7]) return 0;
    return p.constant ? p.volume : p.env_level;
}

// The mix is linear: both pulses at level 15 give 30 * 0.0086 = 0.258, and PCM 255 adds 0.2805.
float output_of(const Mmc5Audio& a) {
    return static_cast<float>(level_of(a.pulse[0]) + level_of(a.pulse[1])) * 0.0086f +
           static_cast<float>(a.pcm) * 0.0011f;
}

}  // namespace

void mmc5_audio_reset(Mmc5Audio& a) { a = Mmc5Audio{}; }

void mmc5_audio_write(Mmc5Audio& a, uint16_t address, uint8_t value) {
    if (address <= 0x5007) {
        Mmc5Pulse& p = a.pulse[(address >> 2) & 1];
        switch (address & 3) {
            case 0:
                p.duty = value >> 6;
                p.halt = (value >> 5) & 1;
                p.constant = (value >> 4) & 1;
                p.volume = value & 0x0F;
                break;
            case 2: p.period = static_cast<uint16_t>((p.period & 0x700) | value); break;
            case 3:
                p.period = static_cast<uint16_t>((p.period & 0x0FF) | ((value & 7) << 8));
                p.seq_step = 0;
                p.env_start = 1;
                // The length counter loads only while the channel is enabled through $5015.
                if (p.enabled) p.length = kLengthTable[value >> 3];
                break;
            default: break;  // $5001 / $5005: no sweep unit
        }
    } else if (address == 0x5011) {
        a.pcm = value;
    } else if (address == 0x5015) {
        for (int i = 0; i < 2; i++) {
            a.pulse[i].enabled = (value >> i) & 1;
            if (!a.pulse[i].enabled) a.pulse[i].length = 0;
        }
    }
    a.cached_out = output_of(a);
}

uint8_t mmc5_audio_status(const Mmc5Audio& a) {
    return static_cast<uint8_t>((a.pulse[0].length ? 1 : 0) | (a.pulse[1].length ? 2 : 0));
}

float mmc5_audio_step(Mmc5Audio& a) {
    bool changed = false;
    if (++a.frame_count == kFramePeriod) {
        a.frame_count = 0;
        clock_envelope_and_length(a.pulse[0]);
        clock_envelope_and_length(a.pulse[1]);
        changed = true;
    }
    a.half ^= 1;
    if (a.half) {
        for (Mmc5Pulse& p : a.pulse) {
            if (p.timer == 0) {
                // Reloading from period makes each step last period + 1 timer ticks, and ticks
                // come only every other CPU cycle.
                p.timer = p.period;
                p.seq_step = (p.seq_step - 1) & 7;
                changed = true;
            } else {
                p.timer--;
            }
        }
    }
    if (changed) a.cached_out = output_of(a);
    return a.cached_out;
}
