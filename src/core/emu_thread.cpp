#include "core/emu_thread.h"

#include <pthread.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "cart/vs_system.h"
#include "core/bus.h"
#include "services/cheat_deep_search.h"
#include "services/cheats.h"
#include "services/rewind_service.h"
#include "services/save_state.h"
#include "video/palette.h"

namespace {

void sleep_ns(int64_t ns) {
    timespec ts{static_cast<time_t>(ns / 1000000000), static_cast<long>(ns % 1000000000)};
    while (nanosleep(&ts, &ts) != 0 && errno == EINTR) {
    }
}

void sleep_until(int64_t deadline_ns) {
    timespec ts{static_cast<time_t>(deadline_ns / 1000000000), static_cast<long>(deadline_ns % 1000000000)};
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &ts, nullptr) == EINTR) {
    }
}

void unpause_unless_menu(Emulator& e) {
    if (!e.requests.menu_open.load(std::memory_order_relaxed)) e.requests.paused.store(false);
}

void serve_load(Emulator& e) {
    static thread_local char path[kLoadPathSize];
    if (!take_load_request(e.requests, path)) return;
    emu_load_game(e, path);
}

void serve_state_request(Emulator& e) {
    EmulatorRequests& r = e.requests;
    uint8_t kind = r.state_request.load(std::memory_order_acquire);
    if (kind == STATE_NONE) return;
    int slot = r.state_slot.load(std::memory_order_relaxed);
    r.state_request.store(STATE_NONE, std::memory_order_release);
    if (!e.game_loaded) return;  // nothing to save or load into
    if (kind == STATE_SAVE) {
        bool ok = save_state(e.console, *e.game, slot);
        r.state_result.store(ok ? STATE_SAVED : STATE_FAILED);
        if (ok) r.slots_changed.store(true);
    } else if (kind == STATE_LOAD) {
        if (!load_state(e.console, *e.game, slot)) {
            r.state_result.store(STATE_FAILED);
            return;
        }
        rewind_reset(e.rewind);
        unpause_unless_menu(e);
        r.state_result.store(STATE_LOADED);
    }
}

// Clears a one-shot flag and tells whether it was set.
bool take_flag(std::atomic<bool>& flag) { return flag.exchange(false, std::memory_order_acq_rel); }

void serve_rewind_requests(Emulator& e) {
    EmulatorRequests& r = e.requests;
    EmuHooks& h = e.hooks;
    if (take_flag(r.take_snapshot_now) && e.game_loaded) {
        if (h.take_snapshot)
            h.take_snapshot(e);
        else
            rewind_push(e.rewind, e.console);
    }
    if (take_flag(r.show_position) && e.game_loaded && h.show_position)
        h.show_position(e, r.shown_position.load(std::memory_order_relaxed));
    if (take_flag(r.back_to_present) && e.game_loaded && h.back_to_present) h.back_to_present(e);
    if (take_flag(r.continue_from_position) && e.game_loaded && h.continue_from)
        h.continue_from(e, r.continue_position.load(std::memory_order_relaxed));
    if (take_flag(r.deep_search) && e.game_loaded && h.deep_search) h.deep_search(e);
}

void serve_reset_requests(Emulator& e) {
    EmulatorRequests& r = e.requests;
    if (take_flag(r.reset) && e.game_loaded) soft_reset(e.console);
    if (take_flag(r.power_cycle) && e.game_loaded) {
        save_game_data(e.console, *e.game);
        power_on(e.console);
        rewind_reset(e.rewind);
    }
}

void run_displayed_frame(Emulator& e) {
    if (e.hooks.frame_with_run_ahead)
        e.hooks.frame_with_run_ahead(e);
    else
        run_frame(e.console);
}

void* thread_entry(void* arg) {
    Emulator& e = *static_cast<Emulator*>(arg);
    frame_clock_restart(e.clock, monotonic_ns());
    while (emu_thread_turn(e, true) != TurnResult::Quit) {
    }
    return nullptr;
}

}  // namespace

std::unique_ptr<Emulator> make_emulator() {
    auto e = std::make_unique<Emulator>();
    console_init(e->console);
    console_attach_host(e->console, e->handoff, &e->input);
    e->mixer.ring = &e->ring;
    e->console.mixer = &e->mixer;
    install_rewind_and_run_ahead(*e);
    install_cheats(e->console);
    install_deep_search(*e);
    return e;
}

void emu_set_game_speed(Emulator& e, int percent) {
    set_game_speed(e.requests, percent);
    mixer_set_output_rate(e.mixer, static_cast<uint32_t>(e.requests.output_rate.load()));
}

bool emu_load_game(Emulator& e, const char* path) {
    EmulatorRequests& r = e.requests;
    size_t length = std::strlen(path);
    if (length >= kLoadPathSize) {
        // Never cut: a shortened path could name another file.
        std::printf("VeltoNES: not loaded: the path is %zu bytes long, at most %d are allowed\n", length,
                    kLoadPathSize - 1);
        r.slots_changed.store(true);
        return false;
    }
    r.loading.store(true);
    bool ok = load_game(e.console, e.game, path, e.load_settings);
    r.loading.store(false);
    r.slots_changed.store(true);
    if (!ok) return false;
    // The arcade boards' RGB picture chips have colour tables of their own.
    set_rgb_ppu_table(e.console.vs_system ? vs_rgb_table(e.console.vs_ppu_type) : nullptr);
    console_attach_host(e.console, e.handoff, &e.input);
    power_on(e.console);
    load_cheats(cheat_engine(), e.console, *e.game);
    rewind_reset(e.rewind);
    e.game_loaded = true;
    e.ring.game_loaded.store(true);
    r.game_running.store(true);
    r.title_refresh.store(true);
    unpause_unless_menu(e);
    return true;
}

TurnResult emu_thread_turn(Emulator& e, bool sleep) {
    EmulatorRequests& r = e.requests;
    EmuHooks& h = e.hooks;
    // 1-6: quit, then the requests in their fixed order.
    if (r.quit.load(std::memory_order_acquire)) return TurnResult::Quit;
    serve_load(e);
    if (h.tape_frame && e.game_loaded) h.tape_frame(e);
    serve_state_request(e);
    serve_rewind_requests(e);
    serve_reset_requests(e);

    // 7: nothing to run.
    bool paused = r.paused.load(std::memory_order_relaxed);
    e.ring.paused.store(paused, std::memory_order_relaxed);
    if (paused || !e.game_loaded) {
        if (sleep) sleep_ns(10000000);
        frame_clock_restart(e.clock, monotonic_ns());
        return TurnResult::Idle;
    }
    // 8-9: rewind hold.
    if (r.rewind_held.load(std::memory_order_relaxed)) {
        if (h.rewind_hold_pass) h.rewind_hold_pass(e);
        e.was_holding = true;
        if (sleep) sleep_ns(16000000);
        frame_clock_restart(e.clock, monotonic_ns());
        return TurnResult::Rewinding;
    }
    if (e.was_holding) {
        e.was_holding = false;
        if (h.end_of_hold) h.end_of_hold(e);
    }
    // 10: the frame, at the speed the main thread asked for.
    uint32_t rate = static_cast<uint32_t>(r.output_rate.load(std::memory_order_relaxed));
    if (rate != e.mixer.output_rate) mixer_set_output_rate(e.mixer, rate);
    run_displayed_frame(e);
    rewind_tick(e.rewind, e.console);

    // 11: pacing.
    bool disk_activity = h.take_disk_activity ? h.take_disk_activity(e) : false;
    uint8_t warp = r.warp_mode.load(std::memory_order_relaxed);
    if (r.fast_forward_held.load(std::memory_order_relaxed) || warp == 1 || (warp == 2 && disk_activity)) {
        e.ring.warping.store(true, std::memory_order_relaxed);
        frame_clock_restart(e.clock, monotonic_ns());
        return TurnResult::Warped;
    }
    e.ring.warping.store(false, std::memory_order_relaxed);
    if (e.ring.device_open.load(std::memory_order_acquire)) {
        while (sleep && queued_samples(e.ring) > e.ring.target_fill.load(std::memory_order_relaxed)) {
            if (r.quit.load(std::memory_order_acquire)) return TurnResult::Quit;
            sleep_ns(500000);
        }
        frame_clock_restart(e.clock, monotonic_ns());
        return TurnResult::Paced;
    }
    int64_t now = monotonic_ns();
    if (frame_clock_advance(e.clock, now, e.console.timing->frame_ns, r.game_speed.load(std::memory_order_relaxed)) &&
        sleep)
        sleep_until(e.clock.deadline_ns);
    return TurnResult::Paced;
}

bool emu_thread_start(Emulator& e) {
    if (e.thread_started) return true;
    e.requests.quit.store(false);
    if (pthread_create(&e.thread, nullptr, thread_entry, &e) != 0) return false;
    pthread_setname_np(e.thread, "nes-emu");
    e.thread_started = true;
    return true;
}

void emu_thread_stop(Emulator& e) {
    e.requests.quit.store(true, std::memory_order_release);
    if (!e.thread_started) return;
    pthread_join(e.thread, nullptr);
    e.thread_started = false;
}
