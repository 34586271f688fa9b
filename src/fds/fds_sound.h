// The Disk System's wavetable channel ($4040-$408A): a 64-step table of
// 6-bit samples played at a 12-bit frequency, bent by a modulator that walks
// a 64-entry table of pitch steps, with a volume and a modulation envelope.
#pragma once
#include <cstdint>

#include "fds/fds_state.h"

void fds_sound_reset(FdsSound& s);
// $4040-$407F and $4080-$408A (the caller checks that sound registers are on).
void fds_sound_write(FdsSound& s, uint16_t address, uint8_t value);
// $4040-$407F, $4090 and $4092 without the open-bus bits.
uint8_t fds_sound_read(const FdsSound& s, uint16_t address);
// One CPU cycle: envelopes, modulator and wave; the channel's output level.
float fds_sound_step(FdsSound& s);
