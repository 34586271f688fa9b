/*
 * Chooses, loads and places the bezel picture around the game picture on each frame. bezel_frame
 * decides once, from environment variables, whether bezels are used at all. It then picks the
 * wanted bezel from the video presets, loads it only when that choice differs from the one loaded,
 * and fits it into the given area. bezel_draw draws that placement, either before or after the
 * picture. All of this state lives in the single file-level BezelState, and bezel_forget sets
 * loaded_for to -2 so that the next bezel_frame loads again.
 */
#include "video/video_presets.h"
#include "frontend/bezel_sdl.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "frontend/log.h"
#include "frontend/paths.h"
#include "frontend/render_sdl.h"
#include "frontend/settings.h"
#include "video/bezel.h"
#include "video/video_settings.h"

namespace {

enum Support : int { SUPPORT_UNKNOWN, SUPPORT_ON, SUPPORT_OFF };

struct BezelState {
    int support = SUPPORT_UNKNOWN;
    // Compared with each frame's wanted choice; any mismatch, including the -2 set by
    // bezel_forget, triggers a reload.
    int loaded_for = -1;  // -2: forget and reload
    BezelLoader loader;
    BezelImage image;
    RenderTexture* texture = nullptr;
    BezelPlacement placed;
    bool shown = false;
};

BezelState g_bezel;

bool starts_with_one(const char* v) { return v && v[0] == '1'; }

int decide_support() {
    if (starts_with_one(std::getenv("VELTO_NO_BEZEL"))) return SUPPORT_OFF;
    // In screenshot mode bezels stay off unless VELTO_SHOT_BEZEL starts with '1'.
    if (std::getenv("VELTO_SHOT") && !starts_with_one(std::getenv("VELTO_SHOT_BEZEL"))) return SUPPORT_OFF;
    return SUPPORT_ON;
}

void drop_texture() {
    if (g_bezel.texture) render_texture_destroy(g_bezel.texture);
    g_bezel.texture = nullptr;
}

void load(int preset) {
    drop_texture();
    g_bezel.image = BezelImage{};
    // A negative choice leaves the image and texture cleared, so bezel_frame returns false and no
    // bezel is shown.
    if (preset < 0) return;
    if (!bezel_load(g_bezel.loader, program_dir() + "bezels/", preset, g_bezel.image)) return;
    g_bezel.texture = render_texture_create(g_bezel.image.width, g_bezel.image.height);
    if (!g_bezel.texture ||
        !render_texture_update(g_bezel.texture, nullptr, g_bezel.image.argb.get(), g_bezel.image.width * 4)) {
        log_warn("bezel", "the bezel texture could not be made", bezel_file(program_dir() + "bezels/", preset).c_str());
        drop_texture();
        return;
    }
    render_texture_blend(g_bezel.texture, RENDER_BLEND_ALPHA);
    render_texture_scale(g_bezel.texture, true);
}

}  // namespace

bool bezel_frame(const Rect& area, Rect& picture) {
    g_bezel.shown = false;
    // Decided on the first call and cached; later changes to the environment are not seen.
    if (g_bezel.support == SUPPORT_UNKNOWN) g_bezel.support = decide_support();
    if (g_bezel.support != SUPPORT_ON) return false;
    // The look in use has its own bezel; Custom settings and user presets
    // use the chosen one (a user preset's choice is copied there when applied).
    const VideoPresetState& presets = video_presets();
    int wanted = kBezelNone;
    if (presets.bezel_enabled) {
        wanted = current_preset();
        if (wanted < 0 || wanted >= kReadyPresetCount) wanted = presets.custom_bezel;
    }
    if (wanted != g_bezel.loaded_for) {
        load(wanted);
        g_bezel.loaded_for = wanted;
    }
    if (!g_bezel.texture) return false;
    g_bezel.placed = bezel_place(area, g_bezel.image);
    if (!g_bezel.placed.shown) return false;
    picture = bezel_fit_picture(g_bezel.placed, video_settings().curvature);
    g_bezel.shown = true;
    return true;
}

void bezel_draw(bool under) {
    if (!g_bezel.shown || !g_bezel.texture) return;
    // A picture without a transparent screen would hide the game: it is
    // drawn under the picture as a backdrop instead of over it.
    if (under == g_bezel.image.real_hole) return;
    const Rect& r = g_bezel.placed.bezel;
    SDL_Rect dest{r.x, r.y, r.w, r.h};
    render_copy(g_bezel.texture, nullptr, &dest);
}

void bezel_forget() {
    drop_texture();
    g_bezel.loaded_for = -2;
    g_bezel.shown = false;
}

bool bezel_shown() { return g_bezel.shown; }
