// The windowed program: start-up after the command line, the main loop and
// the shut-down, in their fixed order.
#include <SDL.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>

#include "core/emu_thread.h"
#include "fds/disk_lights.h"
#include "fds/tape.h"
#include "frontend/cmdline.h"
#include "frontend/log.h"
#include "frontend/osd_sdl.h"
#include "frontend/program.h"
#include "frontend/render_sdl.h"
#include "frontend/settings.h"
#include "frontend/start_choices.h"
#include "frontend/tape_lights.h"
#include "frontend/title_notice.h"
#include "frontend/view_geometry.h"
#include "frontend/window.h"
#include "input/accessories.h"
#include "input/poll.h"
#include "menu/menu.h"
#include "menu/menu_sdl.h"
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

// The drive and recorder lights of the on-screen info, from what the
// emulation thread publishes once per frame.
Emulator* g_lights_emulator = nullptr;

void fill_lights(OsdLights& l) {
    const DiskStatus& d = disk_status();
    l.disk_game = d.side_count.load(std::memory_order_relaxed) > 0;
    l.disk_changing = d.changing.load(std::memory_order_relaxed);
    l.disk_inserted = d.inserted.load(std::memory_order_relaxed);
    l.disk_side = d.side_in_drive.load(std::memory_order_relaxed);
    l.disk_reading = disk_light_on();
    int percent = d.head_percent.load(std::memory_order_relaxed);
    l.disk_percent = percent < 0 ? 0 : percent;
    if (!g_lights_emulator) return;
    Emulator& e = *g_lights_emulator;
    l.tape_shown = tape_light_shown(e.requests.game_running.load(std::memory_order_relaxed),
                                    e.input.acc.plugged.load(std::memory_order_relaxed));
    l.tape_state = e.tape.mode.load(std::memory_order_relaxed);
    l.tape_position = e.tape.shown_position.load(std::memory_order_relaxed);
    l.tape_length = e.tape.shown_length.load(std::memory_order_relaxed);
}

struct MainState {
    int region = 0;
    uint32_t last_present_ms = 0;
    bool paused_by_focus = false;
    std::string base_title = "VeltoNES 1.1";
    TitleNotice notice;
    bool write_test = false;  // VELTO_WRITE_TEST: save a state and the settings on every pass
};

// A closed terminal (SIGHUP), `kill` (SIGTERM) and Ctrl+C (SIGINT) end the
// program through the normal shut-down, which stores the battery RAM and the
// settings, without the quit question: nobody is there to answer it. SDL's
// own handlers would turn the last two into a quit event (the question), so
// it is told to leave them to us.
volatile std::sig_atomic_t g_stop_signal = 0;
extern "C" void on_stop_signal(int) { g_stop_signal = 1; }

void catch_stop_signals() {
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    struct sigaction sa {};
    sa.sa_handler = on_stop_signal;
    sigemptyset(&sa.sa_mask);
    for (int sig : {SIGHUP, SIGTERM, SIGINT}) sigaction(sig, &sa, nullptr);
}

// Failures and state results: in the window title and as the menu's
// notices drawn in the window. The log's error notice names a battery save
// that cannot be read or written, or a failed state request with its
// reason; the save-state result byte says how the last request ended.
void serve_notices(Emulator& e, MainState& s) {
    uint32_t now = SDL_GetTicks();
    std::string error;
    if (log_take_error_notice(error)) {
        title_notice_set(s.notice, error, now, kErrorNoticeMs, true);
        show_notice(program_menu(), NOTICE_ERROR, error);
    }
    uint8_t result = e.requests.state_result.exchange(STATE_RESULT_NONE);
    if (result != STATE_RESULT_NONE) menu_state_result(program_menu(), result);
    if (result == STATE_SAVED) title_notice_set(s.notice, "State saved", now, kStateNoticeMs);
    if (result == STATE_LOADED) title_notice_set(s.notice, "State loaded", now, kStateNoticeMs);
    // A failure is logged with its reason before its result is set, so
    // the error notice that names the reason is already showing.
    if (result == STATE_FAILED && !title_notice_shows_error(s.notice, now))
        title_notice_set(s.notice, "No saved state for this game yet", now, kStateNoticeMs);
    if (title_notice_changed(s.notice, now)) {
        osd_set_base_title(title_with_notice(s.base_title, s.notice, now));
        osd_update_title();
    }
}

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
    if (title.size() > kMaxTitle) title.resize(kMaxTitle);
    return title;
}

void handle_events(Emulator& e, MainState& s) {
    SDL_Event ev;
    while (SDL_PollEvent(&ev)) {
        // The menu takes F11, quit, dropped files and, while open, the
        // keys and the mouse.
        if (menu_handle_event(e, ev)) continue;
        switch (ev.type) {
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
            default:
                break;
        }
    }
}

// The emulator whose accessory aim the window's cross shows.
Emulator* g_aim_emulator = nullptr;

}  // namespace

int run_windowed(CommandLine& cl, Emulator& e) {
    // One-run choices of the command line, and the settings in force (the
    // file's values with the command line's overrides over them).
    apply_start_choices(cl, e);
    const Settings& settings = program_settings();
    controllers_set_swap_pads(cl.swap_pads);
    accessory_set_picture_source(picture_rect_in_window);
    // The Tape play/pause hot key: only the Family BASIC keyboard carries
    // the recorder.
    HotkeyTargets targets;
    targets.context = &e;
    targets.tape_toggle = [](void* context) {
        Emulator& emu = *static_cast<Emulator*>(context);
        if (emu.input.acc.plugged.load(std::memory_order_relaxed) == ACC_KEYBOARD)
            emu.tape.command.store(TAPE_CMD_PLAY_PAUSE, std::memory_order_release);
    };
    input_set_hotkey_targets(targets);
    g_aim_emulator = &e;
    set_aim_source([](int* x, int* y) {
        const AccessoryInputs& a = g_aim_emulator->input.acc;
        if (!a.crosshair.load(std::memory_order_relaxed)) return false;
        *x = a.aim_x.load(std::memory_order_relaxed);
        *y = a.aim_y.load(std::memory_order_relaxed);
        return true;
    });

    SDL_SetHint(SDL_HINT_JOYSTICK_HIDAPI, "0");
    catch_stop_signals();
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
    osd_attach(e.handoff, e.ring);
    g_lights_emulator = &e;
    osd_set_lights_source(fill_lights);
    set_audio_volume(settings.volume.value);

    bool loaded = false;
    if (!cl.game_path.empty()) {
        // The game list finds the game's folder from its full path.
        if (char* full = realpath(cl.game_path.c_str(), nullptr)) {
            cl.game_path = full;
            std::free(full);
        }
        loaded = emu_load_game(e, cl.game_path.c_str());
    }
    if (!loaded) e.requests.paused.store(true);
    apply_after_start(cl, e, loaded);
    menu_start(e, cl, loaded);
    if (!render_gpu_fallback_reason().empty()) show_notice(program_menu(), NOTICE_GPU, render_gpu_fallback_reason());
    e.requests.title_refresh.store(true);
    MainState s;
    s.write_test = std::getenv("VELTO_WRITE_TEST") != nullptr;
    e.battery_every_frame = s.write_test;
    if (!emu_thread_start(e)) {
        std::printf("VeltoNES: cannot start the emulation thread\n");
        close_audio();
        close_window();
        SDL_Quit();
        return 1;
    }

    while (true) {
        handle_events(e, s);
        if (menu_wants_quit() || g_stop_signal) break;
        poll_input(e, e.requests.menu_open.load());
        if (palette_state().settings_changed.exchange(false, std::memory_order_acq_rel)) write_settings();
        if (e.requests.title_refresh.exchange(false, std::memory_order_acq_rel)) {
            s.region = e.console.region;
            s.base_title = window_title(e, e.requests.game_running.load());
            osd_set_base_title(title_with_notice(s.base_title, s.notice, SDL_GetTicks()));
            osd_update_title();
            menu_game_changed(e);
        }
        serve_notices(e, s);
        if (s.write_test) {
            uint8_t none = STATE_NONE;
            if (e.requests.game_running.load()) e.requests.state_request.compare_exchange_strong(none, STATE_SAVE);
            write_settings();
        }
        menu_main_pass();
        if (menu_wants_quit()) break;
        osd_set_panel_allowed(program_menu().page == PAGE_NONE);

        bool frame_waiting = (e.handoff.ready_slot.load(std::memory_order_acquire) & 4) != 0;
        bool running = e.requests.game_running.load() && !e.requests.paused.load();
        uint32_t now = SDL_GetTicks();
        if (frame_waiting || !running || now - s.last_present_ms >= 50) {
            bool fresh = present(e.handoff, s.region);
            s.last_present_ms = SDL_GetTicks();
            // No game or paused: nothing changes the picture but an event,
            // so wait for one (or for a notice to run out) instead of
            // spinning through presents.
            if (!running)
                SDL_WaitEventTimeout(nullptr, 50);
            else if (!fresh)
                SDL_Delay(1);
        } else {
            SDL_Delay(1);
        }
    }

    emu_thread_stop(e);
    menu_cheats_shutdown();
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
