/*
 * Keeps one file-wide state: the attached counters, the lights source, the frame-rate measurement,
 * the titles and the panel's texture. Each present reads the counters, settings and lights into
 * one snapshot. It measures the frame rate only while a figure needs it, and sets the window title
 * only when its text differs. When the panel is allowed, it lays out the lines, makes sure the
 * texture is big enough, draws into a pixel buffer, uploads that and copies it clipped to the
 * panel's region.
 */
#include "frontend/osd_sdl.h"
#include "frontend/render_sdl.h"

#include <SDL.h>

#include <vector>

#include "core/audio_ring.h"
#include "core/frame_handoff.h"
#include "core/region.h"
#include "frontend/settings.h"
#include "frontend/window.h"
#include "menu/canvas.h"

namespace {

struct OsdState {
    FrameHandoff* handoff = nullptr;
    AudioRing* ring = nullptr;
    void (*lights_source)(OsdLights&) = nullptr;
    OsdMeasure measure;
    std::string base_title = "VeltoNES 1.1";
    std::string last_title;  // empty: the next update sets the title
    bool panel_allowed = true;
    int region = 0;
    RenderTexture* texture = nullptr;
    // Size of the texture as created; it may exceed the panel and is reused while the panel fits.
    int texture_w = 0, texture_h = 0;
    std::vector<uint32_t> pixels;
};

OsdState g_osd;

OsdInputs gather_inputs() {
    OsdInputs in;
    in.now_ms = SDL_GetTicks();
    // Before osd_attach these counters stay zero.
    if (g_osd.handoff) in.frames_offered = g_osd.handoff->frames_offered.load(std::memory_order_relaxed);
    if (g_osd.ring) {
        in.audio_open = g_osd.ring->device_open.load(std::memory_order_relaxed);
        in.underruns = g_osd.ring->underruns.load(std::memory_order_relaxed);
        in.overruns = g_osd.ring->overruns.load(std::memory_order_relaxed);
    }
    // Uses the region last passed to osd_present, so osd_update_title alone keeps the previous
    // one.
    in.frame_ns = region_timing(g_osd.region).frame_ns;
    if (g_osd.lights_source) g_osd.lights_source(in.lights);
    return in;
}

bool measured(const OsdModes& m) {
    return m.fps != OSD_OFF || m.speed != OSD_OFF;
}

void set_title(const OsdModes& modes, const OsdInputs& in) {
    std::string title = osd_title(g_osd.base_title, modes, in, g_osd.measure);
    // Clearing last_title forces the next call through to the window.
    if (title == g_osd.last_title) return;
    g_osd.last_title = title;
    set_window_title_text(title);
}

// The panel's texture, at least w x h.
bool fit_texture(int w, int h) {
    // The texture only grows: with 512x256, a 600x300 panel recreates it at 600x300, and a later
    // 100x50 panel keeps that.
    if (g_osd.texture && w <= g_osd.texture_w && h <= g_osd.texture_h) return true;
    // A failed create leaves no texture and zero sizes, so the next present tries again.
    osd_close();
    int tw = w > 512 ? w : 512, th = h > 256 ? h : 256;
    g_osd.texture = render_texture_create(tw, th);
    if (!g_osd.texture) return false;
    render_texture_blend(g_osd.texture, RENDER_BLEND_ALPHA);
    render_texture_scale(g_osd.texture, true);
    g_osd.texture_w = tw;
    g_osd.texture_h = th;
    return true;
}

}  // namespace

void osd_attach(FrameHandoff& handoff, AudioRing& ring) {
    g_osd.handoff = &handoff;
    g_osd.ring = &ring;
}

void osd_set_base_title(const std::string& title) {
    g_osd.base_title = title;
    g_osd.last_title.clear();
}

void osd_set_panel_allowed(bool allowed) { g_osd.panel_allowed = allowed; }

void osd_set_lights_source(void (*fill)(OsdLights& lights)) { g_osd.lights_source = fill; }

OsdModes osd_modes_in_force() {
    const Settings& s = program_settings();
    OsdModes m;
    m.fps = s.fps.value;
    m.underruns = s.osd_underruns.value;
    m.overruns = s.osd_overruns.value;
    m.speed = s.osd_speed.value;
    m.size = s.osd_size.value;
    m.disk_light = s.disk_lights.value;
    m.tape_light = s.tape_lights.value;
    return m;
}

void osd_update_title() {
    OsdModes modes = osd_modes_in_force();
    OsdInputs in = gather_inputs();
    // While fps and speed are both off the measurement stands still, keeping its last figure.
    if (measured(modes)) osd_measure(g_osd.measure, in.now_ms, in.frames_offered);
    set_title(modes, in);
}

void osd_present(int out_w, int out_h, const Rect& picture, int region) {
    g_osd.region = region;
    OsdModes modes = osd_modes_in_force();
    OsdInputs in = gather_inputs();
    if (measured(modes)) osd_measure(g_osd.measure, in.now_ms, in.frames_offered);
    set_title(modes, in);
    // The title above is still updated while a menu page hides the panel.
    if (!g_osd.panel_allowed) return;
    std::vector<OsdLine> lines = osd_lines(modes, in, g_osd.measure);
    OsdPanel panel;
    if (!osd_place_panel(lines, modes.size, out_w, out_h, picture, panel)) return;
    if (!fit_texture(panel.w, panel.h)) return;
    // Zeroed each present to the panel's exact size; the upload's pitch is panel.w x 4 bytes.
    g_osd.pixels.assign(static_cast<size_t>(panel.w) * panel.h, 0);
    Canvas c{g_osd.pixels.data(), panel.w, panel.h};
    osd_draw_panel(c, lines);
    // Only the panel's corner of a possibly larger texture is uploaded and copied.
    SDL_Rect src{0, 0, panel.w, panel.h};
    if (!render_texture_update(g_osd.texture, &src, c.pixels, panel.w * 4)) return;
    SDL_Rect clip{panel.region.x, panel.region.y, panel.region.w, panel.region.h};
    SDL_Rect dest{panel.dest.x, panel.dest.y, panel.dest.w, panel.dest.h};
    render_clip(&clip);
    render_copy(g_osd.texture, &src, &dest);
    // Clipping is reset so later drawing, such as the menu's overlay, is not confined to the
    // panel.
    render_clip(nullptr);
}

void osd_close() {
    if (g_osd.texture) render_texture_destroy(g_osd.texture);
    g_osd.texture = nullptr;
    g_osd.texture_w = g_osd.texture_h = 0;
}
