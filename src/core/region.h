// Timing constants of the three console families.
#pragma once
#include <cstdint>

enum Region : uint8_t { REGION_NTSC = 0, REGION_PAL = 1, REGION_DENDY = 2 };

struct RegionTiming {
    uint8_t region;             // 0 NTSC, 1 PAL, 2 Dendy
    int lines_per_frame;        // 262 / 312 / 312
    int prerender_line;         // 261 / 311 / 311
    int vblank_line;            // 241 / 241 / 291
    bool pal_dots;              // 16 dots per 5 CPU cycles
    uint32_t cpu_hz;
    uint64_t frame_ns;
    int32_t frame_steps[6];     // frame counter s1, s2, s3, s4a, s4b, s5
    bool pal_tables;            // noise period and DMC rate tables
    bool emphasis_swap;         // red/green emphasis bits swapped (2C07)
    bool odd_frame_skip;        // 2C02 skips a dot on odd frames
};

const RegionTiming& region_timing(int region);
