// Screenshot hook of headless runs: with VELTO_SHOT set, the last picture
// is shown in a real window and the window is read back into a PPM file.
#pragma once
#include <cstdint>

struct Emulator;

// The test pattern that VELTO_SHOT_PATTERN puts in place of the frame.
void make_test_pattern(uint16_t* cells);
// Runs the hook when VELTO_SHOT is set; does nothing otherwise.
void screenshot_hook(Emulator& e);
