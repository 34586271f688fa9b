// The interactive cheat search over console RAM and cartridge RAM.
#include "services/cheat_search.h"

#include <cstdio>

#include "core/console.h"
#include "services/cheats.h"

// The texts follow the SearchFilter order, so a filter's number is also the index of its menu
// text.
const char* const kSearchFilterText[SEARCH_FILTER_COUNT] = {
    "Keep: equal to the value",         "Keep: not equal to the value",
    "Keep: greater than the value",     "Keep: less than the value",
    "Keep: changed since the last step", "Keep: unchanged since the last step",
    "Keep: increased",                  "Keep: decreased",
    "Keep: increased by the value",     "Keep: decreased by the value",
};

namespace {

// Rows are listed only when at most kMaxSearchResults candidates remain; with more, result_count
// stays 0 and nothing is shown. Indices come out in ascending address order.
void rebuild_results(CheatSearch& s) {
    s.result_count = 0;
    if (s.remaining > kMaxSearchResults) return;
    for (uint32_t i = 0; i < s.candidate_count && s.result_count < kMaxSearchResults; i++)
        if (s.alive[i]) s.results[s.result_count++] = i;
}

// v is the value now, p the value at the last step, t the typed value. The "by" filters work
// modulo the search width: with 1 byte, p=0x02, v=0xFF, t=3 gives (0x02-0xFF)&0xFF = 3, so a wrap
// from 2 down to 255 counts as decreased by 3.
bool keeps(int mode, uint32_t v, uint32_t p, uint32_t t, uint32_t mask) {
    switch (mode) {
    case KEEP_EQUAL: return v == t;
    case KEEP_NOT_EQUAL: return v != t;
    case KEEP_GREATER: return v > t;
    case KEEP_LESS: return v < t;
    case KEEP_CHANGED: return v != p;
    case KEEP_UNCHANGED: return v == p;
    case KEEP_INCREASED: return v > p;
    case KEEP_DECREASED: return v < p;
    case KEEP_INCREASED_BY: return ((v - p) & mask) == (t & mask);
    case KEEP_DECREASED_BY: return ((p - v) & mask) == (t & mask);
    default: return true;
    }
}

}  // namespace

// Console RAM is always 2048 bytes. Disk games get 32 KB of cartridge RAM; other games get their
// save RAM size clamped to 8–32 KB, so a cartridge without save RAM still has 8 KB searched.
SearchRegions search_regions(const Console& c) {
    SearchRegions r;
    r.ram_size = 2048;
    r.disk_game = c.cart && c.cart->is_disk;
    if (r.disk_game) {
        r.cart_size = 32 * 1024;
    } else {
        uint32_t n = c.cart ? c.cart->save_ram_size : 0;
        if (n < 8 * 1024) n = 8 * 1024;
        if (n > 32 * 1024) n = 32 * 1024;
        r.cart_size = n;
    }
    return r;
}

uint8_t search_byte(const Console& c, const SearchRegions& r, uint32_t i) {
    if (i < r.ram_size) return c.m.ram[i];
    i -= r.ram_size;
    // An index past both regions reads as 0 instead of touching memory.
    return i < r.cart_size ? c.m.cart.prg_ram[i] : 0;
}

uint16_t search_value_at(const Console& c, const SearchRegions& r, uint32_t i, int size) {
    uint16_t v = search_byte(c, r, i);
    if (size != 2) return v;
    // At the last index of either region no high byte is read across the border, so a 16-bit value
    // there is only its low byte.
    bool last_of_region = i + 1 == r.ram_size || i + 1 == r.total();
    if (!last_of_region) v = static_cast<uint16_t>(v | search_byte(c, r, i + 1) << 8);
    return v;
}

// Console RAM indices keep their own address. Cartridge offsets become $6000+offset for disk games
// or within the first 8 KB; further out a W code names the 8 KB bank, e.g. offset 0x2345 becomes
// W1:6345.
std::string search_code(const SearchRegions& r, uint32_t i, uint16_t x, int size) {
    char code[32];
    bool wide = size == 2;
    if (i < r.ram_size) {
        std::snprintf(code, sizeof code, wide ? "R:%04X=%04X" : "R:%04X=%02X", i, x);
    } else {
        uint32_t o = i - r.ram_size;
        if (r.disk_game || o < 0x2000)
            std::snprintf(code, sizeof code, wide ? "R:%04X=%04X" : "R:%04X=%02X", 0x6000 + o, x);
        else
            std::snprintf(code, sizeof code, wide ? "%c%X:%04X=%04X" : "%c%X:%04X=%02X", 'W', o / 0x2000,
                          0x6000 + (o & 0x1FFF), x);
    }
    return code;
}

CheatSearch& cheat_search() {
    // Allocated once and never deleted, so the search is not destroyed during static destruction.
    static CheatSearch* s = new CheatSearch();
    return *s;
}

std::mutex& cheat_search_lock() {
    static std::mutex* lock = new std::mutex();
    return *lock;
}

void reset_cheat_search(CheatSearch& s) {
    s.search_active = false;
    s.undo_ready = false;
    s.remaining = 0;
    s.result_count = 0;
}

// Every index becomes alive, and its value now becomes the baseline for the first relative filter;
// any undo state is dropped because it belongs to the previous search.
void start_search(CheatSearch& s, const Console& c) {
    s.regions = search_regions(c);
    s.candidate_count = s.regions.total();
    s.alive.assign(s.candidate_count, 1);
    s.last_value.resize(s.candidate_count);
    for (uint32_t i = 0; i < s.candidate_count; i++) s.last_value[i] = search_value_at(c, s.regions, i, s.search_size);
    s.remaining = s.candidate_count;
    s.search_active = true;
    s.undo_ready = false;
    rebuild_results(s);
    s.status = "Search started: every byte is a candidate. Play a little, then filter";
}

void filter_search(CheatSearch& s, const Console& c, int mode) {
    if (!s.search_active) {
        s.status = "Start a new search first";
        return;
    }
    // The whole state is copied before filtering, so exactly one step can be undone.
    s.undo_alive = s.alive;
    s.undo_last_value = s.last_value;
    s.undo_remaining = s.remaining;
    s.undo_ready = true;
    uint32_t mask = s.search_size == 2 ? 0xFFFF : 0xFF;
    uint32_t t = s.search_value & mask;
    uint32_t survivors = 0;
    for (uint32_t i = 0; i < s.candidate_count; i++) {
        if (!s.alive[i]) continue;
        uint32_t v = search_value_at(c, s.regions, i, s.search_size);
        if (keeps(mode, v, s.last_value[i], t, mask)) {
            // A survivor's last_value moves to its value now, so the next "changed" or "increased"
            // compares against this step and not against the start.
            s.last_value[i] = static_cast<uint16_t>(v);
            survivors++;
        } else {
            s.alive[i] = 0;
        }
    }
    s.remaining = survivors;
    rebuild_results(s);
    s.status.clear();
}

void undo_search(CheatSearch& s) {
    if (!s.undo_ready) return;
    // Swapping reuses the saved vectors without copying; clearing undo_ready afterwards stops a
    // second undo from swapping them back.
    s.alive.swap(s.undo_alive);
    s.last_value.swap(s.undo_last_value);
    s.remaining = s.undo_remaining;
    s.undo_ready = false;
    rebuild_results(s);
    s.status = "Last step undone";
}

void toggle_search_size(CheatSearch& s, const Console& c) {
    // A running search restarts because last_value was read at the other width and would compare
    // wrongly.
    s.search_size = s.search_size == 2 ? 1 : 2;
    if (s.search_size == 1) s.search_value &= 0xFF;
    if (s.search_active) start_search(s, c);
}

void serve_search_op(CheatSearch& s, const Console& c, int op, int argument) {
    std::lock_guard<std::mutex> guard(cheat_search_lock());
    if (op >= 0 && op < SEARCH_FILTER_COUNT) {
        // The typed value is cut to the current width before the filter uses it.
        s.search_value = static_cast<uint16_t>(argument & (s.search_size == 2 ? 0xFFFF : 0xFF));
        filter_search(s, c, op);
    } else if (op == SEARCH_OP_START) {
        start_search(s, c);
    } else if (op == SEARCH_OP_UNDO) {
        undo_search(s);
    } else if (op == SEARCH_OP_SIZE) {
        if ((argument == 2) != (s.search_size == 2)) toggle_search_size(s, c);
    }
    // Every op ends by rereading the listed values; SEARCH_OP_REFRESH and unknown ops do only
    // this.
    if (!s.search_active) s.result_count = 0;
    for (int k = 0; k < s.result_count; k++) s.result_now[k] = search_value_at(c, s.regions, s.results[k], s.search_size);
}

int result_to_cheat(CheatSearch& s, CheatEngine& e, const Console& c, int row) {
    if (row < 0 || row >= s.result_count) return -1;
    uint32_t i = s.results[row];
    // The cheat holds the value the byte has now, at the current search width.
    uint16_t x = search_value_at(c, s.regions, i, s.search_size);
    std::string code = search_code(s.regions, i, x, s.search_size);
    int index = add_cheat(e, code.c_str(), "Found by cheat search", true);
    if (index < 0) {
        s.status = "The cheat list is full (128)";
        return -1;
    }
    // The list is written to the game's cheat file right away.
    save_cheats(e);
    s.status = "Cheat added - it is switched on";
    return index;
}
