/*
 * Owns the program's single window, renderer, textures and audio device through global state used
 * on the main thread. Each present follows one path: present or present_picture calls
 * draw_picture, which places the picture, runs update_picture (the GPU filters or the processor
 * pipeline into the game texture), draws it with vfx_render_picture, then adds the bezel, the
 * on-screen info and the menu hook before render_present shows the frame. Audio runs separately:
 * SDL's thread calls audio_callback, which drains the sample ring and applies the atomic volume.
 * open_window must succeed before anything is presented, and close_window frees effect and info
 * textures before the renderer closes.
 */
#include <SDL.h>

#include <atomic>
#include <cstdio>
#include <cstring>

#include "core/audio_ring.h"
#include "core/frame_handoff.h"
#include "frontend/bezel_sdl.h"
#include "frontend/gpu_sdl.h"
#include "frontend/osd_sdl.h"
#include "frontend/render_sdl.h"
#include "frontend/vfx_render_sdl.h"
#include "frontend/view_geometry.h"
#include "frontend/window.h"
#include "input/aim_geometry.h"
#include "video/gl_filters.h"
#include "video/palette.h"
#include "video/pipeline.h"
#include "video/video_settings.h"

namespace {

struct WindowState {
    SDL_Window* window = nullptr;
    // True once render_open succeeded; present and present_picture do nothing while it is false.
    bool renderer = false;
    RenderTexture* game = nullptr;      // the processor's picture
    RenderTexture* canvas = nullptr;
    // Points at `game` on the processor path or at the GPU filters' texture; close_window only
    // clears it, since it is destroyed as `game` or not at all.
    RenderTexture* picture = nullptr;   // what is drawn: `game` or the GPU filters' picture
    int view_mode = 0;
    bool fullscreen = false;
    // The game texture's size and scaling, and whether it holds a picture.
    int texture_w = 0, texture_h = 0;
    bool texture_linear = false;
    bool picture_linear = false;  // the shown picture's own scale mode
    bool have_picture = false;
    // Recorded on every draw with the output size below, so mouse positions can be mapped to the
    // picture even when the window's size in pixels differs.
    Rect last_picture{0, 0, 0, 0};   // renderer output pixels, for aiming
    int last_output_w = 0, last_output_h = 0;
};

WindowState g_win;
PresentHooks g_hooks;
AimSource g_aim = nullptr;

struct AudioState {
    SDL_AudioDeviceID device = 0;
    AudioRing* ring = nullptr;
    // Atomic because the audio callback reads it on SDL's thread while the main thread sets it.
    std::atomic<int> volume{100};
};

AudioState g_audio;

// The window icon: a 64 x 64 picture of a controller pad in the program's colours.
void make_icon(uint32_t* icon) {
    for (int y = 0; y < 64; y++) {
        for (int x = 0; x < 64; x++) {
            uint32_t c = 0x00000000;
            bool body = y >= 18 && y < 46 && x >= 4 && x < 60;
            if (body) c = 0xFF3A3A46;
            bool cross = (x >= 12 && x < 26 && y >= 29 && y < 35) || (x >= 16 && x < 22 && y >= 25 && y < 39);
            if (cross) c = 0xFF101014;
            int dx1 = x - 44, dy1 = y - 36, dx2 = x - 52, dy2 = y - 30;
            if (dx1 * dx1 + dy1 * dy1 < 16 || dx2 * dx2 + dy2 * dy2 < 16) c = 0xFFD83A3A;
            if (body && y >= 30 && y < 33 && ((x >= 29 && x < 33) || (x >= 35 && x < 39))) c = 0xFF8A8A96;
            icon[y * 64 + x] = c;
        }
    }
}

}  // namespace

// Scales the last picture rectangle by window size over output size: with a 1536 x 1440 output in
// a 768 x 720 window, an x of 100 becomes 50.
bool picture_rect_in_window(int& x, int& y, int& w, int& h) {
    int ww = 0, wh = 0;
    if (!g_win.window || g_win.last_output_w <= 0 || g_win.last_output_h <= 0) return false;
    SDL_GetWindowSize(g_win.window, &ww, &wh);
    // The renderer may have more pixels than the window on high-density screens.
    const Rect& p = g_win.last_picture;
    x = static_cast<int>(static_cast<int64_t>(p.x) * ww / g_win.last_output_w);
    y = static_cast<int>(static_cast<int64_t>(p.y) * wh / g_win.last_output_h);
    w = static_cast<int>(static_cast<int64_t>(p.w) * ww / g_win.last_output_w);
    h = static_cast<int>(static_cast<int64_t>(p.h) * wh / g_win.last_output_h);
    return true;
}

namespace {

void sdl_error() { std::printf("VeltoNES: SDL error: %s\n", SDL_GetError()); }

void audio_callback(void*, Uint8* stream, int bytes) {
    // Two bytes per 16-bit mono sample.
    int n = bytes / 2;
    auto* out = reinterpret_cast<int16_t*>(stream);
    AudioRing* ring = g_audio.ring;
    // Without a ring the device plays silence.
    if (!ring) {
        std::memset(stream, 0, static_cast<size_t>(bytes));
        return;
    }
    take_samples(*ring, out, static_cast<uint32_t>(n));
    int volume = g_audio.volume.load(std::memory_order_relaxed);
    // The volume is applied after the samples are taken, one sample at a time, on SDL's audio
    // thread.
    for (int i = 0; i < n; i++) out[i] = scale_volume(out[i], volume);
}

// The game texture at the filter's output size and screen scaling: a new
// size makes a new texture; without one nothing is drawn for the picture.
bool fit_texture(int w, int h, bool linear) {
    if (!g_win.game || w != g_win.texture_w || h != g_win.texture_h) {
        if (g_win.game) render_texture_destroy(g_win.game);
        g_win.game = render_texture_create(w, h);
        // Zero sizes after a failed creation make the next call try again.
        g_win.texture_w = g_win.game ? w : 0;
        g_win.texture_h = g_win.game ? h : 0;
        if (!g_win.game) {
            sdl_error();
            return false;
        }
        // Storing the opposite mode makes the check below always set the scale mode on a newly
        // made texture.
        g_win.texture_linear = !linear;  // a new texture takes its scale mode below
    }
    if (linear != g_win.texture_linear) {
        render_texture_scale(g_win.game, linear);
        g_win.texture_linear = linear;
    }
    return true;
}

// Runs the picture pipeline when a new frame came, or when a palette or
// setting change (or sharp smooth's factor) asks for the shown frame again.
void update_picture(const uint16_t* cells, bool fresh, int picture_height) {
    VideoPipeline& pipeline = video_pipeline();
    // The acquire load pairs with the release store of whichever code requests a refilter, so the
    // new palette is seen with the flag.
    bool refilter = palette_state().refilter_pending.load(std::memory_order_acquire);
    // A new picture height (the sharp smooth factor depends on it) also makes the shown frame
    // filter again.
    if (pipeline.set_picture_height(picture_height)) refilter = true;
    // Nothing new and a picture already there: the previous result is drawn again.
    if (!fresh && !refilter && g_win.have_picture) return;
    // A refilter of the frame already shown, not a new one.
    bool same_frame = !fresh && g_win.have_picture;
    // Cleared first, so a filter that fails leaves no picture drawn this frame.
    g_win.have_picture = false;
    if (render_gpu_active()) {
        // On the GPU path the pending flag is cleared here, before filtering.
        palette_state().refilter_pending.store(false, std::memory_order_release);
        GpuPicture pic = gpu_filter_frame(cells, colour_table(), kColourTableSize, pipeline.sharp_smooth_factor(), same_frame);
        if (!pic.texture) return;
        // The GPU texture is wrapped for the drawing calls; `game` stays unused on this path.
        g_win.picture = render_texture_for_gpu(pic.texture, pic.width, pic.height);
        render_texture_scale(g_win.picture, pic.bilinear);
        g_win.picture_linear = pic.bilinear;
        g_win.have_picture = true;
        return;
    }
    PipelinePicture pic = pipeline.filter_frame(cells, same_frame);
    if (!fit_texture(pic.width, pic.height, pic.bilinear)) return;
    render_texture_update(g_win.game, nullptr, pic.pixels, pic.width * 4);
    g_win.picture = g_win.game;
    // The picture's scale mode is the one fit_texture just gave the game texture.
    g_win.picture_linear = g_win.texture_linear;
    g_win.have_picture = true;
}

// The light gun's or the tablet's aim: a white cross with a black outline.
void draw_aim_cross(const Rect& pic) {
    int ax = -1, ay = -1;
    // No aim source, or the source says no cross is to show: nothing is drawn.
    if (!g_aim || !g_aim(&ax, &ay)) return;
    AimBar bars[4];
    // The bars are computed with the curvature, so the cross sits where the curved picture shows
    // the aimed pixel.
    if (!aim_cross_bars(AimRect{pic.x, pic.y, pic.w, pic.h}, video_settings().curvature, ax, ay, bars)) return;
    for (const AimBar& b : bars) {
        uint8_t v = b.white ? 255 : 0;
        render_draw_colour(v, v, v, 255);
        SDL_Rect r{b.x, b.y, b.w, b.h};
        render_fill(r);
    }
    // Leaves the draw colour black, the colour draw_picture sets after clearing.
    render_draw_colour(0, 0, 0, 255);
}

void draw_picture(const uint16_t* cells, bool fresh, int region) {
    int w = 0, h = 0;
    render_output_size(&w, &h);
    Rect area{0, 0, w, h};
    bool stretch = (g_win.view_mode & VIEW_STRETCH) != 0;
    // A menu page puts the picture into its preview box, on dark grey.
    bool in_page = g_hooks.picture_area && g_hooks.picture_area(w, h, &area.x, &area.y, &area.w, &area.h);
    if (in_page) stretch = true;
    // The clear colour is dark grey behind a preview box and black otherwise, over the whole
    // output.
    render_draw_colour(in_page ? 32 : 0, in_page ? 32 : 0, in_page ? 36 : 0, 255);
    render_clip(nullptr);
    render_clear();
    render_draw_colour(0, 0, 0, 255);
    Rect pic = picture_rect(area, stretch);
    // A bezel puts the picture into its screen hole, in the TV's shape.
    if (bezel_frame(area, pic)) stretch = false;
    // Recorded before filtering, so the aiming rectangle is there even when no picture could be
    // made.
    g_win.last_picture = pic;
    g_win.last_output_w = w;
    g_win.last_output_h = h;
    // The picture's height on screen is passed to the pipeline.
    update_picture(cells, fresh, pic.h);
    bezel_draw(true);
    Rect visible = pic;
    // Without a filtered picture (no texture) the menu is still drawn.
    if (g_win.have_picture) {
        int border = palette_state().border_mode;
        ScreenRect dest{pic.x, pic.y, pic.w, pic.h};
        ScreenRect clip{};
        // Turns the border setting and region into where the full frame goes (`dest`) and the part
        // left visible (`clip`).
        border_destination(ScreenRect{pic.x, pic.y, pic.w, pic.h}, dest, clip, border_rect(border, region), border,
                           !stretch);
        SDL_Rect clip_rect{clip.x, clip.y, clip.w, clip.h};
        SDL_Rect dest_rect{dest.x, dest.y, dest.w, dest.h};
        vfx_render_picture(g_win.picture, dest_rect, clip_rect, g_win.picture_linear);
        // The info panel is placed by the visible part of the picture, not by the full frame.
        visible = Rect{clip.x, clip.y, clip.w, clip.h};
        draw_aim_cross(pic);
    }
    bezel_draw(false);
    osd_present(w, h, visible, region);
    if (g_hooks.overlay) g_hooks.overlay(g_win.canvas, w, h);
}

}  // namespace

bool open_window(const WindowConfig& config) {
    // The hints have to be set before the renderer is created to take effect on it.
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "opengl");
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
    SDL_SetHint(SDL_HINT_RENDER_VSYNC, config.vsync ? "1" : "0");
    GpuCacheScope shader_cache;
    // 768 x 720 is the 256 x 240 frame at three times its size.
    g_win.window = SDL_CreateWindow("VeltoNES", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 768, 720,
                                    SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE);
    if (!g_win.window) {
        sdl_error();
        return false;
    }
    // Static, so the pixels outlive this call.
    static uint32_t icon[64 * 64];
    make_icon(icon);
    // The pitch is 64 pixels of 4 bytes each.
    if (SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(icon, 64, 64, 32, 256, SDL_PIXELFORMAT_ARGB8888)) {
        SDL_SetWindowIcon(g_win.window, s);
        SDL_FreeSurface(s);
    }
    g_win.renderer = render_open(g_win.window, config.vsync);
    if (!g_win.renderer) {
        sdl_error();
        // Each failure goes through close_window, which checks every resource before freeing it,
        // so a partly opened window is closed cleanly.
        close_window();
        return false;
    }
    g_win.have_picture = false;
    // The first game texture is the console frame's size with nearest scaling; update_picture
    // resizes it to the filter's output.
    if (!fit_texture(kFrameWidth, kFrameHeight, false)) {
        close_window();
        return false;
    }
    g_win.canvas = render_texture_create(kCanvasTextureW, kCanvasTextureH);
    if (!g_win.canvas) {
        sdl_error();
        close_window();
        return false;
    }
    // The menu canvas is scaled linearly and alpha blended over the picture.
    render_texture_scale(g_win.canvas, true);
    render_texture_blend(g_win.canvas, RENDER_BLEND_ALPHA);
    render_draw_colour(0, 0, 0, 255);
    return true;
}

void close_window() {
    // Effect, info and bezel resources go before render_close, then the window.
    vfx_render_release();
    osd_close();
    if (g_win.game) render_texture_destroy(g_win.game);
    if (g_win.canvas) render_texture_destroy(g_win.canvas);
    bezel_forget();
    if (g_win.renderer) render_close();
    if (g_win.window) SDL_DestroyWindow(g_win.window);
    g_win.game = g_win.canvas = g_win.picture = nullptr;
    g_win.texture_w = g_win.texture_h = 0;
    g_win.have_picture = false;
    g_win.renderer = false;
    g_win.window = nullptr;
}

bool window_is_open() { return g_win.window != nullptr; }

void set_present_hooks(const PresentHooks& hooks) { g_hooks = hooks; }

void set_aim_source(AimSource source) { g_aim = source; }

SDL_Window* window_handle() { return g_win.window; }

void set_view_mode(int mode) {
    // Only the two view bits are kept.
    mode &= 3;
    g_win.view_mode = mode;
    bool want_full = (mode & VIEW_FULLSCREEN) != 0;
    // Full screen is switched only on a change, to the desktop's own resolution. Without a window
    // only the mode is stored and `fullscreen` stays as it was, so a later call with the window
    // open applies it.
    if (g_win.window && want_full != g_win.fullscreen) {
        SDL_SetWindowFullscreen(g_win.window, want_full ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
        g_win.fullscreen = want_full;
    }
}

int view_mode() { return g_win.view_mode; }

void set_window_title_text(const std::string& title) {
    if (g_win.window) SDL_SetWindowTitle(g_win.window, title.c_str());
}

void set_window_size(int w, int h) {
    if (g_win.window) SDL_SetWindowSize(g_win.window, w, h);
}

bool present(FrameHandoff& handoff, int region) {
    if (!g_win.renderer) return false;
    const FramePicture* frame = take_new_frame(handoff);
    // read_slot names the newest frame taken, or the one shown last time.
    draw_picture(handoff.buffers[handoff.read_slot].cells, frame != nullptr, region);
    render_present();
    return frame != nullptr;
}

void present_picture(const uint16_t* cells, int region, std::vector<uint8_t>* read_back, int* w, int* h) {
    if (!g_win.renderer) return;
    // Always treated as a new frame, so the given cells are filtered.
    draw_picture(cells, true, region);
    if (read_back) {
        int ow = 0, oh = 0;
        render_output_size(&ow, &oh);
        std::vector<uint32_t> argb;
        // The buffer is zeroed first, so it stays black if reading the pixels fails.
        read_back->assign(static_cast<size_t>(ow) * oh * 3, 0);
        if (render_read_pixels(argb, ow, oh)) {
            // Each ARGB pixel is split into R, G and B bytes; alpha is dropped.
            for (size_t i = 0; i < static_cast<size_t>(ow) * oh; i++) {
                uint32_t p = argb[i];
                (*read_back)[i * 3] = static_cast<uint8_t>(p >> 16);
                (*read_back)[i * 3 + 1] = static_cast<uint8_t>(p >> 8);
                (*read_back)[i * 3 + 2] = static_cast<uint8_t>(p);
            }
        }
        // The output size is reported even when the read fails.
        if (w) *w = ow;
        if (h) *h = oh;
    }
    // The pixels are read before render_present swaps the buffers.
    render_present();
}

bool open_audio(AudioRing& ring) {
    // Set before the device opens, so the first callback already finds the ring.
    g_audio.ring = &ring;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        std::printf("VeltoNES: no audio (%s) - pacing by clock\n", SDL_GetError());
        // device_open false makes the rest of the program pace by the clock.
        ring.device_open.store(false);
        return false;
    }
    SDL_AudioSpec want{}, have{};
    want.freq = 48000;
    want.format = AUDIO_S16LSB;
    want.channels = 1;
    want.samples = 1024;
    want.callback = audio_callback;
    g_audio.device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (!g_audio.device) {
        std::printf("VeltoNES: no audio (%s) - pacing by clock\n", SDL_GetError());
        ring.device_open.store(false);
        return false;
    }
    ring.device_open.store(true);
    // The ring's target fill becomes 1.5 device buffers, only when that exceeds 1400, capped at
    // 8192: 1024 samples give 1536, which is stored; 512 give 768, and the target is left as it
    // was.
    uint32_t fill = static_cast<uint32_t>(have.samples) * 3 / 2;
    if (fill > 1400) ring.target_fill.store(fill > 8192 ? 8192 : fill);
    std::printf("VeltoNES: audio %d Hz, %d-sample device buffer\n", have.freq, have.samples);
    // The device starts paused; unpausing starts the callbacks.
    SDL_PauseAudioDevice(g_audio.device, 0);
    return true;
}

void close_audio() {
    if (g_audio.device) SDL_CloseAudioDevice(g_audio.device);
    g_audio.device = 0;
}

// A relaxed store is enough: the callback needs only the value, not an order with other data.
void set_audio_volume(int percent) { g_audio.volume.store(percent, std::memory_order_relaxed); }
