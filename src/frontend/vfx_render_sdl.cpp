/*
 * Draws the game picture with its screen effects through the program's drawing calls, keeping one
 * lazily made EffectState of cached resources: the overlay texture, three glow targets and the
 * curvature mesh. Each cache remembers the settings and size it was built for, so it is rebuilt
 * only when those change, not every frame. vfx_render_picture runs once per frame: it first
 * shrinks the picture into the glow targets (which switches render targets), then draws the
 * picture, smear copies, overlay and glow onto the screen under the given clip. vfx_render_release
 * frees the textures and resets every cache key so the next frame rebuilds everything.
 */
#include "frontend/vfx_render_sdl.h"

#include <cstdio>
#include <memory>

#include "video/gl_filters.h"
#include "video/vfx.h"
#include "video/video_settings.h"

namespace {

// The vertex grid has one more point than cells in each direction; a 2 x 2 cell grid, for example,
// would have 9 vertices.
constexpr int kMeshVertices = (kCurveColumns + 1) * (kCurveRows + 1);
// Two triangles of three indices each per cell, so that 2 x 2 grid would need 24 indices.
constexpr int kMeshIndices = kCurveColumns * kCurveRows * 6;

// Resources shared by every frame's draw; each is rebuilt only when the values it was made for
// stop matching.
struct EffectState {
    // Overlay texture and what it was made for; its pixels on the processor path.
    RenderTexture* overlay = nullptr;
    // The overlay's size as made; both stay 0 while no overlay texture exists, so the next
    // fit_overlay tries to create one again.
    int overlay_w = 0, overlay_h = 0;
    // The settings the overlay was last built for; -1 until the first build.
    int made_scanlines = -1, made_mask = -1, made_curvature = -1, made_vignette = -1;
    // The result of the last build, returned unchanged while nothing it depends on changes, so a
    // failed build is not retried every frame.
    bool overlay_ok = false;
    // Holds the overlay pixels made by the processor before they are uploaded to the texture.
    OverlayBuffer overlay_buffer;
    // Glow targets 256 x 240, 128 x 120, 64 x 60; off for the run when they cannot be made.
    RenderTexture* glow[3] = {nullptr, nullptr, nullptr};
    // Set once creating a glow target fails, so creation is not tried again on every frame;
    // cleared only by vfx_render_release.
    bool glow_failed = false;
    // The curvature mesh and what it was made for.
    SDL_Vertex mesh[kMeshVertices];
    // Scratch vertices: draw_mesh changes texture coordinates and alpha per draw, so it edits this
    // copy and leaves the cached mesh intact.
    SDL_Vertex copy[kMeshVertices];
    int indices[kMeshIndices];
    // -1 until the first build, so the first call of make_mesh always builds.
    int mesh_curvature = -1;
    SDL_Rect mesh_rect{0, 0, 0, 0};
};

// Created on first use and kept until the program ends; only its textures are freed by
// vfx_render_release.
EffectState& state() {
    static std::unique_ptr<EffectState> s = std::make_unique<EffectState>();
    return *s;
}

bool same_rect(const SDL_Rect& a, const SDL_Rect& b) { return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h; }

void make_mesh(EffectState& e, int curvature, const SDL_Rect& r) {
    // The mesh depends only on the curvature and the target rectangle; when both match the last
    // build it is reused as is.
    if (e.mesh_curvature == curvature && same_rect(e.mesh_rect, r)) return;
    for (int j = 0; j <= kCurveRows; j++)
        for (int i = 0; i <= kCurveColumns; i++) {
            // Vertices are stored row by row, kCurveColumns + 1 per row.
            SDL_Vertex& v = e.mesh[j * (kCurveColumns + 1) + i];
            vfx_curve_vertex(i, j, curvature, static_cast<float>(r.x), static_cast<float>(r.y),
                             static_cast<float>(r.w), static_cast<float>(r.h), v.position.x, v.position.y);
            // Texture coordinates run evenly from 0 to 1 across the grid, while vfx_curve_vertex
            // bends only the positions, so the flat picture is stretched onto the curved shape.
            v.tex_coord = SDL_FPoint{static_cast<float>(i) / kCurveColumns, static_cast<float>(j) / kCurveRows};
            // Opaque white leaves the texture's colours unchanged; draw_mesh overrides the alpha
            // per copy.
            v.color = SDL_Color{255, 255, 255, 255};
        }
    int n = 0;
    for (int j = 0; j < kCurveRows; j++)
        for (int i = 0; i < kCurveColumns; i++) {
            // a and b are a cell's top corners, c and d the ones below them. With kCurveColumns =
            // 4, cell (0, 0) gives a = 0, b = 1, c = 5, d = 6 and the triangles 0-1-5 and 1-6-5.
            int a = j * (kCurveColumns + 1) + i, b = a + 1, c = a + kCurveColumns + 1, d = c + 1;
            int quad[6] = {a, b, c, b, d, c};
            for (int q : quad) e.indices[n++] = q;
        }
    // Recorded only after the build, as the key for the early return above.
    e.mesh_curvature = curvature;
    e.mesh_rect = r;
}

// The mesh drawn with `texture`; `shift` moves the picture sideways inside
// the curved shape (texture units), so smear copies never leave it.
void draw_mesh(RenderTexture* texture, EffectState& e, float shift, uint8_t alpha) {
    for (int k = 0; k < kMeshVertices; k++) {
        e.copy[k] = e.mesh[k];
        // Shifting the texture coordinate moves the picture within the fixed curved outline. The
        // clamp keeps u in 0..1: a vertex at u = 0 shifted by 0.01 becomes 0, so edge pixels are
        // repeated instead of sampling outside the picture.
        float u = e.mesh[k].tex_coord.x - shift;
        e.copy[k].tex_coord.x = u < 0 ? 0 : u > 1 ? 1 : u;
        e.copy[k].color.a = alpha;
    }
    render_geometry(texture, e.copy, kMeshVertices, e.indices, kMeshIndices);
}

bool make_glow_targets(EffectState& e) {
    // The three targets are made together, so the first one existing means all three do.
    if (e.glow[0]) return true;
    if (e.glow_failed) return false;
    // Each target is half the width and height of the one before, starting at the console's 256 x
    // 240 frame.
    static constexpr int kSizes[3][2] = {{256, 240}, {128, 120}, {64, 60}};
    for (int i = 0; i < 3; i++) {
        e.glow[i] = render_target_create(kSizes[i][0], kSizes[i][1]);
        if (!e.glow[i]) {
            std::printf("VeltoNES: glow is off for this run (%s)\n",
                        render_gpu_active() ? "no render target" : SDL_GetError());
            // Frees the targets made so far and clears all three pointers, so the early check
            // above stays false.
            for (RenderTexture*& t : e.glow) render_texture_destroy(t), t = nullptr;
            e.glow_failed = true;
            return false;
        }
        // Linear scaling makes each halving average neighbouring pixels, which blurs the picture
        // into a glow.
        render_texture_scale(e.glow[i], true);
        // Only the smallest target is drawn onto the screen, and it is added to what is there; the
        // larger ones are copied without blending, so each copy replaces the target's old
        // contents.
        render_texture_blend(e.glow[i], i == 2 ? RENDER_BLEND_ADD : RENDER_BLEND_NONE);
    }
    return true;
}

// The picture shrunk step by step into the three targets (bilinear, so
// each step averages 2 x 2 pixels).
void update_glow(RenderTexture* picture, EffectState& e, bool linear) {
    // The picture is scaled linearly and copied without blending for the shrink, whatever the
    // caller set.
    render_texture_scale(picture, true);
    render_texture_blend(picture, RENDER_BLEND_NONE);
    render_target(e.glow[0]);
    render_copy(picture, nullptr, nullptr);
    render_target(e.glow[1]);
    render_copy(e.glow[0], nullptr, nullptr);
    render_target(e.glow[2]);
    render_texture_blend(e.glow[1], RENDER_BLEND_NONE);
    render_copy(e.glow[1], nullptr, nullptr);
    // Drawing goes back to the screen before the picture itself is drawn.
    render_target(nullptr);
    // Restores the scale mode the caller asked for, since the same texture is drawn on screen
    // next.
    render_texture_scale(picture, linear);
}

// The overlay at the picture's size; false when none is drawn.
bool fit_overlay(EffectState& e, const VideoSettings& s, int w, int h) {
    // A curved overlay is stretched unevenly by the mesh, so it is scaled linearly then; flat, it
    // uses nearest scaling.
    bool linear = s.curvature > 0;
    // Nothing changed: returns the earlier result, including an earlier failure.
    if (e.overlay && w == e.overlay_w && h == e.overlay_h && s.scanlines == e.made_scanlines &&
        s.mask == e.made_mask && s.vignette == e.made_vignette && s.curvature == e.made_curvature)
        return e.overlay_ok;
    // The key is stored before building, so a failed build is remembered and not retried until the
    // size or a setting changes.
    e.made_scanlines = s.scanlines;
    e.made_mask = s.mask;
    e.made_vignette = s.vignette;
    e.made_curvature = s.curvature;
    e.overlay_ok = false;
    // Sizes that are empty or wider than kOverlayMaxWidth get no overlay.
    if (w <= 0 || h <= 0 || w > kOverlayMaxWidth) return false;
    const bool gpu = render_gpu_active();
    // The texture is remade only for a new size; a settings change alone redraws into the existing
    // one.
    if (!e.overlay || w != e.overlay_w || h != e.overlay_h) {
        render_texture_destroy(e.overlay);
        // On the GPU path a shader draws the overlay into a target.
        e.overlay = gpu ? render_target_create(w, h) : render_texture_create(w, h);
        // Zero sizes after a failed creation make the next call try again.
        e.overlay_w = e.overlay ? w : 0;
        e.overlay_h = e.overlay ? h : 0;
        if (!e.overlay) return false;
        // Multiplying darkens the picture where the overlay is dark and leaves it unchanged where
        // it is white.
        render_texture_blend(e.overlay, RENDER_BLEND_MUL);
    }
    render_texture_scale(e.overlay, linear);
    if (gpu) {
        e.overlay_ok = gpu_overlay(render_texture_gl(e.overlay), w, h, s.scanlines, s.mask, s.vignette != 0);
    } else {
        const uint32_t* pixels = vfx_fill_overlay(e.overlay_buffer, w, h, s.scanlines, s.mask, s.vignette != 0);
        // Both the fill and the upload have to succeed for the overlay to count as made; the row
        // pitch is 4 bytes per pixel.
        e.overlay_ok = pixels && render_texture_update(e.overlay, nullptr, pixels, w * 4);
    }
    return e.overlay_ok;
}

}  // namespace

// Glow targets are filled first, because that switches render targets; then the picture, smear
// copies, overlay and glow are drawn in that order under `clip`, and the clip is turned off at the
// end.
void vfx_render_picture(RenderTexture* picture, const SDL_Rect& dest, const SDL_Rect& clip, bool linear) {
    const VideoSettings& s = video_settings();
    EffectState& e = state();
    // The short-circuit keeps the glow targets from being created while glow is off.
    bool glow = s.glow > 0 && make_glow_targets(e);
    if (glow) update_glow(picture, e, linear);
    bool curved = s.curvature > 0;
    // The mesh follows `dest`, so resizing the window or changing the curvature rebuilds it.
    if (curved) make_mesh(e, s.curvature, dest);

    render_clip(&clip);
    // The picture, without blending.
    render_texture_blend(picture, RENDER_BLEND_NONE);
    // The picture is drawn first, without blending, so it replaces whatever was under it.
    if (curved)
        draw_mesh(picture, e, 0.0f, 255);
    else
        render_copy(picture, nullptr, &dest);

    // Smear: two faint copies shifted left and right.
    if (s.smoothing > 0 && dest.w > 0) {
        // The offset is in screen pixels.
        float o = vfx_smear_offset(s.smoothing, dest.w);
        render_texture_blend(picture, RENDER_BLEND_ALPHA);
        if (curved) {
            // Converts that pixel offset to texture units across the picture: 3 pixels on a
            // 768-pixel-wide picture give about 0.0039.
            float du = o / static_cast<float>(dest.w);
            draw_mesh(picture, e, du, kSmearAlphaLeft);
            draw_mesh(picture, e, -du, kSmearAlphaRight);
        } else {
            SDL_Rect inside;
            // Narrowing the clip to where `dest` and `clip` overlap keeps the shifted copies from
            // spilling past the picture's edges; with no overlap the clip is left as it was.
            if (SDL_IntersectRect(&clip, &dest, &inside)) render_clip(&inside);
            const float x = static_cast<float>(dest.x), y = static_cast<float>(dest.y);
            const float w = static_cast<float>(dest.w), h = static_cast<float>(dest.h);
            render_texture_alpha(picture, kSmearAlphaLeft);
            render_copy_float(picture, x - o, y, w, h);
            render_texture_alpha(picture, kSmearAlphaRight);
            render_copy_float(picture, x + o, y, w, h);
            // The picture's own alpha and blend mode are reset, because the same texture is drawn
            // unblended on the next frame.
            render_texture_alpha(picture, 255);
            render_clip(&clip);
        }
        render_texture_blend(picture, RENDER_BLEND_NONE);
    }

    // The screen overlay, multiplied in.
    if (vfx_overlay_wanted(s.scanlines, s.mask, s.vignette) && fit_overlay(e, s, dest.w, dest.h)) {
        if (curved)
            draw_mesh(e.overlay, e, 0.0f, 255);
        else
            render_copy(e.overlay, nullptr, &dest);
    }

    // Glow, added.
    if (glow) {
        // The glow strength sets the alpha of the additive copy; the smallest target is stretched
        // over the whole picture.
        render_texture_alpha(e.glow[2], static_cast<uint8_t>(vfx_glow_alpha(s.glow)));
        render_copy(e.glow[2], nullptr, &dest);
    }
    render_clip(nullptr);
}

// Resets every cache key and the glow failure flag, so after a new renderer opens the overlay,
// glow targets and mesh are all made again.
void vfx_render_release() {
    EffectState& e = state();
    render_texture_destroy(e.overlay);
    for (RenderTexture*& t : e.glow) render_texture_destroy(t), t = nullptr;
    e.overlay = nullptr;
    e.overlay_w = e.overlay_h = 0;
    e.made_scanlines = e.made_mask = e.made_curvature = e.made_vignette = -1;
    e.overlay_ok = false;
    e.glow_failed = false;
    e.mesh_curvature = -1;
}
