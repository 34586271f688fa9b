// Filter stage time per frame at the largest outputs (1024 x 960): hq4x and
// 4xBR on a busy game-like picture, with the program's worker count
// (VELTO_THREADS, or the processors minus 2).
#include <benchmark/benchmark.h>

#include <vector>

#include "video/filters.h"
#include "video/palette.h"
#include "video/worker_pool.h"

namespace {

// Tiles of 8 x 8 with a few colours and diagonal strokes, as a game's
// backgrounds and sprites give.
std::vector<uint16_t> game_like_picture() {
    std::vector<uint16_t> c(256 * 240);
    const uint16_t colours[] = {0x0F, 0x21, 0x30, 0x16, 0x2A, 0x12, 0x27, 0x1A};
    uint32_t seed = 99;
    for (int ty = 0; ty < 30; ty++) {
        for (int tx = 0; tx < 32; tx++) {
            seed = seed * 1664525 + 1013904223;
            uint16_t bg = colours[(seed >> 24) & 1 ? 1 : 0];
            uint16_t fg = colours[2 + ((seed >> 20) & 5)];
            int kind = (seed >> 16) & 3;
            for (int y = 0; y < 8; y++)
                for (int x = 0; x < 8; x++) {
                    bool ink = kind == 0 ? x == y : kind == 1 ? x + y == 7 : kind == 2 ? (x > 1 && x < 6 && y > 1 && y < 6) : false;
                    c[(ty * 8 + y) * 256 + tx * 8 + x] = ink ? fg : bg;
                }
        }
    }
    return c;
}

void filter_stage(benchmark::State& state, int id) {
    build_colour_table(colour_table(), 0, nullptr);
    std::vector<uint16_t> cells = game_like_picture();
    std::vector<uint32_t> out(kFilterMaxPixels), a(kFilterMaxPixels), b(kFilterMaxPixels);
    int w = 0, h = 0;
    run_filter(id, cells.data(), colour_table(), 1, out.data(), FilterWork{a.data(), b.data()}, w, h);  // preparation
    for (auto _ : state) {
        run_filter(id, cells.data(), colour_table(), 1, out.data(), FilterWork{a.data(), b.data()}, w, h);
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["workers"] = filter_pool().workers();
    state.counters["width"] = w;
    state.counters["height"] = h;
}

}  // namespace

BENCHMARK_CAPTURE(filter_stage, hq4x, 16)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(filter_stage, xbr4x, 19)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(filter_stage, scale4x, 5)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(filter_stage, superxbr, 20)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
