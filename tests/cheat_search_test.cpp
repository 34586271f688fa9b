// The interactive cheat search and the deep search's recording and
// classification.
#include <gtest/gtest.h>

#include <string>

#include "input/input_host.h"
#include "services/cheat_deep_search.h"
#include "services/cheat_search.h"
#include "test_machine.h"

namespace {

// Builds a TestMachine whose cartridge has 16 KB of save RAM and powers it on, next to an empty
// CheatSearch; each test makes its own rig, so no search state passes from one test to the next.
struct SearchRig {
    TestMachine t{32, 8, 0};
    CheatSearch s;
    SearchRig() {
        // Set before power(); the tests rely on this size, since the search then covers 2048 bytes
        // plus these 16 KB.
        t.cart.save_ram_size = 16 * 1024;
        t.power();
    }
    // Returns a reference so a test can change a byte between two filter steps.
    uint8_t& ram(uint32_t i) { return t.c.m.ram[i]; }
};

}  // namespace

TEST(CheatSearch, FiltersNarrowTheCandidatesAndUndoGoesBackOneStep) {
    SearchRig r;
    r.ram(0x10) = 5;
    r.ram(0x11) = 0;
    r.t.c.m.cart.prg_ram[0x2003] = 9;
    start_search(r.s, r.t.c);
    // Every byte of both regions starts as a candidate: 2048 bytes in the first region plus the 16
    // KB of save RAM set in the rig.
    EXPECT_EQ(r.s.candidate_count, 2048u + 16 * 1024u);
    EXPECT_EQ(r.s.remaining, r.s.candidate_count);
    // Nothing has changed since the start, so keeping the unchanged bytes keeps all of them.
    filter_search(r.s, r.t.c, KEEP_UNCHANGED);
    EXPECT_EQ(r.s.remaining, r.s.candidate_count);

    r.ram(0x10) = 4;               // 5 -> 4
    r.ram(0x11) = 0xFF;            // 00 -> FF: decreased by 1 in 8 bits
    r.t.c.m.cart.prg_ram[0x2003] = 8;
    r.s.search_value = 1;
    // Three bytes went down by exactly 1: $10 from 5 to 4, $11 from 0 to 0xFF with 8-bit wrap, and
    // save RAM byte 0x2003 from 9 to 8. The results list them in that order.
    filter_search(r.s, r.t.c, KEEP_DECREASED_BY);
    ASSERT_EQ(r.s.remaining, 3u);
    ASSERT_EQ(r.s.result_count, 3);
    EXPECT_EQ(r.s.results[0], 0x10u);
    EXPECT_EQ(r.s.results[1], 0x11u);
    // Save RAM index 0x2003 lies in the second 8 KB bank (0x2003 / 0x2000 = 1, offset 3), so its
    // code is W1 at $6000 + 3.
    EXPECT_EQ(search_code(r.s.regions, r.s.results[2], 8, 1), "W1:6003=08");  // above 8 KB of a cartridge

    r.s.search_value = 4;
    // Of the three, only $10 now holds 4.
    filter_search(r.s, r.t.c, KEEP_EQUAL);
    EXPECT_EQ(r.s.remaining, 1u);
    undo_search(r.s);
    EXPECT_EQ(r.s.remaining, 3u);
    EXPECT_EQ(r.s.status, "Last step undone");
    r.s.status.clear();
    undo_search(r.s);               // only one step is kept
    EXPECT_EQ(r.s.remaining, 3u);
    // The second undo finds nothing to go back to and leaves the status empty.
    EXPECT_TRUE(r.s.status.empty());

    // One expected survivor count per filter mode. Each mode runs on a fresh copy of the three
    // restored candidates, so one mode's narrowing never feeds the next.
    const int expect[SEARCH_FILTER_COUNT] = {1, 2, 2, 0, 0, 3, 0, 0, 0, 0};
    for (int mode = 0; mode < SEARCH_FILTER_COUNT; mode++) {
        SCOPED_TRACE(kSearchFilterText[mode]);
        CheatSearch copy = r.s;
        filter_search(copy, r.t.c, mode);
        EXPECT_EQ(copy.remaining, static_cast<uint32_t>(expect[mode]));
    }
}

TEST(CheatSearch, SixteenBitValuesStopAtTheEndOfEachRegion) {
    SearchRig r;
    r.ram(0x7FF) = 0x34;
    r.t.c.m.cart.prg_ram[0] = 0x12;    // first byte of the next region
    r.t.c.m.cart.prg_ram[16 * 1024 - 1] = 0x56;
    SearchRegions g = search_regions(r.t.c);
    // A 16-bit read at the last byte of the first region takes no high byte from prg_ram[0], which
    // belongs to the next region, so only 0x34 comes back.
    EXPECT_EQ(search_value_at(r.t.c, g, 0x7FF, 2), 0x0034);
    // The same holds at the very end of the save RAM: 0x56 with a zero high byte.
    EXPECT_EQ(search_value_at(r.t.c, g, g.total() - 1, 2), 0x0056);
    r.ram(0x20) = 0xCD;
    r.ram(0x21) = 0xAB;
    // The low byte comes first: 0xCD at $20, then 0xAB at $21.
    EXPECT_EQ(search_value_at(r.t.c, g, 0x20, 2), 0xABCD);
    EXPECT_EQ(search_code(g, 0x20, 0xABCD, 2), "R:0020=ABCD");
    // Search index 2048 + 5 is the sixth save RAM byte. It is shown as a plain R code at $6005,
    // whereas index 0x2003 in the first test needed a W1 code.
    EXPECT_EQ(search_code(g, 2048 + 5, 0x07, 1), "R:6005=07");
}

TEST(CheatSearch, FilterWithoutASearchAsksForOne) {
    SearchRig r;
    filter_search(r.s, r.t.c, KEEP_EQUAL);
    EXPECT_EQ(r.s.status, "Start a new search first");
}

namespace {

// Feeds a value sequence of one byte (one entry per frame) into the recorder.
WatchedByte record(const std::vector<uint8_t>& frames) {
    // Frame 0 only seeds the record: prev, first, min and max all take its value. record_frame is
    // then fed frames from 1 on, each with its frame number.
    DeepSearch d;
    d.watch_count = 1;
    d.watched.assign(1, WatchedByte{});
    d.prev.assign(1, frames[0]);
    WatchedByte& w = d.watched[0];
    w.first = w.min = w.max = frames[0];
    w.interval_min = 0xFFFF;
    for (size_t f = 1; f < frames.size(); f++) record_frame(d, &frames[f], static_cast<int>(f));
    return d.watched[0];
}

// Holds start and drops it by `by` on every `every`-th frame, wrapping in 8 bits. For example,
// steps(99, 3000, 60, 1) gives 99 for frames 0-59, 98 from frame 60, and 50 from frame 2940 to the
// end.
std::vector<uint8_t> steps(uint8_t start, int frames, int every, int by) {
    std::vector<uint8_t> v;
    uint8_t x = start;
    for (int f = 0; f < frames; f++) {
        if (f > 0 && f % every == 0) x = static_cast<uint8_t>(x - by);
        v.push_back(x);
    }
    return v;
}

}  // namespace

TEST(DeepSearch, CountersAreRecognisedByHowTheyChange) {
    int score = 0;
    uint8_t held = 0;

    WatchedByte timer = record(steps(99, 3000, 60, 1));
    EXPECT_EQ(classify_byte(timer, score, held), DEEP_TIME);
    // held reports the byte's first recorded value.
    EXPECT_EQ(held, 99);

    // A decimal timer borrowing ($30 -> $29) still counts as one step.
    std::vector<uint8_t> bcd;
    uint8_t digits[] = {0x32, 0x31, 0x30, 0x29, 0x28, 0x27, 0x26, 0x25};
    for (uint8_t x : digits)
        for (int i = 0; i < 40; i++) bcd.push_back(x);
    // Each digit is held for 40 frames. The step from $30 to $29 would be a drop of 7 if read in
    // binary.
    EXPECT_EQ(classify_byte(record(bcd), score, held), DEEP_TIME);
    EXPECT_EQ(held, 0x32);

    // A single drop, from 3 to 2 at frame 600.
    WatchedByte lives = record(steps(3, 1000, 600, 1));
    EXPECT_EQ(classify_byte(lives, score, held), DEEP_LIVES);
    EXPECT_EQ(score, 19);
    EXPECT_EQ(held, 3);

    // The values are 16, 12, 8 and 4, starting at frames 0, 300, 600 and 900.
    WatchedByte health = record(steps(16, 1000, 300, 4));
    EXPECT_EQ(classify_byte(health, score, held), DEEP_HEALTH);
    EXPECT_EQ(held, 16);

    std::vector<uint8_t> frame_counter;
    for (int f = 0; f < 1000; f++) frame_counter.push_back(static_cast<uint8_t>(f));
    // A byte that counts up by one every frame and wraps at 256 is classed as none of the
    // counters.
    EXPECT_EQ(classify_byte(record(frame_counter), score, held), DEEP_NONE);
}

TEST(DeepSearch, TheRandomPlayerIsSeededAndTheBatchScriptIsFixed) {
    DeepSearch a, b;
    // Both players get the same odd seed (the | 1 sets bit 0), so their inputs must agree on every
    // frame.
    a.rng = b.rng = 0x1234567 | 1;
    for (int f = 1; f < 2000; f++) ASSERT_EQ(search_input(a, f), search_input(b, f));
    DeepSearch s;
    // In batch mode the input follows a fixed script: Start at frame 200, A at 352, nothing at
    // 356.
    s.batch_mode = true;
    EXPECT_EQ(search_input(s, 200), PAD_START);
    EXPECT_EQ(search_input(s, 352), PAD_A);
    EXPECT_EQ(search_input(s, 356), 0);
}
