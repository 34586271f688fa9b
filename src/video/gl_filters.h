// The filter step on the GPU: the frame's colour indices go up as an
// integer texture, the filter's shader passes run, and frame blending and
// tone run as the last pass; the effects' overlay is made by a shader too.
// Main thread, with the GL context current.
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

// Filters 256 x 240 cells. `same_frame`: a re-filter of the frame shown
// (never blended with the frame before), as in the processor's pipeline.
GpuPicture gpu_filter_frame(const uint16_t* cells, const ColourTable& table, int entries, int sharp_smooth,
                            bool same_frame);
// Makes the screen overlay (scanlines x mask x vignette) of a w x h
// picture into `texture` (RGBA8, w x h) with the overlay program, for a
// picture of 256 columns, 240 rows and 240 scanlines. False when the
// program is missing.
bool gpu_overlay(GLuint texture, int w, int h, int scanlines, int mask, bool vignette);
// The next frame is not blended with the one before.
void gpu_forget_previous();
