// Start-up of the GPU path: the OpenGL 3.3 core context through SDL, the
// entry points, the programs and the filter textures, or the reason it
// cannot start. Main thread only.
#pragma once
#include <SDL.h>

#include <string>

#include "video/gpu_choice.h"

// The drivers' shader caches go to "work/gpu-cache" in the program's
// folder: only the drivers' own variables, only when not already set, only
// while this scope lives (round the making of the window and its context,
// when the drivers read them), and only when the folder could be made.
// Nothing else of the environment changes, for the program or its children.
class GpuCacheScope {
public:
    GpuCacheScope();
    ~GpuCacheScope();
    GpuCacheScope(const GpuCacheScope&) = delete;
    GpuCacheScope& operator=(const GpuCacheScope&) = delete;

private:
    bool set_mesa_ = false, set_nvidia_ = false;
};

// True when the path is ready and its line printed. On failure the
// context is gone, the GL attributes reset, the fallback line printed
// (standard error) and logged, and `why` holds the reason.
bool gpu_init(SDL_Window* window, bool vsync, void* (*lookup)(const char*), std::string& why);
void gpu_release();
