// Headless speed measurement: runs a game for a number of frames as fast as
// it goes (picture and sound produced as in normal play, the sound drained
// as an audio device would) and prints frames per second and the multiple
// of the console's own speed, for the exact picture unit and the fast line
// renderer side by side. Each mode starts from the same state: the game is
// loaded, run through the warm-up (with the scripted Start presses that
// bring a game from its title into play) and copied before the timing.
//
//   veltones_frame_rate GAME [FRAMES] [--region auto|ntsc|pal|dendy] [--warmup N]
//                       [--mode both|exact|fast] [--press-start FRAME]...
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "core/emu_thread.h"
#include "core/frame_loop.h"

namespace {

// Start is held for this many frames from each scripted press.
constexpr int kPressFrames = 4;

struct Run {
    double fps = 0;
    double times_real = 0;
    double cpu_fps = 0;  // frames per second of this thread's own processor time
};

// Processor time used by this thread: on a busy machine the wall clock also
// counts the time other programs had the core, this does not.
int64_t thread_cpu_ns() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<int64_t>(t.tv_sec) * 1000000000 + t.tv_nsec;
}

Run timed_run(Emulator& e, int frames) {
    Console& c = e.console;
    auto drain = [&] { e.ring.read_count.store(e.ring.write_count.load()); };
    const int64_t start = monotonic_ns(), cpu_start = thread_cpu_ns();
    for (int i = 0; i < frames; i++) {
        run_frame(c);
        drain();
    }
    const double seconds = static_cast<double>(monotonic_ns() - start) / 1e9;
    const double cpu_seconds = static_cast<double>(thread_cpu_ns() - cpu_start) / 1e9;
    Run r;
    r.fps = frames / seconds;
    r.times_real = r.fps / (1e9 / static_cast<double>(c.timing->frame_ns));
    r.cpu_fps = frames / cpu_seconds;
    return r;
}

}  // namespace

int main(int argc, char** argv) {
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    std::string game;
    int frames = 3000;
    int warmup = 60;
    int region = -1;
    bool modes[2] = {true, true};  // exact, fast
    std::vector<int> presses;
    bool bad = false;
    for (int i = 1; i < argc; i++) {
        const char* a = argv[i];
        const bool more = i + 1 < argc;
        if (std::strcmp(a, "--region") == 0 && more) {
            const char* r = argv[++i];
            region = std::strcmp(r, "ntsc") == 0 ? 0 : std::strcmp(r, "pal") == 0 ? 1 : std::strcmp(r, "dendy") == 0 ? 2 : -1;
        } else if (std::strcmp(a, "--warmup") == 0 && more) {
            warmup = std::atoi(argv[++i]);
        } else if (std::strcmp(a, "--mode") == 0 && more) {
            const char* m = argv[++i];
            modes[0] = std::strcmp(m, "fast") != 0;
            modes[1] = std::strcmp(m, "exact") != 0;
            bad = bad || (std::strcmp(m, "both") != 0 && std::strcmp(m, "fast") != 0 && std::strcmp(m, "exact") != 0);
        } else if (std::strcmp(a, "--press-start") == 0 && more) {
            presses.push_back(std::atoi(argv[++i]));
        } else if (game.empty()) {
            game = a;
        } else {
            frames = std::atoi(a);
        }
    }
    if (game.empty() || frames <= 0 || bad) {
        std::printf("usage: veltones_frame_rate GAME [FRAMES] [--region auto|ntsc|pal|dendy] [--warmup N]\n"
                    "                           [--mode both|exact|fast] [--press-start FRAME]...\n");
        return 2;
    }
    std::unique_ptr<Emulator> e = make_emulator();
    e->load_settings.region = region;
    if (!emu_load_game(*e, game.c_str())) {
        std::printf("frame_rate: '%s' could not be loaded\n", game.c_str());
        return 1;
    }
    for (int i = 0; i < warmup; i++) {
        bool held = false;
        for (int p : presses) held = held || (i >= p && i < p + kPressFrames);
        input_set_pad(e->input, 0, held ? 0x08 : 0);
        run_frame(e->console);
        e->ring.read_count.store(e->ring.write_count.load());
    }
    input_set_pad(e->input, 0, 0);
    // Both modes run from this same point (the record is large: on the heap).
    const std::unique_ptr<Machine> start = std::make_unique<Machine>(e->console.m);
    const char* names[2] = {"exact", "fast"};
    Run runs[2];
    for (int k = 0; k < 2; k++) {
        if (!modes[k]) continue;
        e->console.m = *start;
        relink(e->console);
        e->console.fast_ppu = k == 1;
        runs[k] = timed_run(*e, frames);
        std::printf("%s [%s]: %d frames: %.1f frames/s, %.2fx real time (processor time: %.1f frames/s, %.2fx)\n",
                    game.c_str(), names[k], frames, runs[k].fps, runs[k].times_real, runs[k].cpu_fps,
                    runs[k].times_real * runs[k].cpu_fps / runs[k].fps);
    }
    if (modes[0] && modes[1])
        std::printf("%s: fast / exact = %.2f\n", game.c_str(), runs[1].fps / runs[0].fps);
    return 0;
}
