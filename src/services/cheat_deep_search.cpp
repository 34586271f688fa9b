// The deep search and its batch mode over a folder of games.
#include "services/cheat_deep_search.h"

#include <dirent.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "apu/mixer.h"
#include "core/console.h"
#include "core/emu_thread.h"
#include "core/frame_loop.h"
#include "input/input_host.h"
#include "services/cheats.h"

namespace {

// Bytes past this index of the watched regions are never recorded or tested.
constexpr uint32_t kMaxWatched = 131072;
// In batch mode, frames up to here follow a fixed Start/A script, and recording starts only after
// it.
constexpr int kBatchScriptFrames = 1200;
// Frames per activity window of stall_guard.
constexpr int kGuardWindow = 300;
// Unchanged frames in a row needed at the end of a test to call it frozen.
constexpr int kFrozenFrames = 180;

uint32_t next_random(DeepSearch& d) {
    uint32_t x = d.rng;
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    d.rng = x;
    return x;
}

// Each call replays the same random input from frame 1, so the baseline test and every hold test
// see identical play.
void restart_player(DeepSearch& d) {
    d.rng = d.seed;
    d.hold_frames = 0;
    d.buttons = 0;
    d.direction = 0;
}

// Watched index space: CPU RAM first, then cartridge PRG RAM directly after it.
void read_watched(const Console& c, const SearchRegions& r, uint8_t* out) {
    std::memcpy(out, c.m.ram, r.ram_size);
    std::memcpy(out + r.ram_size, c.m.cart.prg_ram, r.cart_size);
}

// Indices past both regions are ignored.
void write_watched(Console& c, const SearchRegions& r, uint32_t i, uint8_t value) {
    if (i < r.ram_size)
        c.m.ram[i] = value;
    else if (i - r.ram_size < r.cart_size)
        c.m.cart.prg_ram[i - r.ram_size] = value;
}

void restore(Console& c, const Machine& state) {
    c.m = state;
    relink(c);
}

// The current values start first, min and max; interval_min 0xFFFF means no unit-step interval
// seen yet.
void start_records(DeepSearch& d, const Console& c) {
    read_watched(c, d.regions, d.now.data());
    std::memcpy(d.prev.data(), d.now.data(), d.watch_count);
    for (uint32_t i = 0; i < d.watch_count; i++) {
        WatchedByte& w = d.watched[i];
        w = WatchedByte{};
        w.first = w.min = w.max = d.now[i];
        w.interval_min = 0xFFFF;
    }
}

// Also clears the activity baseline, so the three windows after the checkpoint measure it afresh.
void take_checkpoint(DeepSearch& d, const Console& c) {
    *d.checkpoint = c.m;
    d.baseline_done = false;
    d.min_window_activity = 0x7FFFFFFF;
    d.activity = 0;
    d.window_frames = d.windows = d.frames_since_restore = 0;
}

// Counts changed bytes per 300-frame window. The first three windows set the baseline to the
// quietest one; afterwards a window under a quarter of it, or 7200 frames since the last restore,
// returns to the checkpoint. Example: baseline 400, a window of 99 changes triggers (4 × 99 = 396
// < 400).
void stall_guard(DeepSearch& d, Console& c) {
    d.frames_since_restore++;
    if (++d.window_frames < kGuardWindow) return;
    uint32_t a = d.activity;
    d.activity = 0;
    d.window_frames = 0;
    d.windows++;
    if (!d.baseline_done) {
        if (a < d.min_window_activity) d.min_window_activity = a;
        if (d.windows >= 3) d.baseline_done = true;
        return;
    }
    bool quiet = d.windows >= 3 && 4 * a < d.min_window_activity;
    if (!quiet && d.frames_since_restore < 7200) return;
    // The game went much quieter (a game-over screen) or ran long: back to
    // the checkpoint so the recording keeps seeing play.
    restore(c, *d.checkpoint);
    // prev is re-read so the jump back is not recorded as changes, and last_unit_down_frame is
    // zeroed so no interval spans it. windows restarts at 0, so three more windows must pass
    // before quietness can trigger again.
    read_watched(c, d.regions, d.prev.data());
    for (WatchedByte& w : d.watched) w.last_unit_down_frame = 0;
    d.activity = 0;
    d.windows = 0;
    d.window_frames = 0;
    d.frames_since_restore = 0;
    d.hold_frames = 0;
    d.buttons = 0;
    d.restores++;
}

bool should_stop(const DeepSearch& d, const std::atomic<bool>* quit) {
    return d.deep_stop.load(std::memory_order_relaxed) || (quit && quit->load(std::memory_order_relaxed));
}

// Sets player 1's input for frame f before running it.
void one_frame(DeepSearch& d, Console& c, int f) {
    if (c.input) c.input->player1_override.store(search_input(d, f), std::memory_order_relaxed);
    run_frame(c);
}

struct TestResult {
    bool frozen = false;
    bool stopped = false;
};

// Replays from the start state with byte `index` held at `value` (index
// -1: nothing held) and tells whether the watched RAM stood still at the end.
TestResult test_hold(DeepSearch& d, Console& c, long index, uint8_t value, int length,
                     const std::atomic<bool>* quit) {
    // Starting from the saved start state and fresh input makes each result depend only on the
    // held byte.
    TestResult r;
    restore(c, *d.start_state);
    restart_player(d);
    read_watched(c, d.regions, d.prev.data());
    int equal = 0;
    for (int f = 1; f <= length; f++) {
        if (should_stop(d, quit)) {
            r.stopped = true;
            return r;
        }
        if (index >= 0) write_watched(c, d.regions, static_cast<uint32_t>(index), value);
        one_frame(d, c, f);
        read_watched(c, d.regions, d.now.data());
        // The held byte is forced into the copy, so the game's own writes to it do not count as
        // movement.
        if (index >= 0) d.now[static_cast<size_t>(index)] = value;
        if (std::memcmp(d.now.data(), d.prev.data(), d.watch_count) == 0)
            equal++;
        else
            equal = 0;
        d.now.swap(d.prev);
    }
    // Frozen means the final kFrozenFrames frames all left the watched bytes unchanged.
    r.frozen = equal >= kFrozenFrames;
    return r;
}

// CPU RAM $0100-$01FF is the processor stack page; its bytes are never offered as candidates.
bool is_stack(const DeepSearch& d, uint32_t i) { return i < d.regions.ram_size && i >= 0x100 && i < 0x200; }

const char* const kFoundNames[3] = {"Infinite time? (deep search)", "Infinite lives? (deep search)",
                                    "Infinite health / energy? (deep search)"};
// At most this many cheats are taken per kind, in time, lives, health order.
const int kKindLimit[3] = {2, 3, 2};

// Adds a found hold unless a cheat for the same address is in the list.
bool add_found(DeepSearch& d, CheatEngine& e, uint32_t index, uint8_t value, int kind) {
    // head is the code up to and including '='; any listed code starting with it blocks the new
    // one.
    std::string code = search_code(d.regions, index, value, 1);
    std::string head = code.substr(0, code.find('=') + 1);
    CheatList list = copy_cheat_list(e);
    for (int i = 0; i < list.count; i++)
        if (std::strncmp(list.items[i].code, head.c_str(), head.size()) == 0) return false;
    return add_cheat(e, code.c_str(), kFoundNames[kind], false) >= 0;
}

void set_deep_running(CheatEngine& e, bool running) {
    std::lock_guard<std::mutex> guard(e.lock);
    e.deep_running = running;
    e.generation++;
}

}  // namespace

DeepSearch& deep_search_state() {
    // Created once and never deleted, so the reference stays valid to the end of the process.
    static DeepSearch* d = new DeepSearch();
    return *d;
}

uint8_t search_input(DeepSearch& d, int f) {
    // Batch script: Start on frames 200-205 and 500-505, A on five six-frame windows, no input
    // otherwise.
    if (d.batch_mode && f < kBatchScriptFrames) {
        if ((f >= 200 && f <= 205) || (f >= 500 && f <= 505)) return PAD_START;
        static const int kA[] = {350, 650, 800, 950, 1100};
        for (int start : kA)
            if (f >= start && f <= start + 5) return PAD_A;
        return 0;
    }
    static const uint8_t kDirections[7] = {0, PAD_DOWN, PAD_DOWN, PAD_UP, PAD_RIGHT, PAD_LEFT, PAD_DOWN};
    // Random play: a direction held 20-83 frames, chosen from a table with down three times in
    // seven; A toggles on one frame in eight, B when bits 4-9 are zero (one in 64), and A is
    // forced on for the first 4 frames of every 256.
    if (--d.hold_frames < 0) {
        uint32_t r = next_random(d);
        d.hold_frames = static_cast<int>(r & 0x3F) + 20;
        d.direction = kDirections[(r >> 8) % 7];
    }
    uint32_t r = next_random(d);
    if ((r & 7) == 0) d.buttons ^= PAD_A;
    if ((r & 0x3F0) == 0) d.buttons ^= PAD_B;
    if ((f & 0xFF) < 4) d.buttons |= PAD_A;
    return static_cast<uint8_t>(d.direction | d.buttons);
}

// Compares eight bytes at a time to skip unchanged blocks; a and b start at zero, so a short last
// block compares only its copied bytes.
void record_frame(DeepSearch& d, const uint8_t* ram_now, int f) {
    uint32_t n = d.watch_count;
    for (uint32_t base = 0; base < n; base += 8) {
        uint32_t len = std::min<uint32_t>(8, n - base);
        uint64_t a = 0, b = 0;
        std::memcpy(&a, ram_now + base, len);
        std::memcpy(&b, d.prev.data() + base, len);
        if (a == b) continue;
        for (uint32_t i = base; i < base + len; i++) {
            uint8_t nv = ram_now[i], ov = d.prev[i];
            if (nv == ov) continue;
            WatchedByte& w = d.watched[i];
            d.prev[i] = nv;
            d.activity++;
            if (w.changes < 0xFFFF) w.changes++;
            if (nv < w.min) w.min = nv;
            if (nv > w.max) w.max = nv;
            // A rise counts as up; a drop of 1, or from x0 to x0 - 7 (a decimal-digit borrow, e.g.
            // $20 to $19), as a unit step down; other drops of at most 32 as small drops; larger
            // drops as ups.
            if (nv > ov) {
                if (w.ups < 0xFFFF) w.ups++;
            } else if (nv == ov - 1 || ((ov & 0x0F) == 0 && nv == ov - 7)) {
                if (w.unit_downs < 0xFFFF) w.unit_downs++;
                // Intervals between unit steps are matched to the shortest seen, within
                // interval_min / 8 + 2 frames. Example: minimum 60 gives tolerance 9, so 65
                // matches; 40 becomes the new minimum with its match count reset to 1.
                if (w.last_unit_down_frame != 0) {
                    int interval = f - w.last_unit_down_frame;
                    w.interval_sum += static_cast<uint32_t>(interval);
                    if (w.unit_intervals < 0xFFFF) w.unit_intervals++;
                    int tolerance = w.interval_min / 8 + 2;
                    if (w.interval_min != 0xFFFF && std::abs(interval - w.interval_min) <= tolerance) {
                        if (w.interval_matches < 0xFFFF) w.interval_matches++;
                    } else if (interval < w.interval_min) {
                        w.interval_min = static_cast<uint16_t>(std::min(interval, 0xFFFE));
                        w.interval_matches = 1;
                    }
                }
                w.last_unit_down_frame = static_cast<uint16_t>(std::min(f, 0xFFFF));
            } else if (ov - nv <= 32) {
                if (w.small_downs < 0xFFFF) w.small_downs++;
            } else {
                if (w.ups < 0xFFFF) w.ups++;
            }
        }
    }
}

// Time: at least 5 unit steps, few ups, at most 2 small drops, a steady interval of 20-130 frames
// matching in at least 60% of cases. Lives: 1-5 unit steps down from a start of 2-9 that was the
// maximum. Health: mixed drops including a small one, from a maximum of at least 3, in at most 40
// changes. Example lives score: start 3, 2 steps gives 10 - 2 + 10 = 18.
DeepKind classify_byte(const WatchedByte& w, int& score, uint8_t& held) {
    if (w.unit_downs >= 5 && w.ups <= w.unit_downs / 8 + 3 && w.small_downs <= 2 && w.unit_intervals >= 4 &&
        w.interval_min >= 20 && w.interval_min <= 130 && w.interval_matches >= 4 &&
        10 * w.interval_matches >= 6 * w.unit_intervals) {
        score = w.unit_downs;
        held = w.max;
        return DEEP_TIME;
    }
    if (w.unit_downs >= 1 && w.unit_downs <= 5 && w.small_downs == 0 && w.ups <= 1 &&
        w.changes == w.unit_downs + w.ups && w.first >= 2 && w.first <= 9 && w.first == w.max) {
        score = 10 - w.unit_downs + ((w.first == 3 || w.first == 5) ? 10 : 0);
        held = w.first;
        return DEEP_LIVES;
    }
    int s = w.unit_downs + w.small_downs;
    if (s >= 2 && w.ups <= s / 2 && w.changes <= 40 && w.max >= 3 && w.max == w.first && w.small_downs >= 1) {
        score = s;
        held = w.max;
        return DEEP_HEALTH;
    }
    return DEEP_NONE;
}

// Records minutes × 3600 frames of play from a snapshot, tests the best candidates one hold at a
// time, then restores the snapshot. Progress runs 0-80 while recording and then rises by 1 per
// test, capped at 99.
int deep_search(DeepSearch& d, CheatEngine& e, Console& c, const std::atomic<bool>* quit) {
    d.deep_found = d.deep_skipped = 0;
    if (!c.cart || !c.cart->loaded) return 0;
    d.deep_state = 1;
    d.deep_stop = false;
    d.deep_progress = 0;
    set_deep_running(e, true);
    bool muted_before = false;
    AudioRing* ring = c.mixer ? c.mixer->ring : nullptr;
    // Audio pushes stay muted for the whole search; the previous setting is put back at the end.
    if (ring) muted_before = ring->mute_push.exchange(true);

    if (!d.start_state) d.start_state = std::make_unique<Machine>();
    if (!d.checkpoint) d.checkpoint = std::make_unique<Machine>();
    *d.start_state = c.m;
    d.regions = search_regions(c);
    d.watch_count = std::min(d.regions.total(), kMaxWatched);
    d.watched.assign(d.watch_count, WatchedByte{});
    d.now.assign(d.watch_count, 0);
    d.prev.assign(d.watch_count, 0);
    start_records(d, c);
    // The game's CRC seeds the input, so a given game gets the same play on every run.
    d.seed = c.cart->game_crc | 1;
    restart_player(d);
    d.restores = 0;
    // Batch mode takes its checkpoint and restarts the records after the script, at frame
    // kBatchScriptFrames.
    if (!d.batch_mode) take_checkpoint(d, c);

    int minutes;
    {
        std::lock_guard<std::mutex> guard(e.lock);
        minutes = e.deep_minutes;
    }
    int total = minutes * 3600;
    bool stopped = false;
    for (int f = 1; f <= total; f++) {
        if (should_stop(d, quit)) {
            stopped = true;
            break;
        }
        one_frame(d, c, f);
        if (d.batch_mode && f == kBatchScriptFrames) {
            take_checkpoint(d, c);
            start_records(d, c);
        }
        if (!d.batch_mode || f > kBatchScriptFrames) {
            read_watched(c, d.regions, d.now.data());
            record_frame(d, d.now.data(), f);
            stall_guard(d, c);
        }
        d.deep_progress = f * 80 / total;
    }

    int added = 0;
    if (!stopped) {
        // Tests run 1200 frames (2400 in batch mode), never longer than the recording.
        int length = std::min(d.batch_mode ? 2400 : 1200, total);
        // A run with nothing held: if the game already freezes on its own, freezing is not held
        // against a candidate.
        TestResult baseline = test_hold(d, c, -1, 0, length, quit);
        stopped = baseline.stopped;
        int tests = 0;
        for (int kind = DEEP_TIME; kind <= DEEP_HEALTH && !stopped; kind++) {
            int taken = 0;
            // At most 14 tests across all kinds.
            while (taken < kKindLimit[kind] && tests < 14 && !stopped) {
                long best = -1;
                int best_score = -1;
                uint8_t best_held = 0;
                for (uint32_t i = 0; i < d.watch_count; i++) {
                    if (is_stack(d, i)) continue;
                    int score = 0;
                    uint8_t held = 0;
                    if (classify_byte(d.watched[i], score, held) != kind) continue;
                    if (score > best_score) {
                        best = i;
                        best_score = score;
                        best_held = held;
                    }
                }
                if (best < 0) break;
                // With both down counts zeroed no rule matches the byte any more, so it is never
                // picked again.
                d.watched[static_cast<size_t>(best)].unit_downs = 0;
                d.watched[static_cast<size_t>(best)].small_downs = 0;
                d.deep_progress = std::min(d.deep_progress.load() + 1, 99);
                tests++;
                TestResult r = test_hold(d, c, best, best_held, length, quit);
                if (r.stopped) {
                    stopped = true;
                    break;
                }
                // A hold that freezes a game that ran without it counts as skipped and does not
                // use up the kind's quota.
                if (r.frozen && !baseline.frozen) {
                    d.deep_skipped++;
                    continue;
                }
                // taken rises even when add_found refuses a duplicate address.
                if (add_found(d, e, static_cast<uint32_t>(best), best_held, kind)) added++;
                taken++;
            }
        }
    }

    // Back exactly to where the search started.
    restore(c, *d.start_state);
    // Three frames with no buttons run from the start state and are then discarded by restoring it
    // again.
    if (c.input) c.input->player1_override.store(0, std::memory_order_relaxed);
    for (int i = 0; i < 3; i++) run_frame(c);
    restore(c, *d.start_state);
    if (c.input) c.input->player1_override.store(-1, std::memory_order_relaxed);
    if (ring) ring->mute_push.store(muted_before);
    set_deep_running(e, false);
    d.watched.clear();
    d.watched.shrink_to_fit();
    d.now.clear();
    d.prev.clear();
    d.deep_found = added;
    // Saves unless the search was stopped and found nothing.
    if (!(stopped && added == 0)) save_cheats(e);
    d.deep_runs++;
    d.deep_state = 2;
    return added;
}

// The interactive deep search always clears batch mode and stops on the host's quit request.
void install_deep_search(Emulator& em) {
    em.hooks.deep_search = [](Emulator& e) {
        deep_search_state().batch_mode = false;
        deep_search(deep_search_state(), cheat_engine(), e.console, &e.requests.quit);
    };
    em.hooks.cheat_search = [](Emulator& e, int op, int argument) {
        serve_search_op(cheat_search(), e.console, op, argument);
    };
}

// Lists the folder's non-hidden files with the given extensions, in sorted order, and searches
// each in a fresh emulator after 600 frames. A region_choice of -1 or above overrides the region.
// Games that fail to load are skipped; only an unopenable folder returns 1.
int cheat_scan(const std::string& folder, int region_choice) {
    CheatEngine& engine = cheat_engine();
    int minutes;
    {
        std::lock_guard<std::mutex> guard(engine.lock);
        minutes = engine.deep_minutes;
    }
    std::printf("Velto cheat engine: deep search, %d minute(s) of play per game\n", minutes);
    DIR* dir = opendir(folder.c_str());
    if (!dir) {
        std::printf("veltones: cannot open folder '%s'\n", folder.c_str());
        return 1;
    }
    std::vector<std::string> names;
    static const char* const kExtensions[] = {".nes", ".fds", ".raw", ".zip", ".rar", ".tgz", ".tar", ".7z", ".gz"};
    while (dirent* entry = readdir(dir)) {
        const char* name = entry->d_name;
        if (name[0] == '.') continue;
        size_t n = std::strlen(name);
        for (const char* ext : kExtensions) {
            size_t m = std::strlen(ext);
            // n > m requires at least one character before the extension, compared
            // case-insensitively.
            if (n > m && strcasecmp(name + n - m, ext) == 0) {
                names.emplace_back(name);
                break;
            }
        }
    }
    closedir(dir);
    std::sort(names.begin(), names.end());  // the same order on every run
    DeepSearch& d = deep_search_state();
    for (const std::string& name : names) {
        std::string path = folder + "/" + name;
        std::unique_ptr<Emulator> e = make_emulator();
        if (region_choice >= -1) e->load_settings.region = region_choice;
        if (!emu_load_game(*e, path.c_str())) continue;
        d.batch_mode = true;
        for (int i = 0; i < 600; i++) run_frame(e->console);
        deep_search(d, engine, e->console, nullptr);
        std::printf("%-60.60s  %d found, %d skipped (froze / crashed the game)\n", name.c_str(), d.deep_found,
                    d.deep_skipped);
        d.batch_mode = false;
    }
    return 0;
}
