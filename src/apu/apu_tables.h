// Fixed tables of the sound unit. Periods are in CPU cycles.
#pragma once
#include <cstdint>

// Length counter loads, indexed by the written value >> 3.
inline constexpr uint8_t kLengthTable[32] = {
    10, 254, 20, 2,  40, 4,  80, 6,  160, 8,  60, 10, 14, 12, 26, 14,
    12, 16,  24, 18, 48, 20, 96, 22, 192, 24, 72, 26, 16, 28, 32, 30,
};

// Pulse duty output indexed by the sequencer step. The sequencer is reset to
// 0 by a $4003 / $4007 write and counts down, so the steps play in the
// order 0, 7, 6, ..., 1: duty 0 is heard as 0 1 0 0 0 0 0 0, duty 1 as
// 0 1 1 0 0 0 0 0, duty 2 as 0 1 1 1 1 0 0 0 and duty 3 as 1 0 0 1 1 1 1 1.
inline constexpr uint8_t kDutySequences[4][8] = {
    {0, 0, 0, 0, 0, 0, 0, 1},
    {0, 0, 0, 0, 0, 0, 1, 1},
    {0, 0, 0, 0, 1, 1, 1, 1},
    {1, 1, 1, 1, 1, 1, 0, 0},
};

inline constexpr uint8_t kTriangleSequence[32] = {
    15, 14, 13, 12, 11, 10, 9,  8,  7,  6,  5,  4,  3,  2,  1,  0,
    0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15,
};

// NTSC and Dendy share these; the 2A07 has its own.
inline constexpr uint16_t kNoisePeriodsNtsc[16] = {4,   8,   16,  32,  64,  96,   128,  160,
                                                   202, 254, 380, 508, 762, 1016, 2034, 4068};
inline constexpr uint16_t kNoisePeriodsPal[16] = {4,   8,   14,  30,  60,  88,  118,  148,
                                                  188, 236, 354, 472, 708, 944, 1890, 3778};
inline constexpr uint16_t kDmcRatesNtsc[16] = {428, 380, 340, 320, 286, 254, 226, 214,
                                               190, 160, 142, 128, 106, 84,  72,  54};
inline constexpr uint16_t kDmcRatesPal[16] = {398, 354, 316, 298, 276, 236, 210, 198,
                                              176, 148, 132, 118, 98,  78,  66,  50};
