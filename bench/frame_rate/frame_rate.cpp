// Headless speed measurement: runs a game for a number of frames as fast as
// it goes (picture and sound produced as in normal play, the sound drained
// as an audio device would) and prints frames per second and the multiple
// of the console's own speed.
//
//   veltones_frame_rate GAME [FRAMES] [--region auto|ntsc|pal|dendy] [--warmup N]
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "core/emu_thread.h"
#include "core/frame_loop.h"

int main(int argc, char** argv) {
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    std::string game;
    int frames = 3000;
    int warmup = 60;
    int region = -1;
    for (int i = 1; i < argc; i++) {
        const char* a = argv[i];
        if (std::strcmp(a, "--region") == 0 && i + 1 < argc) {
            const char* r = argv[++i];
            region = std::strcmp(r, "ntsc") == 0 ? 0 : std::strcmp(r, "pal") == 0 ? 1 : std::strcmp(r, "dendy") == 0 ? 2 : -1;
        } else if (std::strcmp(a, "--warmup") == 0 && i + 1 < argc) {
            warmup = std::atoi(argv[++i]);
        } else if (game.empty()) {
            game = a;
        } else {
            frames = std::atoi(a);
        }
    }
    if (game.empty() || frames <= 0) {
        std::printf("usage: veltones_frame_rate GAME [FRAMES] [--region auto|ntsc|pal|dendy] [--warmup N]\n");
        return 2;
    }
    std::unique_ptr<Emulator> e = make_emulator();
    e->load_settings.region = region;
    if (!emu_load_game(*e, game.c_str())) {
        std::printf("frame_rate: '%s' could not be loaded\n", game.c_str());
        return 1;
    }
    Console& c = e->console;
    auto drain = [&] { e->ring.read_count.store(e->ring.write_count.load()); };
    for (int i = 0; i < warmup; i++) {
        run_frame(c);
        drain();
    }
    int64_t start = monotonic_ns();
    for (int i = 0; i < frames; i++) {
        run_frame(c);
        drain();
    }
    double seconds = static_cast<double>(monotonic_ns() - start) / 1e9;
    double fps = frames / seconds;
    double console_fps = 1e9 / static_cast<double>(c.timing->frame_ns);
    std::printf("%s: %d frames in %.3f s: %.1f frames/s, %.2fx real time\n", game.c_str(), frames, seconds, fps,
                fps / console_fps);
    return 0;
}
