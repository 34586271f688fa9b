/*
 * Holds one timing record per console family in a table indexed by the Region value, so the rows
 * must stay in enum order.
 */
#include "core/region.h"

static const RegionTiming kTimings[3] = {
    {REGION_NTSC, 262, 261, 241, false, 1789773, 16639267,
     {7458, 14914, 22372, 29829, 29830, 37282}, false, false, true},
    {REGION_PAL, 312, 311, 241, true, 1662607, 19997200,
     {8314, 16628, 24940, 33253, 33254, 41566}, true, true, false},
    {REGION_DENDY, 312, 311, 291, false, 1773448, 19997200,
     {7458, 14914, 22372, 29829, 29830, 37282}, false, false, false},
};

const RegionTiming& region_timing(int region) {
    // Out-of-range values fall back to the NTSC row.
    if (region < 0 || region > 2) region = 0;
    return kTimings[region];
}
