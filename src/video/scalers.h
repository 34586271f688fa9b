// The simple scalers of the filter table: palette conversion, k x k
// replication, Scale2x, Scale3x and Eagle. They work on ARGB pixels and
// compare whole values; a neighbour outside the picture is the nearest
// edge pixel.
#pragma once
#include <cstdint>

struct ColourTable;

// 256 x 240 cells (masked with 511) to ARGB, alpha 255.
void palette_convert(const uint16_t* cells, const ColourTable& table, uint32_t* out);
// Every pixel becomes a k x k block: (w k) x (h k).
void replicate_pixels(const uint32_t* src, int w, int h, int k, uint32_t* dst);
// (2w) x (2h), (3w) x (3h) and (2w) x (2h).
void scale2x(const uint32_t* src, int w, int h, uint32_t* dst);
void scale3x(const uint32_t* src, int w, int h, uint32_t* dst);
void eagle2x(const uint32_t* src, int w, int h, uint32_t* dst);
