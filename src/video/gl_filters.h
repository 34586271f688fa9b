// The filter step on the GPU: the frame's colour indices go up as an
// integer texture, each filter with shader passes runs them, and frame
// blending and tone run as the last pass. Filters without passes yet run
// on the processor and only their output goes up. Main thread, with the
// GL context current.
#pragma once
#include <cstdint>
#include <string>

#include "video/gl_api.h"

struct ColourTable;

struct GpuPicture {
    GLuint texture = 0;  // RGBA8, rows from the top; 0 when nothing was made
    int width = 0;
    int height = 0;
    bool bilinear = false;  // the filter's screen scaling
};

// Textures, the vertex array and the render-target check ("render targets
// do not work"). Needs the programs built.
bool gpu_filters_start(std::string& why);
void gpu_filters_stop();

// True when filter `id` runs as shader passes (the others run on the
// processor and are uploaded).
bool gpu_filter_has_passes(int id);

// Filters 256 x 240 cells. `same_frame`: a re-filter of the frame shown
// (never blended with the frame before), as in the processor's pipeline.
GpuPicture gpu_filter_frame(const uint16_t* cells, const ColourTable& table, int entries, int sharp_smooth,
                            bool same_frame);
// The next frame is not blended with the one before.
void gpu_forget_previous();
