// Mechanical sounds of the Disk System drive and the data recorder: the
// drive motor's hum, the head reading, the clunk of the head returning or
// a disk going in or out, the cassette motor with its flutter and the clunk
// of the tape keys. One value per 48 kHz output sample, added by the mixer.
// Host side: lives for the whole run, untouched by loads, states and rewind.
#pragma once
#include <cstdint>
#include <string>

#include "core/drive_sounds.h"

// A triangle from -1 to 1 over one turn of the 32-bit phase.
float drive_sound_tri(uint32_t phase);

// The settings line's values ("A B", non-zero is on) into the switches;
// text that does not start with a number leaves them as they are.
void drive_sound_read_setting(const std::string& text);
// "A B" for the settings line.
std::string drive_sound_setting_text();
