// When to write battery RAM while a game runs: a few seconds after it last
// changed, or at the latest a while after the first unsaved change (a game
// that uses its battery RAM as work RAM changes it every frame). A crash,
// a power cut or a closed terminal then loses seconds, not the session.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

constexpr int64_t kBatteryQuietNs = 2'000'000'000;   // unchanged this long: write
constexpr int64_t kBatteryLatestNs = 10'000'000'000; // changed this long ago: write anyway

struct BatteryWatch {
    std::vector<uint8_t> seen;     // the RAM as it was at the last look
    bool unsaved = false;          // seen differs from what the file holds
    int64_t first_change_ns = 0;   // first change since the last write
    int64_t last_change_ns = 0;
};

// The RAM as the save file holds it now (after a load or a write).
void battery_watch_reset(BatteryWatch& w, const uint8_t* ram, size_t size);
// Looks at the RAM once (every frame); true when a write is due now.
bool battery_watch_due(BatteryWatch& w, const uint8_t* ram, size_t size, int64_t now_ns);
// After a write attempt: a success starts afresh; a failure is tried again
// at the latest time from now.
void battery_watch_written(BatteryWatch& w, bool ok, int64_t now_ns);
