// The CPU's wait-loop shortcut. Games spend most of a frame in a loop of a
// few instructions that only reads work RAM or ROM until the NMI handler
// changes a byte (`LDA flag / BEQ loop`, `CMP frame / BEQ loop`). Such a
// loop, once seen to leave the registers as it found them, is run again as
// its list of bus reads without decoding: each read is the same bus cycle
// the instruction makes (picture and sound units, DMA, IRQ and NMI timing
// unchanged; whole passes that only count cycles inside both units'
// batches are counted at once), and the replay stops at the first
// instruction boundary where anything could differ (an interrupt to poll,
// the frame's end, a byte the loop reads no longer the recorded one).
#pragma once
#include <cstdint>

struct Console;

enum : int {
    WAIT_LOOP_MAX_INSTRUCTIONS = 4,
    WAIT_LOOP_MAX_READS = 4 * WAIT_LOOP_MAX_INSTRUCTIONS,
    WAIT_LOOP_MAX_BYTES = 16,  // farthest backward branch looked at
};

// Host-side record of the loop being watched or replayed (Console::wait_loop).
// It is never trusted alone: each replay first checks the registers and
// every byte the loop reads against it.
struct WaitLoop {
    bool recording;  // the next pass runs normally and is being compared
    bool armed;      // the record holds a loop that may be replayed
    uint8_t instructions;
    uint8_t reads;
    uint8_t recorded;                                        // instructions passed while recording
    uint64_t record_start_cycle;                             // cycle of the boundary recording began at
    uint16_t head;                                           // first instruction (the branch's target)
    uint16_t pc[WAIT_LOOP_MAX_INSTRUCTIONS];
    uint8_t first_read[WAIT_LOOP_MAX_INSTRUCTIONS + 1];      // index of each instruction's first read
    uint8_t a[WAIT_LOOP_MAX_INSTRUCTIONS], x[WAIT_LOOP_MAX_INSTRUCTIONS], y[WAIT_LOOP_MAX_INSTRUCTIONS],
        p[WAIT_LOOP_MAX_INSTRUCTIONS];                       // registers at each instruction's start
    uint8_t s;
    uint16_t address[WAIT_LOOP_MAX_READS];
    uint8_t value[WAIT_LOOP_MAX_READS];
};

// After an instruction boundary reached from pc_before: starts recording at
// a short backward branch's target, follows a recording, arms a loop whose
// pass ended with the registers it started with.
void wait_loop_observe(Console& c, uint16_t pc_before);
// At an instruction boundary at the armed loop's head: replays passes and
// returns true once stopped at a later boundary, or false (nothing run) when
// the loop cannot be replayed from here.
bool wait_loop_replay(Console& c);
