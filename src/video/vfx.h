// The maths of the picture effects, as plain functions: the screen overlay
// (scanlines x mask x vignette), the smear offset, the glow strength and
// the curvature mesh with its inverse. The window draws with these; the GPU
// path computes the same values in its shaders and can check against them.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>

constexpr int kOverlayMaxWidth = 8192;

// Scanline factor (0-256) of overlay row y in a picture h rows high.
int vfx_scanline_factor(int y, int h, int scanlines);
// Mask weights R, G, B (0-256) of overlay pixel (x, y) in a w x h overlay.
void vfx_mask_weights(int mask, int x, int y, int w, int h, int weights[3]);
// Vignette factor (0-256) of coordinate p in a size s.
int vfx_vignette_factor(int p, int s, bool on);
// One overlay pixel, ARGB.
uint32_t vfx_overlay_pixel(int x, int y, int w, int h, int scanlines, int mask, bool vignette);
// True when the overlay is drawn at all.
inline bool vfx_overlay_wanted(int scanlines, int mask, int vignette) { return scanlines || mask || vignette; }
// Fills a w x h overlay (w at most kOverlayMaxWidth); `column_vignette`
// holds w ints of work space. False (nothing made) for sizes it does not make.
bool vfx_make_overlay(uint32_t* out, int w, int h, int scanlines, int mask, bool vignette, int* column_vignette);
// The overlay's pixels and work space, grown as needed and kept.
struct OverlayBuffer {
    std::unique_ptr<uint32_t[]> pixels;
    size_t capacity = 0;
    std::unique_ptr<int[]> column_vignette;
};
// Makes the w x h overlay in `b`; its pixels, or nullptr for sizes it does not make.
const uint32_t* vfx_fill_overlay(OverlayBuffer& b, int w, int h, int scanlines, int mask, bool vignette);

// Smear: the shift of each extra copy in screen pixels.
float vfx_smear_offset(int smoothing, int rect_width);
constexpr int kSmearAlphaLeft = 85;
constexpr int kSmearAlphaRight = 64;
// Glow: alpha of the additive 64 x 60 copy.
int vfx_glow_alpha(int glow);

// Curvature mesh: 32 x 24 cells, 33 x 25 vertices.
constexpr int kCurveColumns = 32;
constexpr int kCurveRows = 24;
// Screen position of mesh vertex (i, j) for curvature c over a rectangle.
void vfx_curve_vertex(int i, int j, int curvature, float left, float top, float width, float height, float& sx,
                      float& sy);
// The inverse (light-gun aim): the picture-rectangle point that shows at
// screen point (sx, sy), in screen pixels of the flat rectangle, rounded
// down; a point so far out that the inverse runs away gives (left - 1,
// top - 1), off the picture. Curvature 0 gives the point itself.
void vfx_curve_inverse(float sx, float sy, int curvature, float left, float top, float width, float height,
                       int& px, int& py);
