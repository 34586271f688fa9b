// The picture effects on the GPU path, through the program's own renderer:
// the picture, the smear copies and the screen overlay multiplied in.
#include "frontend/vfx_render_sdl.h"

#include "video/vfx.h"
#include "video/video_settings.h"

namespace {

struct OverlayState {
    RenderTexture* texture = nullptr;
    int w = 0, h = 0;
    int scanlines = -1, mask = -1, vignette = -1;
    bool ok = false;
    OverlayBuffer buffer;
};

OverlayState g_overlay;

// The overlay texture at the picture's size; false when none is drawn.
bool fit_overlay(const VideoSettings& s, int w, int h) {
    OverlayState& o = g_overlay;
    if (o.texture && w == o.w && h == o.h && s.scanlines == o.scanlines && s.mask == o.mask &&
        s.vignette == o.vignette)
        return o.ok;
    o.scanlines = s.scanlines;
    o.mask = s.mask;
    o.vignette = s.vignette;
    o.ok = false;
    if (w <= 0 || h <= 0 || w > kOverlayMaxWidth) return false;
    if (!o.texture || w != o.w || h != o.h) {
        render_texture_destroy(o.texture);
        o.texture = render_texture_create(w, h);
        o.w = o.texture ? w : 0;
        o.h = o.texture ? h : 0;
        if (!o.texture) return false;
        render_texture_blend(o.texture, RENDER_BLEND_MUL);
        render_texture_scale(o.texture, false);
    }
    const uint32_t* pixels = vfx_fill_overlay(o.buffer, w, h, s.scanlines, s.mask, s.vignette != 0);
    o.ok = render_texture_update(o.texture, nullptr, pixels, w * 4);
    return o.ok;
}

}  // namespace

void vfx_render_picture(RenderTexture* picture, const SDL_Rect& dest, const SDL_Rect& clip) {
    const VideoSettings& s = video_settings();
    render_clip(&clip);
    render_texture_blend(picture, RENDER_BLEND_NONE);
    render_copy(picture, nullptr, &dest);
    // Smear: two faint copies shifted left and right, inside the picture.
    if (s.smoothing > 0 && dest.w > 0) {
        float shift = vfx_smear_offset(s.smoothing, dest.w);
        SDL_Rect inside;
        if (SDL_IntersectRect(&clip, &dest, &inside)) render_clip(&inside);
        render_texture_blend(picture, RENDER_BLEND_ALPHA);
        const float x = static_cast<float>(dest.x), y = static_cast<float>(dest.y);
        const float w = static_cast<float>(dest.w), h = static_cast<float>(dest.h);
        render_texture_alpha(picture, kSmearAlphaLeft);
        render_copy_float(picture, x - shift, y, w, h);
        render_texture_alpha(picture, kSmearAlphaRight);
        render_copy_float(picture, x + shift, y, w, h);
        render_texture_alpha(picture, 255);
        render_texture_blend(picture, RENDER_BLEND_NONE);
        render_clip(&clip);
    }
    if (vfx_overlay_wanted(s.scanlines, s.mask, s.vignette) && fit_overlay(s, dest.w, dest.h))
        render_copy(g_overlay.texture, nullptr, &dest);
    render_clip(nullptr);
}

void vfx_render_release() {
    render_texture_destroy(g_overlay.texture);
    g_overlay = OverlayState{};
}
