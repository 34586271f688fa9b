/*
 * Lets a headless run set the picture settings and filter from environment variables, run the
 * video pipeline on one frame of cells a chosen number of times and write the last result as a
 * binary PPM. The settings and filter are read again on every call of the hook.
 */
#include "video/vfdump.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "video/filters.h"
#include "video/pipeline.h"
#include "video/video_settings.h"

void apply_vfset_environment() {
    if (const char* v = std::getenv("VELTO_VFSET")) {
        if (!video_settings_parse(v, video_settings()))
            std::printf("VeltoNES: VELTO_VFSET needs eleven numbers; the settings in force stay\n");
    }
}

namespace {

bool write_dump(const char* path, const uint32_t* pixels, int width, int height) {
    // Writes to path plus ".tmp" and renames only after the header, the pixels and the close all
    // succeeded; on any failure the temporary file is removed and path is not touched.
    std::string tmp = std::string(path) + ".tmp";
    std::FILE* f = std::fopen(tmp.c_str(), "wb");
    if (!f) return false;
    std::vector<uint8_t> rgb(static_cast<size_t>(width) * height * 3);
    for (size_t i = 0; i < static_cast<size_t>(width) * height; i++) {
        // Drops the alpha byte and stores R, G, B from bits 16-23, 8-15 and 0-7.
        rgb[i * 3] = static_cast<uint8_t>(pixels[i] >> 16);
        rgb[i * 3 + 1] = static_cast<uint8_t>(pixels[i] >> 8);
        rgb[i * 3 + 2] = static_cast<uint8_t>(pixels[i]);
    }
    bool ok = std::fprintf(f, "P6\n%d %d\n255\n", width, height) > 0;
    // ok stands right of &&, so each step still runs after an earlier failure and the file is
    // always closed.
    ok = std::fwrite(rgb.data(), 1, rgb.size(), f) == rgb.size() && ok;
    ok = std::fclose(f) == 0 && ok;
    if (ok) ok = std::rename(tmp.c_str(), path) == 0;
    if (!ok) std::remove(tmp.c_str());
    return ok;
}

}  // namespace

bool video_dump_hook(const uint16_t* cells) {
    const char* path = std::getenv("VELTO_VFDUMP");
    if (!path || !*path) return true;
    apply_vfset_environment();
    VideoSettings& s = video_settings();
    if (const char* v = std::getenv("VELTO_VFFILTER")) s.filter = filter_valid(std::atoi(v));
    int runs = 1;
    if (const char* v = std::getenv("VELTO_VFBENCH")) runs = std::atoi(v);
    // A missing, zero, negative or non-numeric VELTO_VFBENCH gives one run.
    if (runs <= 0) runs = 1;
    VideoPipeline& p = video_pipeline();
    PipelinePicture pic;
    auto start = std::chrono::steady_clock::now();
    // Only the last capture is written; the timing covers all runs together.
    for (int i = 0; i < runs; i++) pic = p.capture(cells);
    long ns = static_cast<long>(
        std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - start).count());
    if (!write_dump(path, pic.pixels, pic.width, pic.height)) {
        std::printf("vfdump: could not write %s\n", path);
        return false;
    }
    // The total is divided by the run count, e.g. 50 000 000 ns over 10 runs prints 5000 us.
    std::printf("vfdump: filter %d -> %dx%d, %ld us per frame (%d runs)\n", s.filter, pic.width, pic.height,
                ns / 1000 / runs, runs);
    return true;
}
