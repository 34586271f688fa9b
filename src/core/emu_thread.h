// The emulation thread "nes-emu": loads games, runs frames, serves the main
// thread's requests between frames and paces itself to the audio device or
// to the clock. It alone touches the machine record.
#pragma once
#include <cstdint>
#include <memory>
#include <pthread.h>

#include "apu/mixer.h"
#include "cart/loader.h"
#include "core/audio_ring.h"
#include "core/console.h"
#include "core/drive_sounds.h"
#include "core/frame_handoff.h"
#include "core/frame_loop.h"
#include "fds/tape.h"
#include "input/input_host.h"
#include "services/battery_watch.h"
#include "services/rewind.h"

struct Emulator;

// Plug points for the services that run inside the loop. An empty entry
// means the feature is absent: its request is cleared and nothing happens,
// and a frame is a plain run_frame.
struct EmuHooks {
    void (*tape_frame)(Emulator&) = nullptr;
    void (*take_snapshot)(Emulator&) = nullptr;
    void (*show_position)(Emulator&, int position) = nullptr;
    void (*back_to_present)(Emulator&) = nullptr;
    void (*continue_from)(Emulator&, int position) = nullptr;
    void (*deep_search)(Emulator&) = nullptr;
    void (*cheat_search)(Emulator&, int op, int argument) = nullptr;
    void (*rewind_hold_pass)(Emulator&) = nullptr;
    void (*end_of_hold)(Emulator&) = nullptr;
    void (*frame_with_run_ahead)(Emulator&) = nullptr;
    // Reads and clears the Disk System's drive-activity flag.
    bool (*take_disk_activity)(Emulator&) = nullptr;
};

struct Emulator {
    Console console;
    std::unique_ptr<Cartridge> game;
    EmulatorRequests requests;
    FrameHandoff handoff;
    AudioRing ring;
    Mixer mixer;                        // resamples into `ring`
    InputHost input;
    Tape tape;                          // the data recorder of the running game
    DriveSoundState drive_sound;        // the drive and tape sounds, for the whole run
    RewindHistory rewind;
    LoadSettings load_settings;
    EmuHooks hooks;
    int run_ahead = 0;                  // frames, 0-3
    bool game_loaded = false;           // emulation thread
    bool was_holding = false;           // the previous turn was a rewind hold
    bool hold_active = false;           // a rewind hold is in progress
    int hold_position = 0;              // how far back the hold has gone
    FrameClock clock;
    BatteryWatch battery;               // periodic battery save of the running game
    bool battery_every_frame = false;   // fault-injection runs: write it after every frame
    pthread_t thread{};
    bool thread_started = false;
};

// Heap-allocates an emulator with the console pointed at its frame buffers,
// sound ring and pad bytes, and rewind and run-ahead plugged in (the record
// is large; keep it off the stack).
std::unique_ptr<Emulator> make_emulator();

// Starts the thread, named "nes-emu". False when it could not start.
bool emu_thread_start(Emulator& e);
// Sets quit and waits for the thread to end.
void emu_thread_stop(Emulator& e);

// What a loop turn did (for tests of the loop order).
enum class TurnResult { Quit, Idle, Rewinding, Warped, Paced };

// One turn of the thread loop. Sleeps as the pacing says unless `sleep` is
// false (tests), in which case the waits are skipped.
TurnResult emu_thread_turn(Emulator& e, bool sleep = true);

// Game speed in percent (25-400, else 100) for the pacing and the mixer.
void emu_set_game_speed(Emulator& e, int percent);

// Loads a game on the emulation thread (the served load request); the
// console is powered on when the load succeeds.
bool emu_load_game(Emulator& e, const char* path);
