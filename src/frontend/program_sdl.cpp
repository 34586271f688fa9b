// The windowed program: start-up after the command line, the main loop and
// the shut-down, in their fixed order.
#include <SDL.h>

#include <cstdio>
#include <ctime>
#include <string>

#include "core/emu_thread.h"
#include "frontend/cmdline.h"
#include "frontend/log.h"
#include "frontend/program.h"
#include "frontend/settings.h"
#include "frontend/view_geometry.h"
#include "frontend/window.h"
#include "input/accessories.h"
#include "input/poll.h"
#include "video/palette.h"

#if defined(__SANITIZE_ADDRESS__)
// SDL_Init opens libdbus's shared session connection and SDL (before 2.30)
// never calls dbus_shutdown, so libdbus keeps its buffers until the process
// ends. That memory is the library's, not ours: the leak checker of a
// sanitizer build leaves it out.
extern "C" const char* __lsan_default_suppressions() { return "leak:libdbus-1.so\n"; }

// SDL and the GL loader unload the libraries they opened (the Mesa driver
// among them) when the window closes, and a driver's globals may still hold
// its own blocks at that point. Once the library is unmapped the leak checker
// no longer sees those globals and reports the blocks, with a stack that ends
// in the unmapped code. A sanitizer build keeps every library mapped to the
// end of the run, so what the leak checker reports is memory nothing points to.
extern "C" int dlclose(void*) { return 0; }
#endif

namespace {

struct MainState {
    bool quit = false;
    int region = 0;
    uint32_t last_present_ms = 0;
    bool paused_by_focus = false;
};

// Focus lost: with focus-pause on, a running game pauses until focus returns.
void focus_changed(Emulator& e, MainState& s, bool gained) {
    EmulatorRequests& r = e.requests;
    bool menu_open = r.menu_open.load();
    if (!gained) {
        if (program_settings().focus_pause && r.game_running.load() && !menu_open && !r.paused.load()) {
            r.paused.store(true);
            s.paused_by_focus = true;
        }
    } else if (s.paused_by_focus) {
        s.paused_by_focus = false;
        if (!menu_open) r.paused.store(false);
    }
}

// F12: the full-screen bit flips and is saved from now on.
void flip_fullscreen() {
    Settings& settings = program_settings();
    change_setting(settings.view, settings.view.value ^ kViewFullscreen);
    set_view_mode(settings.view.value);
    write_settings();
}

std::string window_title(const Emulator& e, bool loaded) {
    if (!loaded || !e.game) return "VeltoNES 1.1";
    const std::string& path = e.game->game_path;
    size_t slash = path.rfind('/');
    std::string title = "VeltoNES 1.1 - " + (slash == std::string::npos ? path : path.substr(slash + 1));
    if (title.size() > 511) title.resize(511);
    return title;
}

void handle_events(Emulator& e, MainState& s) {
    SDL_Event ev;
    while (SDL_PollEvent(&ev)) {
        switch (ev.type) {
            case SDL_QUIT:
                // No quit question without the menu: quit at once.
                s.quit = true;
                break;
            case SDL_WINDOWEVENT:
                if (ev.window.event == SDL_WINDOWEVENT_FOCUS_LOST) focus_changed(e, s, false);
                if (ev.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) focus_changed(e, s, true);
                break;
            case SDL_KEYDOWN:
                if (!ev.key.repeat && ev.key.keysym.scancode == SDL_SCANCODE_F12) flip_fullscreen();
                break;
            case SDL_CONTROLLERDEVICEADDED:
                controller_added(ev.cdevice.which);
                break;
            case SDL_CONTROLLERDEVICEREMOVED:
                controller_removed();
                break;
            case SDL_DROPFILE:
                if (ev.drop.file) {
                    if (!post_load_request(e.requests, ev.drop.file))
                        std::printf("VeltoNES: path too long, not loaded\n");
                    SDL_free(ev.drop.file);
                }
                break;
            default:
                break;
        }
    }
}

}  // namespace

int run_windowed(CommandLine& cl, Emulator& e) {
    // One-run choices of the command line, and the settings in force (the
    // file's values with the command line's overrides over them).
    if (cl.region >= -1) e.load_settings.region = cl.region;
    e.load_settings.ram_fill = cl.ram_fill;
    if (cl.ram_fill >= 0) e.console.ram_fill = static_cast<uint8_t>(cl.ram_fill);
    const Settings& settings = program_settings();
    e.run_ahead = settings.run_ahead.value;
    emu_set_game_speed(e, settings.game_speed.value);
    e.requests.warp_mode.store(static_cast<uint8_t>(settings.warp.value));
    e.handoff.frame_skip = static_cast<uint32_t>(settings.frameskip.value);
    controllers_set_swap_pads(cl.swap_pads);
    if (cl.accessory >= 0) accessory_set_pending(e.input, cl.accessory);
    accessory_set_picture_source(picture_rect_in_window);

    // Rewind history unless asked not to.
    if (!cl.no_rewind) rewind_allocate(e.rewind);

    SDL_SetHint(SDL_HINT_JOYSTICK_HIDAPI, "0");
    // Sound is started on its own: a machine without a usable audio driver
    // still runs the game, paced by the clock (open_audio says so).
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_JOYSTICK | SDL_INIT_GAMECONTROLLER) != 0) {
        std::printf("VeltoNES: SDL_Init failed: %s\n", SDL_GetError());
        return 1;
    }
    WindowConfig wc;
    if (cl.vsync == 0) wc.vsync = false;
    if (!open_window(wc)) {
        SDL_Quit();
        std::printf("VeltoNES: bye\n");
        return 1;
    }
    set_view_mode(settings.view.value);
    open_audio(e.ring);
    set_audio_volume(settings.volume.value);

    bool loaded = false;
    if (!cl.game_path.empty()) loaded = emu_load_game(e, cl.game_path.c_str());
    if (!loaded) e.requests.paused.store(true);
    // --state-slot presets the slot (the one the quit question offers);
    // --state also asks for a load of it once the game has started.
    if (loaded && cl.state_slot >= 0) e.requests.state_slot.store(static_cast<uint8_t>(cl.state_slot));
    if (loaded && cl.load_state >= 0) {
        e.requests.state_slot.store(static_cast<uint8_t>(cl.load_state));
        e.requests.state_request.store(STATE_LOAD);
    }
    e.requests.title_refresh.store(true);
    if (!emu_thread_start(e)) {
        std::printf("VeltoNES: cannot start the emulation thread\n");
        close_audio();
        close_window();
        SDL_Quit();
        return 1;
    }

    MainState s;
    while (true) {
        handle_events(e, s);
        if (s.quit) break;
        poll_input(e, e.requests.menu_open.load());
        if (palette_state().settings_changed.exchange(false, std::memory_order_acq_rel)) write_settings();
        if (e.requests.title_refresh.exchange(false, std::memory_order_acq_rel)) {
            s.region = e.console.region;
            set_window_title_text(window_title(e, e.requests.game_running.load()));
        }
        std::string notice;
        log_take_error_notice(notice);
        e.requests.state_result.store(STATE_RESULT_NONE);

        bool frame_waiting = (e.handoff.ready_slot.load(std::memory_order_acquire) & 4) != 0;
        bool running = e.requests.game_running.load() && !e.requests.paused.load();
        uint32_t now = SDL_GetTicks();
        if (frame_waiting || !running || now - s.last_present_ms >= 50) {
            bool fresh = present(e.handoff, s.region);
            s.last_present_ms = SDL_GetTicks();
            if (!fresh) SDL_Delay(1);
        } else {
            SDL_Delay(1);
        }
    }

    emu_thread_stop(e);
    if (e.game && e.game->loaded) save_game_data(e.console, *e.game);
    turbo_file_flush(e.input.acc);
    write_settings();
    close_audio();
    controllers_close_all();
    close_window();
    SDL_Quit();
    std::printf("VeltoNES: bye\n");
    return 0;
}
