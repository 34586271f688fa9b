// Screenshot hook of headless runs: with VELTO_SHOT set, the last picture
// is shown in a real window and the window is read back into a PPM file.
#pragma once
#include <cstdint>
#include <vector>

struct Emulator;

// The test pattern that VELTO_SHOT_PATTERN puts in place of the frame.
void make_test_pattern(uint16_t* cells);
// Writes rows of R, G, B bytes as a binary PPM, through a temporary file
// renamed into place. False (nothing left behind) on failure.
bool write_ppm_file(const char* path, const std::vector<uint8_t>& rgb, int w, int h);
// Runs the hook when VELTO_SHOT is set; does nothing otherwise. False when
// the window could not be made or the file not written (the run fails).
bool screenshot_hook(Emulator& e);
