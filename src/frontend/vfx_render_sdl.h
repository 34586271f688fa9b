// Draws the filtered picture with the effects of the video settings:
// glow targets, curvature mesh, the picture, smear copies, the screen
// overlay (multiplicative) and the glow (additive), in that order. One
// drawer for both paths: the program's drawing calls go to SDL's renderer
// or, on the GPU path, to the program's own OpenGL renderer.
#pragma once
#include "frontend/render_sdl.h"

// `dest` is where the whole picture goes, `clip` the part that shows.
// `linear`: the picture texture's own scale mode, restored after use.
void vfx_render_picture(RenderTexture* picture, const SDL_Rect& dest, const SDL_Rect& clip, bool linear);
// Frees the effect textures (before the renderer closes).
void vfx_render_release();
