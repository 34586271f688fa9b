// The picture effects drawn through the program's renderer while the GPU
// path is active: the picture, smear and the screen overlay (scanlines,
// masks, vignette). Glow and curvature are drawn on the processor path only.
#pragma once
#include "frontend/render_sdl.h"

void vfx_render_picture(RenderTexture* picture, const SDL_Rect& dest, const SDL_Rect& clip);
// Frees the overlay texture (before the renderer closes).
void vfx_render_release();
