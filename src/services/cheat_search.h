// The interactive cheat search: every RAM byte starts as a candidate and
// filters against a typed value or the previous step narrow them down.
// It reads the machine record, so it runs on the emulation thread.
#pragma once
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

struct Console;
struct CheatEngine;

constexpr int kMaxSearchResults = 256;

enum SearchFilter : int {
    KEEP_EQUAL = 0,
    KEEP_NOT_EQUAL,
    KEEP_GREATER,
    KEEP_LESS,
    KEEP_CHANGED,
    KEEP_UNCHANGED,
    KEEP_INCREASED,
    KEEP_DECREASED,
    KEEP_INCREASED_BY,
    KEEP_DECREASED_BY,
    SEARCH_FILTER_COUNT
};
extern const char* const kSearchFilterText[SEARCH_FILTER_COUNT];

// The searched memory: console RAM, then cartridge RAM from $6000.
struct SearchRegions {
    uint32_t ram_size = 0;      // region 0
    uint32_t cart_size = 0;     // region 1
    bool disk_game = false;
    uint32_t total() const { return ram_size + cart_size; }
};
SearchRegions search_regions(const Console& c);
// The byte at candidate index i.
uint8_t search_byte(const Console& c, const SearchRegions& r, uint32_t i);
// The value at index i: one byte, or two (low first) where the high byte
// of the last index of a region is 0.
uint16_t search_value_at(const Console& c, const SearchRegions& r, uint32_t i, int size);
// The RAM code that holds index i at value x (size 1 or 2).
std::string search_code(const SearchRegions& r, uint32_t i, uint16_t x, int size);

struct CheatSearch {
    bool search_active = false;
    SearchRegions regions;
    uint32_t candidate_count = 0;
    std::vector<uint8_t> alive;
    std::vector<uint16_t> last_value;
    uint32_t remaining = 0;
    std::vector<uint8_t> undo_alive;
    std::vector<uint16_t> undo_last_value;
    uint32_t undo_remaining = 0;
    bool undo_ready = false;
    uint32_t results[kMaxSearchResults] = {};
    int result_count = 0;
    int search_size = 1;        // 1 or 2 bytes
    uint16_t search_value = 0;
    std::string status;
    uint16_t result_now[kMaxSearchResults] = {};  // the listed results' values now
};

// The menu's steps, served on the emulation thread (filters are 0-9).
enum SearchOp : int { SEARCH_OP_START = 100, SEARCH_OP_UNDO = 101, SEARCH_OP_SIZE = 102, SEARCH_OP_REFRESH = 103 };
// One step under cheat_search_lock(): a filter (with the value as its
// argument), a start, an undo, a size (argument 1 or 2) or a refresh of
// the listed values; then `result_now` is read again.
void serve_search_op(CheatSearch& s, const Console& c, int op, int argument);

CheatSearch& cheat_search();
// The program's search is held under this lock by the emulation thread
// while it steps it and by the menu while it reads it.
std::mutex& cheat_search_lock();
void reset_cheat_search(CheatSearch& s);

void start_search(CheatSearch& s, const Console& c);
void filter_search(CheatSearch& s, const Console& c, int mode);
void undo_search(CheatSearch& s);
// Toggles 8 / 16 bits; a running search starts again.
void toggle_search_size(CheatSearch& s, const Console& c);
// Adds result row `row` as a RAM cheat, switched on. Index in the list or -1.
int result_to_cheat(CheatSearch& s, CheatEngine& e, const Console& c, int row);
