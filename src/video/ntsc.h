// The NTSC signal filter: the console's composite (or S-Video, or RF) signal
// and a television decoding it. The decoder is linear, so it is folded into
// a table per colour index; a frame costs three table entries added per
// output pixel. The table is plain data in a fixed layout so that the GPU
// path can upload it as a 36 x 512 four-channel float texture and run the
// same sum in a shader.
#pragma once
#include <cstdint>

constexpr int kNtscComposite = 0;
constexpr int kNtscSvideo = 1;
constexpr int kNtscRf = 2;
constexpr int kNtscOutputWidth = 1024;
constexpr int kNtscEntries = 36;  // 3 pixel phases x 3 neighbour positions x 4 sub-pixels

struct NtscTable {
    // [index][phase * 12 + neighbour * 4 + sub-pixel][B, G, R, 0], already
    // times 255 and not clamped.
    float entry[512][kNtscEntries][4];
    int variant = -1;  // what the table holds: 0 composite, 1 S-Video, 2 RF, -1 none
};

// The 12 signal samples of one carrier cycle of colour index `index` (bits
// 0-5 colour, 6-8 emphasis), and their average.
void ntsc_signal_cycle(int index, float samples[12], float& average);
// Fills the table for a variant (0-2; others give composite).
void ntsc_build(NtscTable& table, int variant);
// One entry's four floats: index (0-511), pixel phase (0-2), neighbour
// (0 left, 1 centre, 2 right), sub-pixel (0-3).
inline const float* ntsc_entry(const NtscTable& t, int index, int phase, int neighbour, int sub) {
    return t.entry[index & 511][phase * 12 + neighbour * 4 + sub];
}
// 256 x 240 cells to a 1024 x 240 ARGB picture. `remap` (512 entries, or
// null) first turns each cell into the index whose signal stands for it.
void ntsc_render(const NtscTable& table, const uint16_t* cells, const uint16_t* remap, uint32_t* out);
// For the arcade RGB picture chips: each of the chip's 512 colours (its
// 9-bit RGB levels, emphasis setting channels to full) to the standard
// index whose decoded signal colour is nearest, so the signal filters start
// from the colour the chip shows (its emphasis is in that colour already).
void ntsc_rgb_remap(const NtscTable& table, const uint16_t* rgb_table, uint16_t remap[512]);
