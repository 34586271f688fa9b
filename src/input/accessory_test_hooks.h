// Scripted accessory input of the headless test runs (the VELTO_ARKTEST,
// VELTO_KBTEST, VELTO_OEKATEST and VELTO_ZAPTEST variables).
#pragma once
#include <cstdio>

struct Console;
struct InputHost;

struct AccessoryTestScript {
    int arkanoid = -1;   // VELTO_ARKTEST: the paddle byte, -1 unset
    int keyboard = -1;   // VELTO_KBTEST: key number 0-71, -1 unset
    bool tablet = false; // VELTO_OEKATEST
    bool zapper = false; // VELTO_ZAPTEST
};

// Sets the device inputs for frame `f`; the light-gun hook prints its
// "zaptest" lines to `out`.
void accessory_test_frame(Console& c, InputHost& in, const AccessoryTestScript& s, int f, std::FILE* out);
