/*
 * Fills a frame-sized cell array with the same test picture on every call: 32x32 tiles of four
 * kinds, one of them noise from a generator with a fixed seed.
 */
#include "core/frame_handoff.h"
#include "frontend/screenshot.h"

void make_test_pattern(uint16_t* cells) {
    uint32_t state = 12345;
    for (int y = 0; y < kFrameHeight; y++) {
        for (int x = 0; x < kFrameWidth; x++) {
            int u = x % 32, v = y % 32;
            // Each row of tiles is shifted by three kinds, so tile (1, 1) gives (1 + 3) % 4 = 0.
            int kind = (x / 32 + 3 * (y / 32)) % 4;
            uint32_t value = 0;
            switch (kind) {
                case 0: value = ((u + v) >> 2) & 3; break;
                case 1: value = ((((u - 16) * (u - 16) + (v - 16) * (v - 16)) >> 5) & 7) + 12; break;
                case 2:
                    state = state * 1103515245u + 12345u;
                    value = (state >> 16) & 31;
                    break;
                default: value = (((u ^ v) >> 1) & 3) + 8; break;
            }
            // The final mask keeps every cell in 0..511.
            cells[y * kFrameWidth + x] = static_cast<uint16_t>((value * 40503u ^ 1445u) & 511u);
        }
    }
}
