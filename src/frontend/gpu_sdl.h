// Start-up of the GPU path: the OpenGL 3.3 core context through SDL, the
// entry points, the programs and the filter textures, or the reason it
// cannot start. Main thread only.
#pragma once
#include <SDL.h>

#include <string>

#include "video/gpu_choice.h"

// True when the path is ready and its line printed. On failure the
// context is gone, the GL attributes reset, the fallback line printed
// (standard error) and logged, and `why` holds the reason.
bool gpu_init(SDL_Window* window, bool vsync, void* (*lookup)(const char*), std::string& why);
void gpu_release();
