// Mechanical sounds of the Disk System drive and the data recorder: the
// drive motor's hum, the head reading, the clunk of the head returning or
// a disk going in or out, the cassette motor with its flutter and the clunk
// of the tape keys. One value per 48 kHz output sample, added by the mixer.
// Host side: lives for the whole run, untouched by loads, states and rewind.
#pragma once
#include <atomic>
#include <cstdint>
#include <string>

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

// A triangle from -1 to 1 over one turn of the 32-bit phase.
float drive_sound_tri(uint32_t phase);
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
// The settings line's values ("A B", non-zero is on) into the switches;
// text that does not start with a number leaves them as they are.
void drive_sound_read_setting(const std::string& text);
// "A B" for the settings line.
std::string drive_sound_setting_text();
