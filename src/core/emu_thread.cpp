/*
 * Runs the emulator on its own thread, one turn at a time: each turn checks quit, serves the main
 * thread's requests in a fixed order (load, tape frame, state save or load, rewind and cheat
 * search, reset, settings), then idles, runs a rewind-hold pass, or runs one displayed frame with
 * rewind and battery bookkeeping. Requests arrive as atomics in EmulatorRequests; answers go back
 * through state_result, slots_changed, game_running and the ring's flags. After a frame, pacing
 * returns at once when warping, waits for the audio queue to drain to its target when a device is
 * open, or sleeps to the frame clock's deadline otherwise. make_emulator wires the console, mixer,
 * tape and hooks; emu_thread_start runs thread_entry, which repeats emu_thread_turn until it
 * returns Quit, and emu_thread_stop raises quit and joins.
 */
#include "core/emu_thread.h"

#include <pthread.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>

#include "cart/vs_system.h"
#include "core/bus.h"
#include "core/drive_sounds.h"
#include "core/log_entries.h"
#include "fds/disk_lights.h"
#include "input/accessories.h"
#include "services/cheat_deep_search.h"
#include "services/cheats.h"
#include "services/rewind_service.h"
#include "services/save_state.h"
#include "video/palette.h"

namespace {

// On EINTR nanosleep writes the time still left into ts, so the loop resumes with the remainder
// instead of restarting the whole wait.
void sleep_ns(int64_t ns) {
    timespec ts{static_cast<time_t>(ns / 1000000000), static_cast<long>(ns % 1000000000)};
    while (nanosleep(&ts, &ts) != 0 && errno == EINTR) {
    }
}

// An absolute deadline on the monotonic clock: clock_nanosleep returns the error number itself
// rather than setting errno, and a retry after an interruption aims at the same deadline, so no
// drift builds up.
void sleep_until(int64_t deadline_ns) {
    timespec ts{static_cast<time_t>(deadline_ns / 1000000000), static_cast<long>(deadline_ns % 1000000000)};
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &ts, nullptr) == EINTR) {
    }
}

// While the menu is open the pause stays; otherwise a successful load or state load resumes the
// game.
void unpause_unless_menu(Emulator& e) {
    if (!e.requests.menu_open.load(std::memory_order_relaxed)) e.requests.paused.store(false);
}

void serve_load(Emulator& e) {
    // take_load_request fills this buffer of kLoadPathSize bytes; at most one load is served per
    // turn.
    static thread_local char path[kLoadPathSize];
    if (!take_load_request(e.requests, path)) return;
    emu_load_game(e, path);
}

// A failed state request is logged with its reason, which also raises the
// error notice the main loop shows; then the result byte is set.
void state_failed(EmulatorRequests& r, const char* what, const std::string& why, const Cartridge* game) {
    std::string message = std::string(what) + ": " + why;
    log_error("state", message.c_str(), game ? game->game_path.c_str() : "-");
    r.state_result.store(STATE_FAILED);
}

void serve_state_request(Emulator& e) {
    EmulatorRequests& r = e.requests;
    // The acquire load pairs with the main thread's release store of the request, so the slot it
    // wrote beforehand is visible here. The request is cleared before the work starts.
    uint8_t kind = r.state_request.load(std::memory_order_acquire);
    if (kind == STATE_NONE) return;
    int slot = r.state_slot.load(std::memory_order_relaxed);
    r.state_request.store(STATE_NONE, std::memory_order_release);
    const char* what = kind == STATE_SAVE ? "could not save the state" : "could not load the state";
    // With no game nothing is saved or loaded, and slots_changed is left alone.
    if (!e.game_loaded || !e.game) {
        state_failed(r, what, "no game is running", nullptr);
        return;
    }
    std::string why;
    if (kind == STATE_SAVE) {
        bool ok = save_state(e.console, *e.game, slot, &why);
        // Whatever happened, the slot's file may have changed.
        r.slots_changed.store(true);
        if (ok)
            r.state_result.store(STATE_SAVED);
        else
            state_failed(r, what, why, e.game.get());
    } else if (kind == STATE_LOAD) {
        if (!load_state(e.console, *e.game, slot, &why)) {
            state_failed(r, what, why, e.game.get());
            return;
        }
        // The rewind history belonged to the timeline before the load, so it is dropped.
        rewind_reset(e.rewind);
        unpause_unless_menu(e);
        r.state_result.store(STATE_LOADED);
    } else {
        state_failed(r, "state request", "unknown kind", e.game.get());
    }
}

// Battery RAM goes to its file a few seconds after the game last changed it.
void watch_battery(Emulator& e) {
    Cartridge& game = *e.game;
    // Disk games and boards without a battery have nothing for this watch to write.
    if (!game.has_battery || game.is_disk) return;
    size_t size = 0;
    const uint8_t* ram = battery_ram(e.console, game, size);
    int64_t now = monotonic_ns();
    // battery_every_frame forces a write each frame, even when the watch says none is due.
    if (!battery_watch_due(e.battery, ram, size, now) && !e.battery_every_frame) return;
    battery_watch_written(e.battery, save_battery_ram(e.console, game, false), now);
}

// Takes the current battery RAM as the watch's starting point; called after a game load and before
// a power cycle's power_on.
void start_battery_watch(Emulator& e) {
    size_t size = 0;
    const uint8_t* ram = battery_ram(e.console, *e.game, size);
    battery_watch_reset(e.battery, ram, size);
}

// Clears a one-shot flag and tells whether it was set.
bool take_flag(std::atomic<bool>& flag) { return flag.exchange(false, std::memory_order_acq_rel); }

// Each flag is taken before e.game_loaded is tested, so a request made while no game runs is
// cleared and dropped rather than served later.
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
    // -1 means no search request; -1 is stored back with release only after the hook has run, so
    // the main thread sees the request finished after its effects.
    int32_t op = r.search_request.load(std::memory_order_acquire);
    if (op >= 0) {
        if (e.game_loaded && h.cheat_search) h.cheat_search(e, op, r.search_argument.load(std::memory_order_relaxed));
        r.search_request.store(-1, std::memory_order_release);
    }
}

void serve_reset_requests(Emulator& e) {
    EmulatorRequests& r = e.requests;
    if (take_flag(r.reset) && e.game_loaded) soft_reset(e.console);
    if (take_flag(r.power_cycle) && e.game_loaded) {
        // Game data is saved and the battery watch restarted before power_on, so what the game
        // stored survives the power cycle.
        save_game_data(e.console, *e.game);
        start_battery_watch(e);
        power_on(e.console);
        rewind_reset(e.rewind);
    }
}

// Settings the main thread changed for the emulation thread's own fields.
void serve_setting_requests(Emulator& e) {
    EmulatorRequests& r = e.requests;
    // Each request holds -1 when there is none; exchange takes it once. Out-of-range values are
    // dropped: run-ahead keeps 0 to 3, frame skip 0 to 9.
    int8_t v = r.run_ahead_request.exchange(-1, std::memory_order_acq_rel);
    if (v >= 0 && v <= 3) e.run_ahead = v;
    v = r.frame_skip_request.exchange(-1, std::memory_order_acq_rel);
    if (v >= 0 && v <= 9) e.handoff.frame_skip = static_cast<uint32_t>(v);
    v = r.fast_ppu_request.exchange(-1, std::memory_order_acq_rel);
    if (v >= 0) e.console.fast_ppu = v != 0;
}

void run_displayed_frame(Emulator& e) {
    // The run-ahead hook, when installed, runs the frame in place of a plain run_frame.
    if (e.hooks.frame_with_run_ahead)
        e.hooks.frame_with_run_ahead(e);
    else
        run_frame(e.console);
}

// The drive and tape sounds of this sample, from the Disk System drive's
// state and the data recorder's mode.
int32_t drive_and_tape_sounds(void* context) {
    Emulator& e = *static_cast<Emulator*>(context);
    // Most games: no disk, no tape, nothing to hear (this runs every sample).
    uint8_t tape_mode = e.tape.mode.load(std::memory_order_relaxed);
    // Returning 0 early skips building inputs and loading the switches on each sample while no
    // disk is loaded and every sound is silent.
    if (!e.console.disk && drive_sound_idle(e.drive_sound, tape_mode)) return 0;
    DriveSoundInputs in;
    const auto& drive = e.console.m.fds.drive;
    in.disk_game = e.console.disk != nullptr;
    in.disk_inserted = drive.disk_inserted != 0;
    in.motor_on = drive.motor_on != 0;
    in.drive_ready = drive.drive_ready != 0;
    in.head_pos = drive.head_pos;
    in.tape_mode = tape_mode;
    const DriveSoundSwitches& sw = drive_sound_switches();
    return drive_sound_sample(e.drive_sound, in, sw.disk.load(std::memory_order_relaxed) != 0,
                              sw.tape.load(std::memory_order_relaxed) != 0);
}

void* thread_entry(void* arg) {
    Emulator& e = *static_cast<Emulator*>(arg);
    // The clock starts from the thread's start, so the first frame is not already late.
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
    e->console.tape = &e->tape;
    e->mixer.effects = drive_and_tape_sounds;
    e->mixer.effects_context = e.get();
    // The tape advances by the console's cycle count, once per turn while a game is loaded.
    e->hooks.tape_frame = [](Emulator& emu) { tape_frame(emu.tape, emu.console.m.cycle_count); };
    install_rewind_and_run_ahead(*e);
    install_cheats(e->console);
    install_deep_search(*e);
    // The drive marks every byte that passes the head; warp-while-loading
    // reads and clears the mark once per frame.
    e->hooks.take_disk_activity = [](Emulator& em) {
        publish_disk_status(em.console);
        uint8_t& activity = em.console.m.fds.drive.disk_activity;
        bool was = activity != 0;
        activity = 0;
        return was;
    };
    return e;
}

void emu_set_game_speed(Emulator& e, int percent) {
    set_game_speed(e.requests, percent);
    // The main thread keeps output_rate in step with the game speed, so the mixer is retuned at
    // once.
    mixer_set_output_rate(e.mixer, static_cast<uint32_t>(e.requests.output_rate.load()));
}

bool emu_load_game(Emulator& e, const char* path) {
    EmulatorRequests& r = e.requests;
    size_t length = std::strlen(path);
    // A path of kLoadPathSize bytes or more is refused whole; slots_changed is still raised so the
    // main thread sees the load end.
    if (length >= kLoadPathSize) {
        // Never cut: a shortened path could name another file.
        std::printf("VeltoNES: not loaded: the path is %zu bytes long, at most %d are allowed\n", length,
                    kLoadPathSize - 1);
        r.slots_changed.store(true);
        return false;
    }
    // loading is true only for the duration of load_game.
    r.loading.store(true);
    bool ok = load_game(e.console, e.game, path, e.load_settings);
    r.loading.store(false);
    // slots_changed also tells the main thread that the load has ended: on
    // success it is raised once the game counts as running.
    if (!ok) {
        r.slots_changed.store(true);
        return false;
    }
    // The arcade boards' RGB picture chips have colour tables of their own.
    set_rgb_ppu_table(e.console.vs_system ? vs_rgb_table(e.console.vs_ppu_type) : nullptr);
    // The accessory of the previous game keeps its data; then the new game's.
    turbo_file_flush(e.input.acc);
    // When the game gives no game_path, the requested path chooses the accessory.
    choose_accessory_for_game(e.input, e.game->game_path.empty() ? std::string(path) : e.game->game_path);
    accessory_take_colours(e.input.acc, colour_table());
    console_attach_host(e.console, e.handoff, &e.input);
    power_on(e.console);
    publish_disk_status(e.console);
    load_cheats(cheat_engine(), e.console, *e.game);
    rewind_reset(e.rewind);
    start_battery_watch(e);
    // The game counts as loaded only after power-on, cheats, rewind and battery watch are set up;
    // slots_changed last marks the load's end.
    e.game_loaded = true;
    e.ring.game_loaded.store(true);
    r.game_running.store(true);
    r.title_refresh.store(true);
    r.slots_changed.store(true);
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
    serve_setting_requests(e);

    // 7: nothing to run.
    bool paused = r.paused.load(std::memory_order_relaxed);
    e.ring.paused.store(paused, std::memory_order_relaxed);
    // While idle the thread sleeps 10 ms per turn, and the clock restarts so that resuming does
    // not try to catch up the idle time.
    if (paused || !e.game_loaded) {
        if (sleep) sleep_ns(10000000);
        frame_clock_restart(e.clock, monotonic_ns());
        return TurnResult::Idle;
    }
    // 8-9: rewind hold.
    if (r.rewind_held.load(std::memory_order_relaxed)) {
        // Each turn of a held rewind sleeps 16 ms and runs no frame; was_holding makes end_of_hold
        // run once when the hold ends.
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
    // The mixer is retuned only when the requested rate differs from its current one.
    if (rate != e.mixer.output_rate) mixer_set_output_rate(e.mixer, rate);
    run_displayed_frame(e);
    rewind_tick(e.rewind, e.console);
    watch_battery(e);

    // 11: pacing.
    bool disk_activity = h.take_disk_activity ? h.take_disk_activity(e) : false;
    uint8_t warp = r.warp_mode.load(std::memory_order_relaxed);
    // Warp mode 1 always warps, mode 2 only while the disk drive marked activity this frame;
    // warped frames return without waiting.
    if (r.fast_forward_held.load(std::memory_order_relaxed) || warp == 1 || (warp == 2 && disk_activity)) {
        e.ring.warping.store(true, std::memory_order_relaxed);
        frame_clock_restart(e.clock, monotonic_ns());
        return TurnResult::Warped;
    }
    e.ring.warping.store(false, std::memory_order_relaxed);
    if (e.ring.device_open.load(std::memory_order_acquire)) {
        // With audio open, the sample queue paces the frames: the thread waits in 0.5 ms steps
        // while the queue is above its target fill, checking quit on each step.
        while (sleep && queued_samples(e.ring) > e.ring.target_fill.load(std::memory_order_relaxed)) {
            if (r.quit.load(std::memory_order_acquire)) return TurnResult::Quit;
            sleep_ns(500000);
        }
        frame_clock_restart(e.clock, monotonic_ns());
        return TurnResult::Paced;
    }
    int64_t now = monotonic_ns();
    // Without an audio device, frame_clock_advance advances the deadline by the frame length at
    // the game speed, and the thread sleeps only when it returns true.
    if (frame_clock_advance(e.clock, now, e.console.timing->frame_ns, r.game_speed.load(std::memory_order_relaxed)) &&
        sleep)
        sleep_until(e.clock.deadline_ns);
    return TurnResult::Paced;
}

bool emu_thread_start(Emulator& e) {
    // Starting twice is harmless; quit is cleared before the thread exists so its first turn does
    // not return at once.
    if (e.thread_started) return true;
    e.requests.quit.store(false);
    if (pthread_create(&e.thread, nullptr, thread_entry, &e) != 0) return false;
    pthread_setname_np(e.thread, "nes-emu");
    e.thread_started = true;
    return true;
}

void emu_thread_stop(Emulator& e) {
    // quit is raised even when no thread runs, so a turn run outside the thread also returns Quit.
    e.requests.quit.store(true, std::memory_order_release);
    if (!e.thread_started) return;
    pthread_join(e.thread, nullptr);
    e.thread_started = false;
}
