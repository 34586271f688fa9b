// Drive and tape sound synthesis: oscillators, two low-passed copies of
// xorshift noise and smoothed envelopes, all in 32-bit floats and phases.
#include "frontend/drive_sound.h"

#include <cmath>
#include <cstdio>

namespace {

inline void smooth(float& x, float target, float rate) { x += (target - x) * rate; }

}  // namespace

float drive_sound_tri(uint32_t phase) {
    // |p as signed| / 2^30 - 1, with the absolute value taken as p XOR its
    // sign mask: for the most negative phase that gives 2^31 - 1 instead of
    // overflowing.
    int32_t p = static_cast<int32_t>(phase);
    uint32_t magnitude = static_cast<uint32_t>(p ^ (p >> 31));
    return static_cast<float>(magnitude) * (1.0f / 1073741824.0f) - 1.0f;
}

int32_t drive_sound_sample(DriveSoundState& s, const DriveSoundInputs& in, bool disk_on, bool tape_on) {
    // 1. Events.
    bool disk_event = false, tape_event = false;
    if (in.disk_game) {
        if (in.disk_inserted != s.last_inserted) disk_event = true;
        if (in.head_pos < s.last_head && in.motor_on) disk_event = true;
        s.last_inserted = in.disk_inserted;
        s.last_head = in.head_pos;
    }
    if (in.tape_mode != s.last_tape_mode) {
        tape_event = true;
        s.last_tape_mode = in.tape_mode;
    }
    if (disk_event && disk_on) s.disk_click = 1.0f;
    if (tape_event && tape_on) s.tape_click = 1.0f;

    // 2. Envelopes.
    bool disk_active = disk_on && in.disk_game;
    smooth(s.motor_env, disk_active && in.disk_inserted && in.motor_on ? 1.0f : 0.0f, 0.00008f);
    smooth(s.head_env, disk_active && in.drive_ready && in.motor_on ? 1.0f : 0.0f, 0.002f);
    smooth(s.tape_env, tape_on && in.tape_mode != 0 ? 1.0f : 0.0f, 0.0003f);

    // 3. Silence costs nothing more.
    if (s.motor_env + s.head_env + s.tape_env + s.disk_click + s.tape_click < 0.0005f) return 0;

    // 4. Noise.
    s.noise_state ^= s.noise_state << 13;
    s.noise_state ^= s.noise_state >> 17;
    s.noise_state ^= s.noise_state << 5;
    float n = static_cast<float>(static_cast<int32_t>(s.noise_state)) * (1.0f / 2147483648.0f);
    smooth(s.noise_fast, n, 0.25f);
    smooth(s.noise_slow, n, 0.03f);

    float out = 0.0f;
    // 6. Motor: 90 Hz at full speed, so the hum rises as the motor spins up.
    s.motor_phase += static_cast<uint32_t>(s.motor_env * 8053020.0f);
    out += (drive_sound_tri(s.motor_phase) * 450.0f + s.noise_slow * 4200.0f) * s.motor_env;
    // 7. Head: 11 Hz scraping.
    s.head_phase += 984258u;
    out += (drive_sound_tri(s.head_phase) * 0.4f + 0.6f) * (s.noise_fast - s.noise_slow) * 1500.0f * s.head_env;
    // 8. Disk click at 70 Hz.
    if (s.disk_click >= 0.0005f) {
        s.disk_click_phase += 6263460u;
        out += (drive_sound_tri(s.disk_click_phase) * 3200.0f + s.noise_fast * 2400.0f * s.disk_click) * s.disk_click;
        s.disk_click *= 0.99925f;
    } else {
        s.disk_click = 0.0f;
        s.disk_click_phase = 0;
    }
    // 9. Tape motor: 60 Hz with 2 % flutter at 0.8 Hz.
    s.flutter_phase += 71582u;
    s.tape_phase += static_cast<uint32_t>((drive_sound_tri(s.flutter_phase) * 0.02f + 1.0f) * s.tape_env * 5368709.0f);
    out += (drive_sound_tri(s.tape_phase) * 320.0f + s.noise_slow * 2600.0f + s.noise_fast * 260.0f) * s.tape_env;
    // 10. Tape key click at 55 Hz.
    if (s.tape_click >= 0.0005f) {
        s.tape_click_phase += 4921290u;
        out += (drive_sound_tri(s.tape_click_phase) * 4200.0f + s.noise_fast * 3000.0f * s.tape_click * s.tape_click) *
               s.tape_click;
        s.tape_click *= 0.9991f;
    } else {
        s.tape_click = 0.0f;
        s.tape_click_phase = 0;
    }
    return static_cast<int32_t>(std::lround(out));
}

DriveSoundSwitches& drive_sound_switches() {
    static DriveSoundSwitches switches;
    return switches;
}

void drive_sound_read_setting(const std::string& text) {
    int disk = 1, tape = 1;
    int n = std::sscanf(text.c_str(), "%d %d", &disk, &tape);
    DriveSoundSwitches& s = drive_sound_switches();
    if (n >= 1) s.disk.store(disk != 0 ? 1 : 0);
    if (n >= 2) s.tape.store(tape != 0 ? 1 : 0);
}

std::string drive_sound_setting_text() {
    const DriveSoundSwitches& s = drive_sound_switches();
    return std::to_string(s.disk.load() ? 1 : 0) + " " + std::to_string(s.tape.load() ? 1 : 0);
}
