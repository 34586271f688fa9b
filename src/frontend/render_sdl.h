// The program's drawing calls: each one goes to SDL's renderer, or, while
// the GPU path is active, to the program's own small OpenGL renderer.
// Main thread only.
#pragma once
#include <SDL.h>

#include <cstdint>
#include <string>
#include <vector>

struct RenderTexture;

enum RenderBlend : int { RENDER_BLEND_NONE = 0, RENDER_BLEND_ALPHA = 1, RENDER_BLEND_ADD = 2, RENDER_BLEND_MUL = 3 };

// Makes the window's renderer: with the GPU allowed and the window made
// for OpenGL, the GPU path (its line, or the fallback line and notice);
// else SDL's renderer ("GPU path off" with --gpu off). Prints the renderer
// line. False (SDL error printed) when no renderer could be made.
bool render_open(SDL_Window* window, bool vsync);
void render_close();
bool render_gpu_active();
// The reason of a GPU fallback at start (for the notice); empty otherwise.
const std::string& render_gpu_fallback_reason();

// ARGB8888 textures, updated from memory.
RenderTexture* render_texture_create(int w, int h);
void render_texture_destroy(RenderTexture* t);
bool render_texture_update(RenderTexture* t, const SDL_Rect* rect, const void* pixels, int pitch);
void render_texture_scale(RenderTexture* t, bool linear);
void render_texture_blend(RenderTexture* t, RenderBlend blend);
void render_texture_size(const RenderTexture* t, int* w, int* h);
// A texture that can be drawn into (render_target); nullptr when the
// renderer has no render targets or the texture cannot be made.
RenderTexture* render_target_create(int w, int h);
// Later drawing goes into `t` (a render target), or into the window for
// nullptr. Inside a target nothing is clipped and the target's pixels are
// rows from the top, as in the window. False when that cannot be done.
bool render_target(RenderTexture* t);
// The GL texture behind `t` on the GPU path (0 otherwise), for shaders
// that draw into it.
unsigned render_texture_gl(const RenderTexture* t);
// A texture that shows the GPU filters' picture (a GL texture of that size).
RenderTexture* render_texture_for_gpu(unsigned gl_texture, int w, int h);

void render_draw_colour(uint8_t r, uint8_t g, uint8_t b, uint8_t a);
void render_clear();
void render_fill(const SDL_Rect& rect);
// Many rectangles in one call (split into batches that fit the vertex buffer).
void render_fill_rects(const SDL_Rect* rects, int count);
void render_clip(const SDL_Rect* rect);
void render_copy(RenderTexture* t, const SDL_Rect* src, const SDL_Rect* dst);
// The whole texture at a window rectangle in floats (sub-pixel offsets).
void render_copy_float(RenderTexture* t, float x, float y, float w, float h);
// Triangles (`indices` into `vertices`, three per triangle) of `t`, or of
// the vertices' colours for nullptr; vertices in window pixels.
void render_geometry(RenderTexture* t, const SDL_Vertex* vertices, int vertex_count, const int* indices,
                     int index_count);
// The texture's opacity for later copies (255 opaque).
void render_texture_alpha(RenderTexture* t, uint8_t alpha);
bool render_output_size(int* w, int* h);
// The whole output as ARGB rows from the top (before present).
bool render_read_pixels(std::vector<uint32_t>& argb, int w, int h);
void render_present();
