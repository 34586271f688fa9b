// The deep search: the game plays itself with random input from a saved
// state while every RAM byte's changes are recorded; bytes that behave like
// a timer, a life counter or a health bar are held in a replay from the same
// state, and those that do not freeze the game become cheats (switched off).
// The machine is put back exactly as it was. Runs on the emulation thread.
#pragma once
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/machine.h"
#include "services/cheat_search.h"

struct Console;
struct CheatEngine;
struct Emulator;

struct WatchedByte {
    uint8_t first, min, max;
    uint16_t changes, unit_downs, small_downs, ups;
    uint16_t last_unit_down_frame;   // 0: none yet
    uint16_t unit_intervals, interval_min, interval_matches;
    uint32_t interval_sum;
};

enum DeepKind : int { DEEP_TIME = 0, DEEP_LIVES = 1, DEEP_HEALTH = 2, DEEP_NONE = -1 };

struct DeepSearch {
    std::atomic<int> deep_state{0};      // 0 idle, 1 running, 2 finished
    std::atomic<bool> deep_stop{false};
    std::atomic<int> deep_progress{0};   // 0-99 %
    std::atomic<uint32_t> deep_runs{0};  // searches finished, counted as `deep_state` becomes 2
    int deep_found = 0;
    int deep_skipped = 0;
    bool batch_mode = false;

    std::unique_ptr<Machine> start_state, checkpoint;
    SearchRegions regions;
    uint32_t watch_count = 0;
    std::vector<WatchedByte> watched;
    std::vector<uint8_t> now, prev;

    // Stall guard.
    uint32_t activity = 0;
    int window_frames = 0, windows = 0, frames_since_restore = 0;
    uint32_t min_window_activity = 0x7FFFFFFF;
    bool baseline_done = false;
    int restores = 0;

    // The random player.
    uint32_t rng = 1;
    int hold_frames = 0;
    uint8_t direction = 0, buttons = 0;
    uint32_t seed = 1;
};

DeepSearch& deep_search_state();

// The player-1 byte for frame f (counting from 1) of a play phase or test.
uint8_t search_input(DeepSearch& d, int f);
// Which kind a watched byte looks like (DEEP_NONE: none), its score and the
// value to hold.
DeepKind classify_byte(const WatchedByte& w, int& score, uint8_t& held);
// Folds one frame's RAM into the records (frame f counting from 1).
void record_frame(DeepSearch& d, const uint8_t* ram_now, int f);

// Runs the whole search on a loaded game; the number of cheats added.
// `quit` (may be null) ends it early like the user's stop.
int deep_search(DeepSearch& d, CheatEngine& e, Console& c, const std::atomic<bool>* quit);

// Plugs the deep search into the emulation thread's request.
void install_deep_search(Emulator& e);

// --cheat-scan FOLDER: the batch mode. Exit status for the program.
int cheat_scan(const std::string& folder, int region_choice);
