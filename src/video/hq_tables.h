// The hq2x / hq3x / hq4x decision tables, made by a small generator from
// the algorithm's case analysis (see hq_tables.cpp).
#pragma once
#include <cstdint>

constexpr int kHqRuleCount = 103;

// (neighbour 1-9 or 0 for black, weight) three times and a shift s: the
// weights sum to 2^s. `scaled` holds weight x 2^(4 - s) for the per-channel
// sum, which is shifted right by 4.
struct HqRule {
    uint8_t neighbour[3];
    uint8_t weight[3];
    uint8_t shift;
    uint8_t spare;
    uint8_t scaled[3];
};

// Condition numbers: 0 always, 1 w2/w6 differ, 2 w6/w8 differ, 3 w8/w4
// differ, 4 w4/w2 differ.
struct HqEntry {
    uint8_t condition;
    uint8_t rule_if;
    uint8_t rule_else;
    uint8_t spare;
};

struct HqTables {
    HqRule rules[kHqRuleCount];
    int rule_count;
    HqEntry hq2[256][4];
    HqEntry hq3[256][9];
    HqEntry hq4[256][16];
};

void hq_build_tables(HqTables& t);
