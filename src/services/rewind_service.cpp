#include "services/rewind_service.h"

#include "core/emu_thread.h"
#include "services/rewind.h"
#include "services/run_ahead.h"

namespace {

// One frame whose sound is dropped, so a restored moment is shown.
void silent_frame(Emulator& e) {
    e.ring.mute_push.store(true, std::memory_order_relaxed);
    run_frame(e.console);
    e.ring.mute_push.store(false, std::memory_order_relaxed);
}

void take_snapshot(Emulator& e) { rewind_push(e.rewind, e.console); }

void show_position(Emulator& e, int position) {
    if (rewind_restore(e.rewind, e.console, position)) silent_frame(e);
}

void back_to_present(Emulator& e) { rewind_restore(e.rewind, e.console, 0); }

void continue_from(Emulator& e, int position) {
    if (rewind_restore(e.rewind, e.console, position)) rewind_drop_newer(e.rewind, position);
    e.requests.paused.store(false, std::memory_order_relaxed);
}

// One pass of a held Rewind: the first pushes the present; each goes one
// snapshot further back and shows it.
void hold_pass(Emulator& e) {
    if (!e.hold_active) {
        e.hold_active = true;
        e.hold_position = 0;
        rewind_push(e.rewind, e.console);
    }
    if (e.hold_position + 1 < e.rewind.count) e.hold_position++;
    if (rewind_restore(e.rewind, e.console, e.hold_position)) silent_frame(e);
}

// The first pass after a hold: continue from the moment reached.
void end_of_hold(Emulator& e) {
    if (!e.hold_active) return;
    e.hold_active = false;
    rewind_restore(e.rewind, e.console, e.hold_position);
    rewind_drop_newer(e.rewind, e.hold_position);
}

}  // namespace

void install_rewind_and_run_ahead(Emulator& e) {
    e.hooks.take_snapshot = take_snapshot;
    e.hooks.show_position = show_position;
    e.hooks.back_to_present = back_to_present;
    e.hooks.continue_from = continue_from;
    e.hooks.rewind_hold_pass = hold_pass;
    e.hooks.end_of_hold = end_of_hold;
    e.hooks.frame_with_run_ahead = run_frame_with_run_ahead;
}
