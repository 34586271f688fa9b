/*
 * Runs the N163 wavetable. Sound RAM is reached through an address register that can
 * auto-increment. n163_audio_step runs once per CPU cycle and updates one channel every 15th call,
 * going from channel 7 downward, and holds the averaged level between updates.
 */
#include "cart/boards/n163_audio.h"

namespace {

void advance_address(N163Audio& a) {
    // Advances only with bit 7 set; the low 7 bits wrap, so $FF becomes $80.
    if (a.address & 0x80) a.address = static_cast<uint8_t>(0x80 | ((a.address + 1) & 0x7F));
}

int active_channels(const N163Audio& a) { return ((a.sound_ram[0x7F] >> 4) & 7) + 1; }

void update_channel(N163Audio& a, int c) {
    uint8_t* r = &a.sound_ram[0x40 + 8 * c];
    const uint32_t frequency = static_cast<uint32_t>((r[4] & 3) << 16 | r[2] << 8 | r[0]);
    uint32_t phase = static_cast<uint32_t>(r[5] << 16 | r[3] << 8 | r[1]);
    // The wave length in samples is 256 minus bits 2-7 of byte 4, scaled to the 16.16 phase: $F0
    // gives 16 samples.
    const uint32_t length = static_cast<uint32_t>(256 - (r[4] & 0xFC)) << 16;
    phase += frequency;
    phase %= length;  // the same as taking the length off until it is below it
    r[1] = static_cast<uint8_t>(phase);
    r[3] = static_cast<uint8_t>(phase >> 8);
    r[5] = static_cast<uint8_t>(phase >> 16);
    const unsigned s = ((phase >> 16) + r[6]) & 0xFF;
    const uint8_t pair = a.sound_ram[s >> 1];
    const int sample = (s & 1) ? pair >> 4 : pair & 0x0F;
    // The low nibble of byte 7 is the volume; for channel 7 that byte is also $7F, whose bits 4-6
    // set the channel count.
    a.channel_out[c] = (sample - 8) * (r[7] & 0x0F);
}

}  // namespace

void n163_audio_reset(N163Audio& a) { a = N163Audio{}; }

void n163_address_write(N163Audio& a, uint8_t value) { a.address = value; }

void n163_data_write(N163Audio& a, uint8_t value) {
    a.sound_ram[a.address & 0x7F] = value;
    advance_address(a);
}

uint8_t n163_data_read(N163Audio& a) {
    uint8_t v = a.sound_ram[a.address & 0x7F];
    advance_address(a);
    return v;
}

float n163_audio_step(N163Audio& a) {
    if (++a.tick < 15) return a.held_out;
    a.tick = 0;
    const int n = active_channels(a);
    if (a.next_channel >= n) a.next_channel = 0;
    update_channel(a, 7 - a.next_channel);
    a.next_channel = static_cast<uint8_t>((a.next_channel + 1) % n);
    int sum = 0;
    for (int c = 7; c >= 8 - n; c--) sum += a.channel_out[c];
    a.held_out = static_cast<float>(sum) / static_cast<float>(n) * 0.003f;
    return a.held_out;
}
