// The filter table and the filter step of the picture pipeline: one frame
// of colour indices in, one ARGB picture of the filter's size out.
#pragma once
#include <cstdint>

struct ColourTable;
struct NtscTable;

constexpr int kFilterCount = 21;
constexpr int kFilterMaxWidth = 1024;
constexpr int kFilterMaxHeight = 960;
constexpr int kFilterMaxPixels = kFilterMaxWidth * kFilterMaxHeight;

struct FilterInfo {
    const char* name;   // as the menus show it
    int scale_x;        // output = 256 scale_x x 240 scale_y; 0 for the sharp-smooth factor
    int scale_y;
    bool bilinear;      // screen scaling of the output texture
};

const FilterInfo& filter_info(int id);
// A filter value outside 0-20 becomes 0.
int filter_valid(int id);
// Output size of a filter for the 256 x 240 frame (k: sharp-smooth factor 1-4).
void filter_output_size(int id, int sharp_smooth, int& width, int& height);

// Intermediate pictures of the filter step, 1024 x 960 each.
struct FilterWork {
    uint32_t* converted;  // the palette-converted frame
    uint32_t* scratch;    // Scale4x's 512 x 480 step
};

// Runs filter `id` on 256 x 240 cells into `out` and gives its size.
void run_filter(int id, const uint16_t* cells, const ColourTable& table, int sharp_smooth, uint32_t* out,
                const FilterWork& work, int& width, int& height);

// The signal filters' table for a variant (0-2), built when another was
// held; `remap` is the arcade picture chips' index map (nullptr for the
// console's own chip). Shared by the processor's filter and the GPU path.
const NtscTable& ntsc_filter_table(int variant, const uint16_t** remap);
