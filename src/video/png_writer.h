// Writing ARGB pictures as PNG files (8-bit RGBA, one IDAT), with zlib.
// Used by the bezel generator and the tests.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// Through a temporary file renamed into place; false when it failed.
bool png_write_argb(const std::string& path, const uint32_t* argb, int width, int height);
