// The edge-directed scalers (filters 10-20): SAA5050 smoothing, 2xSaI,
// Super 2xSaI, Super Eagle, hq2x/3x/4x, 2xBR/3xBR/4xBR and Super xBR.
#pragma once
#include <cstdint>

struct ColourTable;
struct ScalerPrep;

// Scale of an edge-directed filter id (10-20), 0 for any other id.
int edge_scale_factor(int filter);

// Scales the 256 x 240 frame into `out` (256n x 240n, ARGB) on the worker
// pool and returns n; 0 for an id that is not an edge-directed filter.
int edge_scale(int filter, const uint16_t* cells, const ColourTable& table, uint32_t* out);

// The same with a given preparation (tests).
int edge_scale_with(int filter, const uint16_t* cells, const ScalerPrep& prep, uint32_t* out);

// Super xBR on an ARGB picture of w x h into (2w) x (2h); `work` holds two
// float pictures of (2w) x (2h) x 4.
void super_xbr(const uint32_t* src, int w, int h, uint32_t* out, float* work);
