/*
 * Runs a headless screenshot or timing run, controlled by the VELTO_SHOT* environment variables.
 * It opens a real window at the requested size and view, then shows the latest emulated frame, or
 * the test pattern, through the normal picture path. It then either times repeated presents or
 * reads the output back into a PPM file. The window and SDL's video subsystem are closed again
 * before it returns.
 */
#include <SDL.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/emu_thread.h"
#include "core/frame_loop.h"
#include "frontend/render_sdl.h"
#include "frontend/screenshot.h"
#include "frontend/window.h"
#include "menu/menu_sdl.h"
#include "video/vfdump.h"
#include "video/video_settings.h"

namespace {

// Drains the event queue so that window resizes and view changes are handled before drawing.
void pump_events() {
    SDL_Event ev;
    while (SDL_PollEvent(&ev)) {
    }
}

}  // namespace

// Writes to path + ".tmp" and renames it into place only if the write and the close both
// succeeded. On any failure the temporary file is removed, so a half-written file never takes the
// target's name.
bool write_ppm_file(const char* path, const std::vector<uint8_t>& rgb, int w, int h) {
    std::string tmp = std::string(path) + ".tmp";
    std::FILE* f = std::fopen(tmp.c_str(), "wb");
    if (!f) return false;
    std::fprintf(f, "P6\n%d %d\n255\n", w, h);
    bool ok = std::fwrite(rgb.data(), 1, rgb.size(), f) == rgb.size();
    ok = std::fclose(f) == 0 && ok;
    if (ok) ok = std::rename(tmp.c_str(), path) == 0;
    if (!ok) std::remove(tmp.c_str());
    return ok;
}

bool screenshot_hook(Emulator& e) {
    const char* path = std::getenv("VELTO_SHOT");
    if (!path || !*path) return true;
    int w = 800, h = 720;
    if (const char* size = std::getenv("VELTO_SHOT_SIZE")) {
        int sw = 0, sh = 0;
        // A size is used only if both numbers parse and each is in 1..8192; otherwise the window
        // stays 800x720.
        if (std::sscanf(size, "%dx%d", &sw, &sh) == 2 && sw > 0 && sh > 0 && sw <= 8192 && sh <= 8192) {
            w = sw;
            h = sh;
        }
    }
    apply_vfset_environment();
    int filter = video_settings().filter;
    int view = 1;
    // Only the low two bits of the view are used; "7" gives view 3.
    if (const char* v = std::getenv("VELTO_SHOT_VIEW")) view = std::atoi(v) & 3;

    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        std::printf("VeltoNES: SDL_Init failed: %s\n", SDL_GetError());
        return false;
    }
    WindowConfig config;
    config.vsync = false;
    if (!open_window(config)) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return false;
    }
    set_window_size(w, h);
    set_view_mode(view);
    pump_events();
    SDL_Delay(100);
    pump_events();
    menu_for_screenshot(e);

    const char* path_name = render_gpu_active() ? "gpu" : "cpu";
    static uint16_t cells[kFrameWidth * kFrameHeight];
    std::memcpy(cells, latest_frame(e.handoff), sizeof cells);
    if (std::getenv("VELTO_SHOT_PATTERN")) make_test_pattern(cells);
    int region = e.console.region;
    present_picture(cells, region, nullptr, nullptr, nullptr);
    present_picture(cells, region, nullptr, nullptr, nullptr);
    int extra = 0;
    if (const char* v = std::getenv("VELTO_SHOT_FRAMES")) extra = std::atoi(v);
    // Extra emulated frames run only while a game is loaded.
    for (int i = 0; i < extra && e.game_loaded; i++) {
        run_frame(e.console);
        std::memcpy(cells, latest_frame(e.handoff), sizeof cells);
        present_picture(cells, region, nullptr, nullptr, nullptr);
    }
    bool ok = true;
    int bench = 0;
    if (const char* v = std::getenv("VELTO_SHOT_BENCH")) bench = std::atoi(v);
    if (bench > 0) {
        auto start = std::chrono::steady_clock::now();
        // bench + 1 presents are timed, and the average is printed in microseconds.
        for (int i = 0; i <= bench; i++) present_picture(cells, region, nullptr, nullptr, nullptr);
        auto us = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start).count();
        std::printf("gpu-shot: %s filter %d %dx%d: %ld us per frame (%d frames)\n", path_name, filter, w, h,
                    static_cast<long>(us / (bench + 1)), bench + 1);
    } else {
        std::vector<uint8_t> rgb;
        int ow = 0, oh = 0;
        // A final present asks for the output to be read back as RGB bytes, along with its size.
        present_picture(cells, region, &rgb, &ow, &oh);
        ok = write_ppm_file(path, rgb, ow, oh);
        if (ok)
            std::printf("gpu-shot: %s filter %d -> %s (%dx%d)\n", path_name, filter, path, ow, oh);
        else
            std::printf("VeltoNES: could not write %s\n", path);
    }
    close_window();
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return ok;
}
