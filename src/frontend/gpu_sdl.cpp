/*
 * Brings up the GPU path in a fixed order: a double-buffered OpenGL 3.3 core context through SDL,
 * made current, then the GL entry points loaded through the caller's lookup, the version the
 * context reports checked, the programs and filter textures built, and the swap interval set.
 * start() stops at the first step that fails and leaves the reason in `why`; gpu_init then calls
 * gpu_release, which stops the filters and programs, deletes the context held in the one
 * file-level handle if one was made, and clears the entry points. GpuCacheScope sets the drivers'
 * shader-cache variables for its own lifetime.
 */
#include "frontend/gpu_sdl.h"

#include <cstdio>
#include <cstdlib>

#include "frontend/log.h"
#include "frontend/paths.h"
#include "video/gl_api.h"
#include "video/gl_filters.h"
#include "video/gl_programs.h"

namespace {

// Null when no context was made or after gpu_release, which checks it before deleting.
SDL_GLContext g_context = nullptr;

bool start(SDL_Window* window, bool vsync, void* (*lookup)(const char*), std::string& why) {
    if (std::getenv("VELTO_GPU_FAIL")) {
        why = "forced by VELTO_GPU_FAIL";
        return false;
    }
    // These attributes apply to the next context SDL makes, so they must come before
    // SDL_GL_CreateContext; gpu_init resets them on failure.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    g_context = SDL_GL_CreateContext(window);
    if (!g_context) {
        why = std::string("no OpenGL 3.3 core context: ") + SDL_GetError();
        return false;
    }
    // On this failure g_context already holds a context, which gpu_init's call to gpu_release
    // deletes.
    if (SDL_GL_MakeCurrent(window, g_context) != 0) {
        why = std::string("no OpenGL 3.3 core context: ") + SDL_GetError();
        return false;
    }
    GlApi& a = gl_api();
    const char* missing = nullptr;
    // gl_load names the first entry point it could not find; "?" when it names none.
    if (!gl_load(a, lookup, &missing)) {
        why = std::string("OpenGL function ") + (missing ? missing : "?") + " missing";
        return false;
    }
    // Zero defaults mean a query that writes nothing reads as 0.0 and fails the check below.
    GLint major = 0, minor = 0;
    a.GetIntegerv(gl::kMajorVersion, &major);
    a.GetIntegerv(gl::kMinorVersion, &minor);
    // VELTO_GPU_VERSION ("3.2"): the tests' stand-in for a driver that
    // hands out an older context than asked for (real drivers here refuse
    // the 3.3 request instead, which the line above reports).
    if (const char* v = std::getenv("VELTO_GPU_VERSION")) std::sscanf(v, "%d.%d", &major, &minor);
    // Compared as a two-digit number: 3.2 gives 32 and fails, 4.1 gives 41 and passes.
    if (major * 10 + minor < 33) {
        char text[64];
        std::snprintf(text, sizeof text, "OpenGL %d.%d is older than 3.3", major, minor);
        why = text;
        return false;
    }
    if (!gl_build_programs(why)) return false;
    if (!gpu_filters_start(why)) return false;
    // Only reached when every step above succeeded; 1 waits for the vertical blank.
    SDL_GL_SetSwapInterval(vsync ? 1 : 0);
    const GLubyte* version = a.GetString(gl::kVersion);
    const GLubyte* renderer = a.GetString(gl::kRenderer);
    std::printf("%s: GPU path: OpenGL %s, %s - filters and presentation on the GPU\n", "VeltoNES",
                version ? reinterpret_cast<const char*>(version) : "?",
                renderer ? reinterpret_cast<const char*>(renderer) : "?");
    return true;
}

}  // namespace

// Does nothing when the GPU path is not allowed or either folder cannot be made; the work folder
// comes first because the cache folder lies inside it.
GpuCacheScope::GpuCacheScope() {
    if (!gpu_allowed()) return;
    std::string work = program_dir() + "work";
    std::string cache = work + "/gpu-cache";
    if (!make_folder(work) || !make_folder(cache)) return;
    // Each flag is true only when this scope set the variable itself, so a value already in the
    // environment is never replaced or later removed.
    if (!std::getenv("MESA_SHADER_CACHE_DIR")) set_mesa_ = setenv("MESA_SHADER_CACHE_DIR", cache.c_str(), 0) == 0;
    if (!std::getenv("__GL_SHADER_DISK_CACHE_PATH"))
        set_nvidia_ = setenv("__GL_SHADER_DISK_CACHE_PATH", cache.c_str(), 0) == 0;
}

GpuCacheScope::~GpuCacheScope() {
    if (set_mesa_) unsetenv("MESA_SHADER_CACHE_DIR");
    if (set_nvidia_) unsetenv("__GL_SHADER_DISK_CACHE_PATH");
}

// The fallback line goes to standard error and to the log as a warning with the reason as its
// detail.
bool gpu_init(SDL_Window* window, bool vsync, void* (*lookup)(const char*), std::string& why) {
    if (start(window, vsync, lookup, why)) return true;
    gpu_release();
    SDL_GL_ResetAttributes();
    std::fprintf(stderr, "%s: GPU path not available: %s - using the CPU filters (fallback)\n", "VeltoNES", why.c_str());
    log_warn("gpu", "GPU path not available - using the CPU filters (fallback)", why.c_str());
    return false;
}

// Filters and programs go before the context they were made in; the GlApi table is emptied last,
// so no loaded entry point remains.
void gpu_release() {
    gpu_filters_stop();
    gl_release_programs();
    if (g_context) SDL_GL_DeleteContext(g_context);
    g_context = nullptr;
    gl_api() = GlApi{};
}
