// Draws the filtered picture with the effects of the video settings:
// glow targets, curvature mesh, the picture, smear copies, the screen
// overlay (multiplicative) and the glow (additive), in that order.
#pragma once

struct SDL_Renderer;
struct SDL_Texture;
struct SDL_Rect;

// `dest` is where the whole picture goes, `clip` the part that shows.
// `linear`: the picture texture's own scale mode, restored after use.
void vfx_draw_picture(SDL_Renderer* renderer, SDL_Texture* picture, const SDL_Rect& dest, const SDL_Rect& clip,
                      bool linear);
// Frees the effect textures (window closing).
void vfx_release();
