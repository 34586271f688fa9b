/*
 * Passes the command line's start-up choices and the settings in force to the emulator.
 * apply_after_start then queues the save-state slot and load, only once a game was loaded.
 */
#include "frontend/start_choices.h"

#include "core/emu_thread.h"
#include "frontend/options.h"
#include "frontend/settings.h"
#include "input/accessories.h"

void apply_start_choices(const CommandLine& cl, Emulator& e) {
    // Values below -1 leave the region already in the load settings.
    if (cl.region >= -1) e.load_settings.region = cl.region;
    e.load_settings.ram_fill = cl.ram_fill;
    // The load settings always take the fill, but the console's byte takes only a non-negative
    // one.
    if (cl.ram_fill >= 0) e.console.ram_fill = static_cast<uint8_t>(cl.ram_fill);
    const Settings& settings = program_settings();
    e.run_ahead = settings.run_ahead.value;
    emu_set_game_speed(e, settings.game_speed.value);
    e.requests.warp_mode.store(static_cast<uint8_t>(settings.warp.value));
    e.handoff.frame_skip = static_cast<uint32_t>(settings.frameskip.value);
    e.console.fast_ppu = settings.fast_ppu.value != 0;
    if (cl.accessory >= 0) accessory_set_pending(e.input, cl.accessory);
    // Rewind history unless asked not to.
    if (!cl.no_rewind) rewind_allocate(e.rewind);
}

void apply_after_start(const CommandLine& cl, Emulator& e, bool loaded) {
    if (!loaded) return;
    if (cl.state_slot >= 0) e.requests.state_slot.store(static_cast<uint8_t>(cl.state_slot));
    if (cl.load_state >= 0) {
        // With both options given, --state wins, because its slot is stored second.
        e.requests.state_slot.store(static_cast<uint8_t>(cl.load_state));
        e.requests.state_request.store(STATE_LOAD);
    }
}
