// The drive and tape sounds the emulation thread adds to each 48 kHz output
// sample (the Disk System drive and the data recorder). Only declared here:
// the sounds and their switches belong to the program (frontend/
// drive_sound.cpp), so the machine's thread reaches them through these.
#pragma once
#include <atomic>
#include <cstdint>

// What the sounds follow, read at each sample.
struct DriveSoundInputs {
    bool disk_game = false;       // a Disk System game is loaded
    bool disk_inserted = false;
    bool motor_on = false;
    bool drive_ready = false;     // the head is reading
    uint32_t head_pos = 0;
    uint8_t tape_mode = 0;        // 0 stopped, 1 playing, 2 recording
};

struct DriveSoundState {
    float motor_env = 0, head_env = 0, tape_env = 0;
    float disk_click = 0, tape_click = 0;
    uint32_t motor_phase = 0, head_phase = 0, disk_click_phase = 0, flutter_phase = 0, tape_phase = 0,
             tape_click_phase = 0;
    float noise_fast = 0, noise_slow = 0;
    uint32_t noise_state = 625341585u;
    bool last_inserted = false;
    uint32_t last_head = 0;
    uint8_t last_tape_mode = 0;
};

// The two switches ("drive-sounds" A B): set by the main thread, read per sample.
struct DriveSoundSwitches {
    std::atomic<uint8_t> disk{1};
    std::atomic<uint8_t> tape{1};
};

// One output sample's worth of drive and tape sound.
int32_t drive_sound_sample(DriveSoundState& s, const DriveSoundInputs& in, bool disk_on, bool tape_on);

// True when a sample without a disk game would be 0 and change nothing:
// the recorder's mode is the one last seen and every sound has died away to
// exactly 0. The caller may then skip drive_sound_sample.
inline bool drive_sound_idle(const DriveSoundState& s, uint8_t tape_mode) {
    return tape_mode == s.last_tape_mode && s.motor_env == 0.0f && s.head_env == 0.0f && s.tape_env == 0.0f &&
           s.disk_click == 0.0f && s.tape_click == 0.0f;
}

// The program's switches.
DriveSoundSwitches& drive_sound_switches();
