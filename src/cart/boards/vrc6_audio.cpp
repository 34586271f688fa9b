/*
 * Holds the register state of the three channels and advances them by one CPU cycle per step call.
 * Board writes arrive as an index that is split into a channel and a register. Stepping counts
 * each enabled channel's timer down; at zero the timer reloads from the scaled period and the
 * channel's waveform position moves on. The channel levels are then summed into one float.
 */
#include "cart/boards/vrc6_audio.h"

void vrc6_audio_reset(Vrc6Audio& a) { a = Vrc6Audio{}; }

void vrc6_write(Vrc6Audio& a, int index, uint8_t value) {
    // Index 45 ($B001) gives 45/4-9 = 2, which is the saw channel; indexes outside $9000-$BFFF
    // return.
    const int c = index / 4 - 9;  // $9xxx channel 0, $Axxx 1, $Bxxx 2 (the saw)
    const int reg = index & 3;
    if (c < 0 || c > 2) return;
    Vrc6Channel& ch = a.ch[c];
    switch (reg) {
        case 0: ch.control = value; break;
        case 1: ch.period = static_cast<uint16_t>((ch.period & 0xF00) | value); break;
        case 2:
            ch.period = static_cast<uint16_t>((ch.period & 0x0FF) | ((value & 0x0F) << 8));
            ch.enabled = value >> 7;
            // Clearing the enable bit rewinds the waveform, so the next enable starts from step 0.
            if (!ch.enabled) {
                ch.step = 0;
                if (c == 2) {
                    ch.saw_step = 0;
                    ch.saw_acc = 0;
                }
            }
            break;
        default:
            // Only $9003 is stored; $A003 and $B003 have no effect.
            if (c == 0) a.freq_control = value;
            break;
    }
}

float vrc6_audio_step(Vrc6Audio& a) {
    if (a.freq_control & 1) return 0.0f;
    // Bit 2 takes precedence over bit 1; the period is shifted right by 8 or 4, which shortens
    // each timer reload.
    const int shift = (a.freq_control & 4) ? 8 : (a.freq_control & 2) ? 4 : 0;
    int sum = 0;
    for (int c = 0; c < 3; c++) {
        Vrc6Channel& ch = a.ch[c];
        if (!ch.enabled) continue;
        if (ch.timer != 0) {
            ch.timer--;
        } else {
            ch.timer = static_cast<uint32_t>(ch.period >> shift);
            if (c < 2) {
                ch.step = (ch.step + 1) & 0x0F;
            } else if (++ch.saw_step == 14) {
                ch.saw_step = 0;
                ch.saw_acc = 0;
            } else if ((ch.saw_step & 1) == 0) {
                ch.saw_acc = static_cast<uint8_t>(ch.saw_acc + (ch.control & 0x3F));
            }
        }
        if (c < 2) {
            const int duty = (ch.control >> 4) & 7;
            // With duty d, the channel is high for steps 0 to d, that is d+1 of the 16 steps; bit
            // 7 holds it high whatever the step.
            if ((ch.control & 0x80) || ch.step <= duty) sum += ch.control & 0x0F;
        } else {
            sum += ch.saw_acc >> 3;
        }
    }
    // The largest sum is 15+15+31 = 61, about 0.6 after scaling.
    return static_cast<float>(sum) * 0.0098f;
}
