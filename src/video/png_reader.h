// Reading PNG pictures through libpng's simplified interface, with the
// library loaded at run time by its name (the system's normal library
// search only), so the program runs without it.
#pragma once
#include <cstdint>
#include <string>
#include <memory>

constexpr int kPngMinSide = 8;
constexpr int kPngMaxSide = 4096;

struct PngLibrary {
    const char* name = "libpng16.so.16";
    bool tried = false;
    bool available = false;
    void* handle = nullptr;
    void* begin_read = nullptr;   // png_image_begin_read_from_file
    void* finish_read = nullptr;  // png_image_finish_read
    void* free_image = nullptr;   // png_image_free
};

// Loads the library the first time (every entry point checked); later
// calls give the first answer.
bool png_library_open(PngLibrary& lib);

// Reads `path` as ARGB words (alpha in the top byte). Sides outside
// 8-4096 are refused before any pixel memory is taken. False with `error`
// ("not a usable PNG (RGBA, 8 to 4096 pixels a side)", "out of memory for
// the bezel", or libpng's message).
bool png_read_argb(PngLibrary& lib, const std::string& path, std::unique_ptr<uint32_t[]>& argb, int& width, int& height,
                   std::string& error);
