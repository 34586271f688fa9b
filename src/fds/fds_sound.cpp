/*
 * Emulates the Disk System wavetable channel one CPU cycle at a time. Register writes set the wave
 * table, the two envelopes and the modulator. fds_sound_step then ticks the envelopes, walks the
 * modulator table, and moves the wave position with a 16-bit phase accumulator whose step is
 * wave_freq plus pitch_offset. recompute_pitch turns the modulator counter and gain into that
 * offset, and it runs whenever either of them changes. The output is the current sample times the
 * volume latched at the start of each wave cycle times the master level.
 */
#include "fds/fds_sound.h"

#include <cstring>

namespace {

constexpr float kOutputScale = 0.0000049f;
// Indexed by master_volume from bits 0-1 of $4089; index 0 is the loudest.
constexpr uint8_t kMasterLevels[4] = {36, 24, 17, 14};
// Modulator table entries: 0, +1, +2, +4, reset, -4, -2, -1.
constexpr int kModSteps[8] = {0, 1, 2, 4, 0, -4, -2, -1};
constexpr int kModReset = 4;

// For example, speed 0 with the reset multiplier 0xE8 (232) gives 1 × 232 × 8 = 1856 cycles.
void reload(FdsEnvelope& e, uint8_t multiplier) { e.count = (e.speed + 1u) * multiplier * 8u; }

void envelope_write(FdsSound& s, FdsEnvelope& e, uint8_t v) {
    e.speed = v & 0x3F;
    e.increase = (v >> 6) & 1;
    e.off = v >> 7;
    // A switched-off envelope holds its gain at the written speed, so the gain can be anywhere
    // from 0 to 63.
    if (e.off) e.gain = e.speed;
    reload(e, s.env_multiplier);
}

// The modulator's pitch change for the current counter and gain.
void recompute_pitch(FdsSound& s) {
    // For example, counter 5 and gain 10 give 50, which is 3 with remainder 2 and rounds up to 5.
    // Times wave_freq 256 that is 1280, and 1280 / 64 = 20 with no carry, so the wave steps 20
    // faster.
    int32_t t = s.mod_counter * s.mod.gain;
    int32_t r = t & 0x0F;
    t >>= 4;
    if (r != 0 && !(t & 0x80)) t += s.mod_counter >= 0 ? 2 : -1;
    // Folds the scaled value into -64..191 before it is multiplied by the frequency.
    if (t >= 192) t -= 256;
    if (t < -64) t += 256;
    t *= s.wave_freq;
    r = t & 0x3F;
    t >>= 6;
    if (r >= 32) t += 1;
    s.pitch_offset = t;
}

// Returns true when the gain moved.
bool envelope_step(FdsEnvelope& e, uint8_t multiplier) {
    // A zero multiplier or a switched-off envelope freezes the gain.
    if (e.off || multiplier == 0) return false;
    if (e.count > 1) {
        e.count--;
        return false;
    }
    reload(e, multiplier);
    if (e.increase) {
        // Increasing stops at 32, although a written speed can leave the gain as high as 63.
        if (e.gain < 32) e.gain++;
    } else if (e.gain > 0) {
        e.gain--;
    }
    return true;
}

}  // namespace

void fds_sound_reset(FdsSound& s) {
    std::memset(&s, 0, sizeof s);
    s.env_multiplier = 0xE8;
}

void fds_sound_write(FdsSound& s, uint16_t address, uint8_t v) {
    if (address >= 0x4040 && address <= 0x407F) {
        // Wave RAM accepts writes only while bit 7 of $4089 enables them; samples keep their low 6
        // bits.
        if (s.wave_write) s.wave_ram[address & 0x3F] = v & 0x3F;
        return;
    }
    switch (address) {
        case 0x4080: envelope_write(s, s.volume, v); break;
        case 0x4082: s.wave_freq = static_cast<uint16_t>((s.wave_freq & 0xF00) | v); break;
        case 0x4083:
            s.wave_freq = static_cast<uint16_t>((s.wave_freq & 0x0FF) | ((v & 0x0F) << 8));
            s.env_halt = (v >> 6) & 1;
            s.wave_halt = v >> 7;
            // Halting the envelopes reloads both counters to a full period.
            if (s.env_halt) {
                reload(s.volume, s.env_multiplier);
                reload(s.mod, s.env_multiplier);
            }
            // Halting the wave returns it to the first sample at zero phase.
            if (s.wave_halt) {
                s.wave_pos = 0;
                s.wave_acc = 0;
            }
            break;
        case 0x4084:
            envelope_write(s, s.mod, v);
            recompute_pitch(s);
            break;
        case 0x4085:
            // Bits 0-6 are read as a 7-bit signed value: 0x40-0x7F become -64..-1, so 0x7F gives
            // -1.
            s.mod_counter = static_cast<int8_t>((v & 0x40) ? (v & 0x7F) - 128 : (v & 0x7F));
            recompute_pitch(s);
            break;
        case 0x4086: s.mod_freq = static_cast<uint16_t>((s.mod_freq & 0xF00) | v); break;
        case 0x4087:
            s.mod_freq = static_cast<uint16_t>((s.mod_freq & 0x0FF) | ((v & 0x0F) << 8));
            s.mod_halt = v >> 7;
            // Halting the modulator also clears its phase accumulator.
            if (s.mod_halt) s.mod_acc = 0;
            break;
        case 0x4088:
            // The table is written in pairs, only while the modulator is halted;
            // both indices wrap inside the 64 entries.
            if (!s.mod_halt) break;
            s.mod_table[s.mod_pos & 0x3F] = v & 7;
            s.mod_table[(s.mod_pos + 1) & 0x3F] = v & 7;
            s.mod_pos = (s.mod_pos + 2) & 0x3F;
            break;
        case 0x4089:
            s.master_volume = v & 3;
            s.wave_write = v >> 7;
            break;
        case 0x408A: s.env_multiplier = v; break;
        default: break;
    }
}

uint8_t fds_sound_read(const FdsSound& s, uint16_t address) {
    // While wave RAM is writable, a read returns the addressed entry; otherwise it returns the
    // sample now playing, whatever the address.
    if (address >= 0x4040 && address <= 0x407F) return s.wave_write ? s.wave_ram[address & 0x3F] : s.wave_ram[s.wave_pos & 0x3F];
    if (address == 0x4090) return s.volume.gain;
    return s.mod.gain;  // $4092
}

float fds_sound_step(FdsSound& s) {
    // The envelopes tick only while neither the wave nor the envelopes are halted.
    if (!s.wave_halt && !s.env_halt) {
        envelope_step(s.volume, s.env_multiplier);
        if (envelope_step(s.mod, s.env_multiplier)) recompute_pitch(s);
    }
    if (!s.mod_halt && s.mod_freq != 0) {
        // The modulator moves one table entry each time the 16-bit accumulator carries; with
        // mod_freq 0x800 that happens every 32 cycles.
        uint32_t acc = s.mod_acc + s.mod_freq;
        s.mod_acc = static_cast<uint16_t>(acc);
        if (acc > 0xFFFF) {
            uint8_t entry = s.mod_table[s.mod_pos & 0x3F] & 7;
            if (entry == kModReset)
                s.mod_counter = 0;
            else
                s.mod_counter = static_cast<int8_t>(((s.mod_counter + kModSteps[entry] + 64) & 0x7F) - 64);
            s.mod_pos = (s.mod_pos + 1) & 0x3F;
            recompute_pitch(s);
        }
    }
    if (s.wave_halt) {
        s.wave_pos = 0;
    } else if (!s.wave_write) {
        // This is the modulated frequency: at or below zero the wave stands still, and above
        // 0xFFFF it is clamped.
        int32_t f = s.wave_freq + s.pitch_offset;
        if (f > 0) {
            if (f > 0xFFFF) f = 0xFFFF;
            uint32_t acc = s.wave_acc + static_cast<uint32_t>(f);
            s.wave_acc = static_cast<uint16_t>(acc);
            if (acc > 0xFFFF) {
                s.wave_pos = (s.wave_pos + 1) & 0x3F;
                // The volume reaches the output only when the wave wraps to sample 0, so volume
                // changes land at cycle boundaries.
                if (s.wave_pos == 0) s.latched_volume = s.volume.gain;
            }
        }
    }
    // The output level is capped at 32, even if the gain is higher.
    uint8_t level = s.latched_volume < 32 ? s.latched_volume : 32;
    return static_cast<float>(s.wave_ram[s.wave_pos & 0x3F] * level * kMasterLevels[s.master_volume & 3]) *
           kOutputScale;
}
