/*
 * Draws one frame of the picture with SDL, keeping every texture and the curvature mesh in one
 * state that lasts between frames and is rebuilt only when the settings or sizes it was made for
 * change. Each frame first refreshes the glow chain from the picture, then draws the picture flat
 * or through the mesh, adds the blended smear copies, multiplies in the overlay and adds the
 * smallest glow texture. The picture texture is left unblended, at alpha 255 and in the scale mode
 * given by linear. vfx_release drops the textures so the next draw makes them again.
 */
#include <SDL.h>

#include <cstdio>
#include <memory>

#include "video/vfx.h"
#include "video/vfx_draw.h"
#include "video/video_settings.h"

namespace {

// 33 x 25 = 825 vertices and 32 x 24 cells of two triangles each, 4608 indices.
constexpr int kMeshVertices = (kCurveColumns + 1) * (kCurveRows + 1);
constexpr int kMeshIndices = kCurveColumns * kCurveRows * 6;

struct EffectState {
    // Overlay texture and what it was made for.
    SDL_Texture* overlay = nullptr;
    int overlay_w = 0, overlay_h = 0;
    // -1 means never made, so the first call never matches the cached settings.
    int made_scanlines = -1, made_mask = -1, made_curvature = -1, made_vignette = -1;
    // The last fit_overlay result for the cached settings, returned as it is while nothing
    // changes.
    bool overlay_ok = false;
    OverlayBuffer overlay_buffer;
    // Glow targets 256 x 240, 128 x 120, 64 x 60; off for the run when they cannot be made.
    SDL_Texture* glow[3] = {nullptr, nullptr, nullptr};
    // Stays set after one failed creation so the targets are not tried every frame; vfx_release
    // clears it.
    bool glow_failed = false;
    // The curvature mesh and what it was made for.
    SDL_Vertex mesh[kMeshVertices];
    // Scratch vertices that draw_mesh shifts and tints, leaving the cached mesh unchanged.
    SDL_Vertex copy[kMeshVertices];
    int indices[kMeshIndices];
    int mesh_curvature = -1;
    SDL_Rect mesh_rect{0, 0, 0, 0};
};

EffectState& state() {
    // Made on the first call and kept until the program ends.
    static std::unique_ptr<EffectState> s = std::make_unique<EffectState>();
    return *s;
}

bool same_rect(const SDL_Rect& a, const SDL_Rect& b) { return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h; }

void make_mesh(EffectState& e, int curvature, const SDL_Rect& r) {
    // The mesh depends only on curvature and rectangle, so an unchanged pair reuses the earlier
    // vertices and indices.
    if (e.mesh_curvature == curvature && same_rect(e.mesh_rect, r)) return;
    for (int j = 0; j <= kCurveRows; j++)
        for (int i = 0; i <= kCurveColumns; i++) {
            SDL_Vertex& v = e.mesh[j * (kCurveColumns + 1) + i];
            vfx_curve_vertex(i, j, curvature, static_cast<float>(r.x), static_cast<float>(r.y),
                             static_cast<float>(r.w), static_cast<float>(r.h), v.position.x, v.position.y);
            // Texture coordinates stay on an even grid and only positions bend, so the flat
            // picture is stretched into the curved shape.
            v.tex_coord = SDL_FPoint{static_cast<float>(i) / kCurveColumns, static_cast<float>(j) / kCurveRows};
            v.color = SDL_Color{255, 255, 255, 255};
        }
    int n = 0;
    for (int j = 0; j < kCurveRows; j++)
        for (int i = 0; i < kCurveColumns; i++) {
            int a = j * (kCurveColumns + 1) + i, b = a + 1, c = a + kCurveColumns + 1, d = c + 1;
            // Two triangles per cell, a-b-c and b-d-c, with a and b the cell's top corners and c
            // and d its bottom ones.
            int quad[6] = {a, b, c, b, d, c};
            for (int q : quad) e.indices[n++] = q;
        }
    e.mesh_curvature = curvature;
    e.mesh_rect = r;
}

// The mesh drawn with `texture`; `shift` moves the picture sideways inside
// the curved shape (texture units), so smear copies never leave it.
void draw_mesh(SDL_Renderer* renderer, SDL_Texture* texture, EffectState& e, float shift, Uint8 alpha) {
    for (int k = 0; k < kMeshVertices; k++) {
        e.copy[k] = e.mesh[k];
        float u = e.mesh[k].tex_coord.x - shift;
        // Clamping keeps shifted coordinates inside the texture, so edge columns repeat instead of
        // the copy sliding out of the curved shape.
        e.copy[k].tex_coord.x = u < 0 ? 0 : u > 1 ? 1 : u;
        // The vertex alpha is the copy's opacity.
        e.copy[k].color.a = alpha;
    }
    SDL_RenderGeometry(renderer, texture, e.copy, kMeshVertices, e.indices, kMeshIndices);
}

bool make_glow_targets(SDL_Renderer* renderer, EffectState& e) {
    // glow[0] is set only while all three targets exist, since any failure destroys every one
    // already made.
    if (e.glow[0]) return true;
    if (e.glow_failed) return false;
    static constexpr int kSizes[3][2] = {{256, 240}, {128, 120}, {64, 60}};
    for (int i = 0; i < 3; i++) {
        e.glow[i] = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, kSizes[i][0],
                                      kSizes[i][1]);
        if (!e.glow[i]) {
            std::printf("VeltoNES: glow is off for this run (%s)\n", SDL_GetError());
            for (SDL_Texture*& t : e.glow)
                if (t) SDL_DestroyTexture(t), t = nullptr;
            e.glow_failed = true;
            return false;
        }
        SDL_SetTextureScaleMode(e.glow[i], SDL_ScaleModeLinear);
        // Only the smallest target adds when drawn to the window; the others overwrite what they
        // are copied into.
        SDL_SetTextureBlendMode(e.glow[i], i == 2 ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_NONE);
    }
    return true;
}

void update_glow(SDL_Renderer* renderer, SDL_Texture* picture, EffectState& e, bool linear) {
    // Linear filtering makes each copy into a smaller target average the pixels it shrinks; the
    // picture's scale mode is put back at the end.
    SDL_SetTextureScaleMode(picture, SDL_ScaleModeLinear);
    SDL_SetTextureBlendMode(picture, SDL_BLENDMODE_NONE);
    SDL_SetRenderTarget(renderer, e.glow[0]);
    SDL_RenderCopy(renderer, picture, nullptr, nullptr);
    SDL_SetRenderTarget(renderer, e.glow[1]);
    SDL_RenderCopy(renderer, e.glow[0], nullptr, nullptr);
    SDL_SetRenderTarget(renderer, e.glow[2]);
    SDL_SetTextureBlendMode(e.glow[1], SDL_BLENDMODE_NONE);
    SDL_RenderCopy(renderer, e.glow[1], nullptr, nullptr);
    // Back to the window, so the following draws land on the screen.
    SDL_SetRenderTarget(renderer, nullptr);
    SDL_SetTextureScaleMode(picture, linear ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
}

// The overlay at the picture's size; false when none is drawn.
bool fit_overlay(SDL_Renderer* renderer, EffectState& e, const VideoSettings& s, int w, int h) {
    bool linear = s.curvature > 0;
    // Any change of size, scanlines, mask, vignette or curvature refills the overlay; otherwise
    // the last outcome is reused.
    if (e.overlay && w == e.overlay_w && h == e.overlay_h && s.scanlines == e.made_scanlines &&
        s.mask == e.made_mask && s.vignette == e.made_vignette && linear == (e.made_curvature > 0) &&
        s.curvature == e.made_curvature)
        return e.overlay_ok;
    // Settings are recorded before the size checks, and overlay_ok stays false until the texture
    // is filled.
    e.made_scanlines = s.scanlines;
    e.made_mask = s.mask;
    e.made_vignette = s.vignette;
    e.made_curvature = s.curvature;
    e.overlay_ok = false;
    if (w <= 0 || h <= 0 || w > kOverlayMaxWidth) return false;
    // A new texture only on a size change; a settings change alone rewrites the pixels of the
    // existing one.
    if (!e.overlay || w != e.overlay_w || h != e.overlay_h) {
        if (e.overlay) SDL_DestroyTexture(e.overlay);
        e.overlay = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, w, h);
        e.overlay_w = e.overlay ? w : 0;
        e.overlay_h = e.overlay ? h : 0;
        if (!e.overlay) return false;
        // MOD blending multiplies the colour already drawn by the overlay's colour, so white
        // overlay pixels leave the picture as it is.
        SDL_SetTextureBlendMode(e.overlay, SDL_BLENDMODE_MOD);
    }
    const uint32_t* pixels = vfx_fill_overlay(e.overlay_buffer, w, h, s.scanlines, s.mask, s.vignette != 0);
    // vfx_fill_overlay rejects the same sizes already turned away above, so it does not return
    // nullptr here; rows are w x 4 bytes apart.
    SDL_UpdateTexture(e.overlay, nullptr, pixels, w * 4);
    // Through the mesh the overlay is resampled onto curved triangles, so it is filtered linearly
    // there and kept sharp when flat.
    SDL_SetTextureScaleMode(e.overlay, linear ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
    e.overlay_ok = true;
    return true;
}

}  // namespace

void vfx_draw_picture(SDL_Renderer* renderer, SDL_Texture* picture, const SDL_Rect& dest, const SDL_Rect& clip,
                      bool linear) {
    const VideoSettings& s = video_settings();
    EffectState& e = state();
    // The glow chain is filled from the picture before anything reaches the window, since
    // update_glow switches render targets and ends on the window.
    bool glow = s.glow > 0 && make_glow_targets(renderer, e);
    if (glow) update_glow(renderer, picture, e, linear);
    bool curved = s.curvature > 0;
    if (curved) make_mesh(e, s.curvature, dest);

    SDL_RenderSetClipRect(renderer, &clip);
    // The picture, without blending.
    SDL_SetTextureBlendMode(picture, SDL_BLENDMODE_NONE);
    if (curved)
        draw_mesh(renderer, picture, e, 0.0f, 255);
    else
        SDL_RenderCopy(renderer, picture, nullptr, &dest);

    // Smear: two faint copies shifted left and right.
    if (s.smoothing > 0 && dest.w > 0) {
        float o = vfx_smear_offset(s.smoothing, dest.w);
        SDL_SetTextureBlendMode(picture, SDL_BLENDMODE_BLEND);
        if (curved) {
            // The pixel shift becomes texture units: 4 pixels on a 1024-wide dest is 4 / 1024 of
            // the texture.
            float du = o / static_cast<float>(dest.w);
            draw_mesh(renderer, picture, e, du, kSmearAlphaLeft);
            draw_mesh(renderer, picture, e, -du, kSmearAlphaRight);
        } else {
            SDL_Rect inside;
            // Flat copies are clipped to the visible part of dest so they never spill past the
            // picture; if clip and dest do not meet, the clip stays.
            if (SDL_IntersectRect(&clip, &dest, &inside)) SDL_RenderSetClipRect(renderer, &inside);
            SDL_FRect left{static_cast<float>(dest.x) - o, static_cast<float>(dest.y), static_cast<float>(dest.w),
                           static_cast<float>(dest.h)};
            SDL_FRect right = left;
            right.x = static_cast<float>(dest.x) + o;
            SDL_SetTextureAlphaMod(picture, kSmearAlphaLeft);
            SDL_RenderCopyF(renderer, picture, nullptr, &left);
            SDL_SetTextureAlphaMod(picture, kSmearAlphaRight);
            SDL_RenderCopyF(renderer, picture, nullptr, &right);
            // Alpha, then clip, then blend mode are put back, so the overlay and the next frame
            // see the picture unmodulated.
            SDL_SetTextureAlphaMod(picture, 255);
            SDL_RenderSetClipRect(renderer, &clip);
        }
        SDL_SetTextureBlendMode(picture, SDL_BLENDMODE_NONE);
    }

    // The screen overlay, multiplied in.
    if (vfx_overlay_wanted(s.scanlines, s.mask, s.vignette) && fit_overlay(renderer, e, s, dest.w, dest.h)) {
        // Drawn through the same mesh so scanlines and mask bend with the picture.
        if (curved)
            draw_mesh(renderer, e.overlay, e, 0.0f, 255);
        else
            SDL_RenderCopy(renderer, e.overlay, nullptr, &dest);
    }

    // Glow, added.
    if (glow) {
        SDL_SetTextureAlphaMod(e.glow[2], static_cast<Uint8>(vfx_glow_alpha(s.glow)));
        // Stretched from 64 x 60 over the whole dest rectangle, also when the picture is curved.
        SDL_RenderCopy(renderer, e.glow[2], nullptr, &dest);
    }
    // Clipping is cleared so later draws to the window are not limited to the picture.
    SDL_RenderSetClipRect(renderer, nullptr);
}

void vfx_release() {
    EffectState& e = state();
    // Textures go and the cached settings return to -1, so the next draw builds overlay, mesh and
    // glow targets again and glow is tried once more; the overlay's pixel buffer is kept.
    if (e.overlay) SDL_DestroyTexture(e.overlay);
    for (SDL_Texture*& t : e.glow)
        if (t) SDL_DestroyTexture(t), t = nullptr;
    e.overlay = nullptr;
    e.overlay_w = e.overlay_h = 0;
    e.made_scanlines = e.made_mask = e.made_curvature = e.made_vignette = -1;
    e.glow_failed = false;
    e.mesh_curvature = -1;
}
