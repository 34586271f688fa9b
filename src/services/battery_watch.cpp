/*
 * Keeps a copy of the battery RAM as it was at the last look and decides from it when to save.
 * battery_watch_due compares and stamps the first and last change times; battery_watch_written
 * then clears the pending change or pushes the next try back.
 */
#include "services/battery_watch.h"

#include <cstring>

void battery_watch_reset(BatteryWatch& w, const uint8_t* ram, size_t size) {
    w.seen.assign(ram, ram + size);
    w.unsaved = false;
}

bool battery_watch_due(BatteryWatch& w, const uint8_t* ram, size_t size, int64_t now_ns) {
    // A size change, including the first call with an empty copy, takes the current RAM as already
    // saved and asks for no write.
    if (w.seen.size() != size) {
        battery_watch_reset(w, ram, size);
        return false;
    }
    if (size && std::memcmp(w.seen.data(), ram, size) != 0) {
        std::memcpy(w.seen.data(), ram, size);
        if (!w.unsaved) w.first_change_ns = now_ns;
        w.unsaved = true;
        w.last_change_ns = now_ns;
    }
    if (!w.unsaved) return false;
    return now_ns - w.last_change_ns >= kBatteryQuietNs || now_ns - w.first_change_ns >= kBatteryLatestNs;
}

void battery_watch_written(BatteryWatch& w, bool ok, int64_t now_ns) {
    if (ok) {
        w.unsaved = false;
        return;
    }
    w.first_change_ns = now_ns;
    w.last_change_ns = now_ns + kBatteryLatestNs;  // not "quiet" before the retry time
}
