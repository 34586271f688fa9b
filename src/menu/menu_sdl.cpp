/*
 * Connects the menu to SDL and the renderer. menu_attach fills the menu's platform callbacks and
 * installs present hooks, so each present calls overlay, which draws the bar, a page or a lone
 * notice into one shared pixel buffer and uploads it. menu_handle_event turns keys, mouse, wheel,
 * pad, drop and window events into menu calls, mapping window points to canvas points with the
 * same fitting the drawing uses. menu_main_pass adds pad navigation and the live controller test
 * on each loop. MenuWindow keeps what lasts between frames, and menu_attach must run before events
 * or presents reach the menu.
 */
#include "menu/menu_sdl.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "core/emu_thread.h"
#include "frontend/bezel_sdl.h"
#include "frontend/options.h"
#include "frontend/render_sdl.h"
#include "frontend/screenshot.h"
#include "frontend/settings.h"
#include "frontend/window.h"
#include "input/poll.h"
#include "menu/canvas.h"
#include "menu/menu.h"
#include "menu/menu_geometry.h"
#include "menu/menu_keys.h"
#include "menu/menu_pages.h"

namespace {

struct MenuWindow {
    // The buffer has the size of the canvas texture. The bar and pages use its top-left cw x ch
    // block with a row stride of cw, matching the cw * 4 byte pitch of each upload.
    std::vector<uint32_t> pixels = std::vector<uint32_t>(static_cast<size_t>(kCanvasTextureW) * kCanvasTextureH);
    bool grown = false;
    // Holds the window's position and size from before the last growth, so closing can restore
    // them exactly.
    WindowBox before_growth;
    PadNavigator nav;
    PollMemory picture_memory;
    bool trigger_down = false;
    uint32_t page_drawn_ms = 0;
    // The notice-only path sets -1, which matches neither the bar nor any page, so the next
    // opening always redraws.
    int page_drawn = -1;  // the page the canvas holds; PAGE_NONE for the bar
    int bar_w = 0, bar_h = 0;
    const char* live_shot = nullptr;
};

MenuWindow g;
// Only the signal handler sets this flag and only live_shot clears it; being volatile sig_atomic_t
// makes the write from a handler valid.
volatile std::sig_atomic_t g_live_shot_wanted = 0;

void on_live_shot_signal(int) { g_live_shot_wanted = 1; }

void apply_view(int mode) { set_view_mode(mode); }
void apply_volume(int percent) { set_audio_volume(percent); }
std::string slot_name(int slot) { return controller_present(slot) ? controller_name(slot) : ""; }
std::string scancode_name(int scancode) {
    const char* n = SDL_GetScancodeName(static_cast<SDL_Scancode>(scancode));
    return n ? n : "";
}
void swap_ports(Emulator& e) { swap_controller_ports(e); }
bool write_program_settings() { return write_settings(); }

// With open true, the window grows once for a page; with open false, the saved box is put back. A
// desktop-fullscreen window is never resized, and the flag is cleared even when the restore is
// skipped.
void grow(bool open) {
    SDL_Window* w = window_handle();
    if (!w) return;
    bool fullscreen = (SDL_GetWindowFlags(w) & SDL_WINDOW_FULLSCREEN_DESKTOP) == SDL_WINDOW_FULLSCREEN_DESKTOP;
    if (!open) {
        if (g.grown && !fullscreen) {
            SDL_SetWindowSize(w, g.before_growth.w, g.before_growth.h);
            SDL_SetWindowPosition(w, g.before_growth.x, g.before_growth.y);
        }
        g.grown = false;
        return;
    }
    // The grown check stops a second growth from overwriting the saved box with the already-grown
    // one.
    if (g.grown || fullscreen || !program_menu().grow) return;
    SDL_Rect usable;
    int display = SDL_GetWindowDisplayIndex(w);
    // If the display index or its usable bounds cannot be read, the window keeps its size.
    if (display < 0 || SDL_GetDisplayUsableBounds(display, &usable) != 0) return;
    WindowBox now, grown;
    SDL_GetWindowPosition(w, &now.x, &now.y);
    SDL_GetWindowSize(w, &now.w, &now.h);
    if (!menu_grow_rect(now, WindowBox{usable.x, usable.y, usable.w, usable.h}, grown)) return;
    // The box is saved only when growth really happens, so a later restore never applies a stale
    // box.
    g.before_growth = now;
    g.grown = true;
    SDL_SetWindowSize(w, grown.w, grown.h);
    SDL_SetWindowPosition(w, grown.x, grown.y);
}

// Where the page canvas (1440 x page height) lies in the window, fitted
// with its own proportions.
SDL_Rect page_rect(int out_w, int out_h, int canvas_h) {
    // The shapes are compared by cross-multiplying in long to avoid overflow. For example, a 1920
    // x 1080 output with a canvas height of 720 gives 1382400 against 1555200, so the canvas fills
    // the width: h = 960 and y = 60.
    SDL_Rect r{0, 0, out_w, out_h};
    if (static_cast<long>(out_w) * canvas_h > static_cast<long>(out_h) * 1440) {
        r.w = static_cast<int>(static_cast<long>(out_h) * 1440 / canvas_h);
        r.x = (out_w - r.w) / 2;
    } else {
        r.h = static_cast<int>(static_cast<long>(out_w) * canvas_h / 1440);
        r.y = (out_h - r.h) / 2;
    }
    return r;
}

bool picture_area(int out_w, int out_h, int* x, int* y, int* w, int* h) {
    const Menu& m = program_menu();
    // Returns false when the menu is closed or only the bar shows, since no picture box exists
    // then.
    if (!m.open || m.page == PAGE_NONE) return false;
    int ch = page_canvas_height(out_w, out_h);
    SDL_Rect r = page_rect(out_w, out_h, ch);
    // These are the canvas pixels of the default preview box; page_picture_box may replace them
    // before they are scaled into the window through the fitted page rectangle.
    int bx = 976, by = 84, bw = 436, bh = 358;
    page_picture_box(m, &bx, &by, &bw, &bh);
    *x = r.x + bx * r.w / 1440;
    *y = r.y + by * r.h / ch;
    *w = bw * r.w / 1440;
    *h = bh * r.h / ch;
    return true;
}

void upload_and_draw(RenderTexture* canvas, int cw, int ch, const SDL_Rect& dest, bool nearest) {
    SDL_Rect src{0, 0, cw, ch};
    // The pitch is cw * 4 because each pixel is one uint32_t and the rows of the block are packed
    // cw apart.
    render_texture_update(canvas, &src, g.pixels.data(), cw * 4);
    render_texture_scale(canvas, !nearest);
    render_copy(canvas, &src, &dest);
}

// VELTO_SHOT_LIVE: on SIGUSR1 the next present is also written as a PPM
// (for tests that drive the window).
void live_shot(int w, int h) {
    // A shot needs both the environment path and a pending signal. The flag is cleared before
    // reading, so a signal that arrives during the write asks for another shot.
    if (!g.live_shot || !g_live_shot_wanted) return;
    g_live_shot_wanted = 0;
    std::vector<uint32_t> argb;
    if (!render_read_pixels(argb, w, h)) return;
    std::vector<uint8_t> rgb(static_cast<size_t>(w) * h * 3);
    // Each ARGB word is split into red, green and blue bytes for the PPM; alpha is dropped.
    for (size_t i = 0; i < argb.size(); i++) {
        rgb[i * 3] = static_cast<uint8_t>(argb[i] >> 16);
        rgb[i * 3 + 1] = static_cast<uint8_t>(argb[i] >> 8);
        rgb[i * 3 + 2] = static_cast<uint8_t>(argb[i]);
    }
    if (write_ppm_file(g.live_shot, rgb, w, h)) std::printf("VeltoNES: live shot %dx%d\n", w, h);
}

void overlay(RenderTexture* canvas, int out_w, int out_h) {
    Menu& m = program_menu();
    // The bar canvas is sized for the output by menu_bar_canvas_size and copied from the top-left
    // at a whole scale of s.
    if (m.open && m.page == PAGE_NONE) {
        int s = menu_bar_scale(out_h), cw = 0, ch = 0;
        menu_bar_canvas_size(out_w, out_h, &cw, &ch);
        Canvas c{g.pixels.data(), cw, ch};
        // Drawn again after a change, and often enough for the help delay.
        bool again = m.redraw || g.page_drawn != PAGE_NONE || cw != g.bar_w || ch != g.bar_h ||
                     m.now_ms - g.page_drawn_ms >= 100;
        if (again) {
            draw_menu_bar(m, c);
            draw_notice(m, c);
            m.redraw = false;
            g.page_drawn = PAGE_NONE;
            g.page_drawn_ms = m.now_ms;
            g.bar_w = cw;
            g.bar_h = ch;
            SDL_Rect src{0, 0, cw, ch};
            // The texture is uploaded only after a redraw; the other frames copy the texture from
            // the previous upload.
            render_texture_update(canvas, &src, g.pixels.data(), cw * 4);
        }
        SDL_Rect src{0, 0, cw, ch};
        SDL_Rect dest{0, 0, cw * s, ch * s};
        render_texture_scale(canvas, false);
        render_copy(canvas, &src, &dest);
    } else if (m.open) {
        int ch = page_canvas_height(out_w, out_h);
        Canvas c{g.pixels.data(), 1440, ch};
        // Pages are drawn again when something changed, and at least a few
        // times a second for the clock and the hover help.
        if (m.redraw || ch != m.page_h || g.page_drawn != m.page || m.now_ms - g.page_drawn_ms >= 200) {
            draw_menu_page(m, c);
            draw_notice(m, c);
            m.redraw = false;
            g.page_drawn = m.page;
            g.page_drawn_ms = m.now_ms;
            SDL_Rect src{0, 0, 1440, ch};
            render_texture_update(canvas, &src, g.pixels.data(), 1440 * 4);
        }
        SDL_Rect src{0, 0, 1440, ch};
        render_texture_scale(canvas, true);
        SDL_Rect dest = page_rect(out_w, out_h, ch);
        render_copy(canvas, &src, &dest);
    } else if (!notice_text(m).empty()) {
        Canvas c{g.pixels.data(), 1440, 720};
        canvas_fill(c, 0, 0, c.w, c.h, 0);
        draw_notice(m, c);
        upload_and_draw(canvas, 1440, 720, page_rect(out_w, out_h, 720), false);
        // The buffer now holds the notice, so -1 forces the next bar or page to be drawn again.
        g.page_drawn = -1;
    }
    live_shot(out_w, out_h);
}

// SDL's KMOD_ masks cover the left and right keys, so either side sets the menu bit.
int modifiers(Uint16 mod) {
    int m = 0;
    if (mod & KMOD_SHIFT) m |= MOD_SHIFT;
    if (mod & KMOD_CTRL) m |= MOD_CTRL;
    if (mod & KMOD_ALT) m |= MOD_ALT;
    if (mod & KMOD_GUI) m |= MOD_GUI;
    if (mod & KMOD_CAPS) m |= MOD_CAPS;
    return m;
}

// A window point in the canvas the menu shows now; false outside it.
bool to_canvas(int wx, int wy, int* cx, int* cy) {
    SDL_Window* w = window_handle();
    int out_w = 0, out_h = 0, win_w = 0, win_h = 0;
    if (!w || !render_output_size(&out_w, &out_h)) return false;
    SDL_GetWindowSize(w, &win_w, &win_h);
    // Mouse points are in window units; the output may be in pixels.
    if (win_w > 0 && win_h > 0) {
        // For example, a 960-wide window with a 1920-pixel output turns wx 100 into 200.
        wx = wx * out_w / win_w;
        wy = wy * out_h / win_h;
    }
    const Menu& m = program_menu();
    if (m.page == PAGE_NONE) {
        // The bar is drawn from the origin at scale s, so a division by s is enough and there is
        // no bounds test.
        int s = menu_bar_scale(out_h);
        *cx = wx / s;
        *cy = wy / s;
        return true;
    }
    int ch = page_canvas_height(out_w, out_h);
    SDL_Rect rect = page_rect(out_w, out_h, ch);
    // Points in the bars around the fitted page rectangle are outside the canvas.
    if (wx < rect.x || wy < rect.y || wx >= rect.x + rect.w || wy >= rect.y + rect.h) return false;
    *cx = (wx - rect.x) * 1440 / rect.w;
    *cy = (wy - rect.y) * ch / rect.h;
    return true;
}

bool is_dpad(int button) {
    return button == SDL_CONTROLLER_BUTTON_DPAD_UP || button == SDL_CONTROLLER_BUTTON_DPAD_DOWN ||
           button == SDL_CONTROLLER_BUTTON_DPAD_LEFT || button == SDL_CONTROLLER_BUTTON_DPAD_RIGHT;
}

// These hold the last canvas point the mouse reached inside the canvas; wheel events are reported
// at that point.
int last_mouse_x = 0, last_mouse_y = 0;

}  // namespace

// Points the menu's platform callbacks at this file's wrappers and installs the picture_area and
// overlay present hooks.
void menu_attach(Emulator& e) {
    Menu& m = program_menu();
    m.emu = &e;
    m.platform.apply_view = apply_view;
    m.platform.apply_volume = apply_volume;
    m.platform.grow = grow;
    m.platform.controller_name = slot_name;
    m.platform.key_name = scancode_name;
    m.platform.swap_ports = swap_ports;
    m.platform.bezel_shown = bezel_shown;
    m.write_settings = write_program_settings;
    m.now_ms = SDL_GetTicks();
    PresentHooks hooks;
    hooks.picture_area = picture_area;
    hooks.overlay = overlay;
    set_present_hooks(hooks);
    // Also marks a redraw and records the game that is running at attach time.
    menu_game_changed(e);
}

void menu_start(Emulator& e, const CommandLine& cl, bool game_loaded) {
    Menu& m = program_menu();
    menu_attach(e);
    m.grow = !cl.no_menu_grow;
    random_seed(static_cast<uint64_t>(std::time(nullptr)) * 0x9E3779B97F4A7C15ull + 1);
    const Settings& s = program_settings();
    if (!cl.dir.empty()) {
        // --dir holds for this run; the remembered pick belongs to the saved folder.
        m.list.folder = cl.dir;
        m.one_run_folder = cl.dir;
    } else {
        m.list.folder = s.dir;
        // The remembered pick is taken only with the saved folder, never with --dir.
        m.list.pick = s.pick;
    }
    g.live_shot = std::getenv("VELTO_SHOT_LIVE");
    // An empty value leaves the handler uninstalled, so no shot is ever taken.
    if (g.live_shot && *g.live_shot) std::signal(SIGUSR1, on_live_shot_signal);

    if (!game_loaded) {
        // Without a game, menu_start_without_game decides what shows, using cl.random.
        menu_start_without_game(m, cl.random);
        return;
    }
    if (!cl.menu) return;
    // --menu-page words: tree, load, disk, accessories, controls, filters,
    // states, rewind, display, sound, system, cheats.
    static const struct {
        int page;
        const char* title;  // the menu that holds the page's item
    } kStartPages[] = {{PAGE_NONE, "_Game"},    {PAGE_LOAD_GAME, "_Game"},   {PAGE_DISK_TAPE, "_Game"},
                       {PAGE_ACCESSORY_NOTES, "_Input"}, {PAGE_CONTROLS, "_Input"}, {PAGE_VIDEO_FILTERS, "_Display"},
                       {PAGE_SAVE_STATES, "_Game"}, {PAGE_REWIND, "_Game"},  {PAGE_NONE, "_Display"},
                       {PAGE_NONE, "_Sound"},     {PAGE_NONE, "_Emulation"}, {PAGE_CHEATS, "_Game"}};
    // An index out of the 12 entries falls back to 0, the bar under _Game.
    int which = cl.menu_page >= 0 && cl.menu_page < 12 ? cl.menu_page : 0;
    menu_open_bar(m);
    int titles[16];
    int n = menu_titles(titles, 16);
    int count = 0;
    const MenuItem* items = menu_items(&count);
    for (int k = 0; k < n; k++)
        if (std::strcmp(items[titles[k]].label, kStartPages[which].title) == 0) menu_activate(m, titles[k]);
    int page = kStartPages[which].page;
    if (page == PAGE_SAVE_STATES) {
        // The save states page opens through save_states_open in its normal mode, not through
        // menu_open_page.
        save_states_open(m, false);
    } else if (page != PAGE_NONE) {
        menu_open_page(m, page);
        // A page that did not open leaves m.page unchanged, and that difference is what triggers
        // the message.
        if (m.page != page) std::printf("VeltoNES: that menu page is not in this build; the menu bar shows instead\n");
    }
}

void menu_game_changed(Emulator& e) {
    Menu& m = program_menu();
    // Read while the emulation thread has just finished the load that
    // raised the title refresh; it replaces the game only on the main
    // thread's request.
    m.running_game = (e.requests.game_running.load() && e.game) ? e.game->game_path : "";
    m.redraw = true;
}

bool menu_wants_quit() { return program_menu().quit; }
bool menu_is_open() { return program_menu().open; }

// Returns true when the menu consumed the event and false to let it pass on.
bool menu_handle_event(Emulator& e, const SDL_Event& ev) {
    Menu& m = program_menu();
    m.now_ms = SDL_GetTicks();
    switch (ev.type) {
        case SDL_QUIT:
            quit_request(m);
            return true;
        case SDL_KEYDOWN: {
            int sc = ev.key.keysym.scancode;
            if (sc == SDL_SCANCODE_F11) {
                // F11 toggles the menu even while it is closed; key repeats are ignored so that
                // holding the key does not flicker the menu.
                if (!ev.key.repeat) menu_toggle(m);
                return true;
            }
            // F12 and all keys while the menu is closed pass through.
            if (!m.open || sc == SDL_SCANCODE_F12) return false;
            menu_key(m, sc, modifiers(ev.key.keysym.mod), ev.key.repeat != 0);
            return true;
        }
        case SDL_MOUSEMOTION:
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            if (!m.open) return false;
            int x = ev.type == SDL_MOUSEMOTION ? ev.motion.x : ev.button.x;
            int y = ev.type == SDL_MOUSEMOTION ? ev.motion.y : ev.button.y;
            int cx = 0, cy = 0;
            // A click outside the page is consumed but leaves the last mouse point unchanged.
            if (!to_canvas(x, y, &cx, &cy)) return true;
            last_mouse_x = cx;
            last_mouse_y = cy;
            if (ev.type == SDL_MOUSEMOTION)
                menu_mouse(m, MOUSE_MOVE, cx, cy, 0);
            else
                menu_mouse(m, ev.type == SDL_MOUSEBUTTONDOWN ? MOUSE_DOWN : MOUSE_UP, cx, cy,
                           ev.button.button == SDL_BUTTON_RIGHT ? MOUSE_RIGHT
                           : ev.button.button == SDL_BUTTON_LEFT ? MOUSE_LEFT
                                                                 : 0);
            return true;
        }
        case SDL_MOUSEWHEEL:
            if (!m.open) return false;
            // ev.wheel.y travels in the button argument.
            menu_mouse(m, MOUSE_WHEEL, last_mouse_x, last_mouse_y, ev.wheel.y);
            return true;
        case SDL_CONTROLLERBUTTONDOWN: {
            int b = ev.cbutton.button;
            // Guide toggles the menu except while the controller picture shows on the controls
            // page.
            if (b == SDL_CONTROLLER_BUTTON_GUIDE && !(m.page == PAGE_CONTROLS && m.controls.picture)) {
                menu_toggle(m);
                return true;
            }
            if (!m.open) return false;
            // Directions come from the navigation of the poll, except while
            // a controller cell waits for a button.
            bool capturing = m.page == PAGE_CONTROLS && m.controls.capturing;
            // D-pad presses are consumed here because menu_main_pass turns them into arrows with
            // repeat timing; while capturing, they go to the menu as buttons.
            if (is_dpad(b) && !capturing) return true;
            menu_pad_button(m, b);
            return true;
        }
        case SDL_CONTROLLERAXISMOTION:
            if (ev.caxis.axis == SDL_CONTROLLER_AXIS_TRIGGERRIGHT) {
                // Only the rising edge past 16000 acts, so holding the trigger starts one random
                // game; the event always passes on.
                bool down = ev.caxis.value > 16000;
                if (down && !g.trigger_down && m.open && m.page == PAGE_LOAD_GAME) game_list_start_random(m, true);
                g.trigger_down = down;
            }
            return false;
        case SDL_DROPFILE:
            if (ev.drop.file) {
                // A failed post shows a notice. A posted load closes the menu and unpauses
                // emulation so the new game runs.
                if (!post_load_request(e.requests, ev.drop.file)) {
                    std::printf("VeltoNES: path too long, not loaded\n");
                    show_notice(m, NOTICE_MESSAGE, "Not loaded: the path is too long");
                } else if (m.open) {
                    menu_resume(m);
                    e.requests.paused.store(false);
                }
                // SDL allocates the dropped path, so it must be freed here on both branches.
                SDL_free(ev.drop.file);
            }
            return true;
        case SDL_WINDOWEVENT:
            // A size change needs a redraw because the canvas size depends on the output.
            if (ev.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) m.redraw = true;
            return false;
        case SDL_CONTROLLERDEVICEADDED:
        case SDL_CONTROLLERDEVICEREMOVED:
            m.redraw = true;
            return false;
        default:
            return false;
    }
}

void menu_main_pass() {
    Menu& m = program_menu();
    m.now_ms = SDL_GetTicks();
    // Error notices and state results reach the menu from the main loop.
    menu_check_list_load(m);
    if (!m.open) return;

    InputSnapshot in;
    for (int slot = 0; slot < kControllerSlots; slot++) in.pads[slot] = controller_snapshot(slot);
    bool capturing = m.page == PAGE_CONTROLS && m.controls.capturing;
    // pad_nav_step applies its own repeat timing to the held direction; while capturing, it is fed
    // NAV_NONE so pad directions stay bindable.
    NavDirection d = pad_nav_step(g.nav, capturing ? NAV_NONE : menu_pad_direction(in), m.now_ms);
    static const int kArrow[] = {0, SC_UP, SC_DOWN, SC_LEFT, SC_RIGHT};
    // kArrow is indexed by NavDirection, with entries 1 to 4 giving up, down, left and right.
    if (d != NAV_NONE) menu_key(m, kArrow[d], 0, false);

    if (m.page == PAGE_CONTROLS && m.controls.picture) {
        // The live test: what the bindings make of the keys and pads now.
        int key_count = 0;
        in.keys = SDL_GetKeyboardState(&key_count);
        in.key_count = key_count;
        // g.picture_memory carries state between passes, so resolve_input sees the same memory on
        // each frame of the test.
        PollResult r = resolve_input(input_settings().bindings, in, g.picture_memory);
        // A redraw is marked only when either player's resolved buttons change.
        if (r.pad[0] != m.controls.held[0] || r.pad[1] != m.controls.held[1]) m.redraw = true;
        m.controls.held[0] = r.pad[0];
        m.controls.held[1] = r.pad[1];
    }
}

void menu_for_screenshot(Emulator& e) {
    const char* bar = std::getenv("VELTO_SHOT_MENU");
    const char* page = std::getenv("VELTO_SHOT_PAGE");
    const char* picture = std::getenv("VELTO_SHOT_CTLPIC");
    // Runs only for a screenshot run, named by at least one of the three variables.
    if (!bar && !page && !picture) return;
    Menu& m = program_menu();
    menu_attach(e);
    m.write_settings = nullptr;  // a screenshot run changes nothing
    m.grow = false;
    m.running_game = e.game_loaded && e.game ? e.game->game_path : "";
    // The headless run owns the machine: the menu sees its game directly.
    e.requests.game_running.store(e.game_loaded);
    menu_open_bar(m);
    // A value n of 2 or more highlights selectable item n - 2 (from 0).
    int n = bar ? std::atoi(bar) : 0;
    // For example, VELTO_SHOT_MENU=4 presses Down twice and highlights item 2.
    for (int k = 2; k < n; k++) menu_key(m, SC_DOWN, 0, false);
    m.hovered_since = m.now_ms - 1000;  // its help shows at once
    if (page) menu_open_page(m, std::atoi(page));
    // n >= 1: the controller picture of player (n - 1) & 1, the Famicom
    // drawing when (n - 1) >> 1 is odd.
    int n_picture = picture ? std::atoi(picture) : 0;
    if (n_picture >= 1) {
        menu_open_page(m, PAGE_CONTROLS);
        m.controls.picture = true;
        m.controls.picture_player = (n_picture - 1) & 1;
        // For example, n_picture 4 gives player 1 and the Famicom drawing, since 3 >> 1 is 1.
        m.controls.famicom = (((n_picture - 1) >> 1) & 1) != 0;
    }
}
