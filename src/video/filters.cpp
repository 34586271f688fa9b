/*
 * Turns one 256 x 240 frame of colour indices into an ARGB picture on the processor, through the
 * filter chosen by id. kFilters gives each filter's menu name, scale and screen sampling;
 * filter_output_size derives the picture size from it, and run_filter sends the frame to the
 * palette conversion, the pixel scalers, the signal renderer or the edge scalers. The signal table
 * and the arcade chips' index map live in one lazily made state that ntsc_filter_table rebuilds
 * only when the variant or the palette's chip table changes, and the GPU path reads the same
 * state.
 */
#include "video/filters.h"

#include <memory>

#include "video/edge_scalers.h"
#include "video/ntsc.h"
#include "video/palette.h"
#include "video/scalers.h"

namespace {

// Indexed by filter id. A scale of 0 lets the sharp-smooth factor set both axes, and the signal
// filters widen only across (4 x 1), which gives 1024 x 240.
constexpr FilterInfo kFilters[kFilterCount] = {
    {"Sharp pixels", 1, 1, false},
    {"Smooth", 1, 1, true},
    {"Sharp smooth", 0, 0, true},
    {"Scale2x (EPX)", 2, 2, false},
    {"Scale3x (AdvMAME3x)", 3, 3, false},
    {"Scale4x (AdvMAME4x)", 4, 4, false},
    {"Eagle", 2, 2, false},
    {"NTSC composite", 4, 1, true},
    {"NTSC S-Video", 4, 1, true},
    {"NTSC RF (antenna)", 4, 1, true},
    {"SAA5050 smoothing", 2, 2, false},
    {"2xSaI", 2, 2, true},
    {"Super 2xSaI", 2, 2, true},
    {"Super Eagle", 2, 2, true},
    {"hq2x", 2, 2, true},
    {"hq3x", 3, 3, true},
    {"hq4x", 4, 4, true},
    {"2xBR", 2, 2, true},
    {"3xBR", 3, 3, true},
    {"4xBR", 4, 4, true},
    {"Super xBR", 2, 2, true},
};

// Holds the sharp-smooth factor to 1-4 so a picture never exceeds 1024 x 960: 0 becomes 1, and 7
// becomes 4.
int clamp_factor(int k) { return k < 1 ? 1 : k > 4 ? 4 : k; }

// The signal table, built when a signal filter is first chosen and again
// only for another of the three; the arcade chips' index map follows the
// game's chip table.
struct NtscState {
    NtscTable table;
    // The palette chip table the remap was built from; nullptr until the first build.
    const uint16_t* remap_for = nullptr;
    // -1 matches no variant, so the first call with a chip table always builds the remap.
    int remap_variant = -1;
    // One entry per 9-bit colour index.
    uint16_t remap[512];
};

NtscState& ntsc_state() {
    // Made on the first call and kept for the program's life; C++11 makes this first construction
    // thread-safe.
    static std::unique_ptr<NtscState> state = std::make_unique<NtscState>();  // 295 KB, made on first use
    return *state;
}

// The table is built on demand; remap stays nullptr when the palette has no chip table.
void run_ntsc(int variant, const uint16_t* cells, uint32_t* out) {
    const uint16_t* remap = nullptr;
    const NtscTable& table = ntsc_filter_table(variant, &remap);
    ntsc_render(table, cells, remap, out);
}

}  // namespace

const NtscTable& ntsc_filter_table(int variant, const uint16_t** remap) {
    NtscState& n = ntsc_state();
    // A rebuild happens only when the variant changes, for example from composite to S-Video;
    // every later frame of the same variant reuses the table.
    if (n.table.variant != variant) ntsc_build(n.table, variant);
    const uint16_t* rgb = palette_state().rgb_ppu_table;
    // The remap depends on both the chip table and the built variant, so a change in either
    // rebuilds it.
    if (rgb && (rgb != n.remap_for || n.remap_variant != variant)) {
        ntsc_rgb_remap(n.table, rgb, n.remap);
        n.remap_for = rgb;
        n.remap_variant = variant;
    }
    *remap = rgb ? n.remap : nullptr;
    return n.table;
}

// Any id outside 0-20 falls back to 0 (Sharp pixels): both -1 and 21 give 0.
int filter_valid(int id) { return id >= 0 && id < kFilterCount ? id : 0; }

const FilterInfo& filter_info(int id) { return kFilters[filter_valid(id)]; }

void filter_output_size(int id, int sharp_smooth, int& width, int& height) {
    const FilterInfo& f = filter_info(id);
    // Sharp smooth with factor 3 gives 768 x 720; an NTSC filter keeps its fixed 4 x 1 and gives
    // 1024 x 240.
    int kx = f.scale_x ? f.scale_x : clamp_factor(sharp_smooth);
    int ky = f.scale_y ? f.scale_y : clamp_factor(sharp_smooth);
    width = 256 * kx;
    height = 240 * ky;
}

void run_filter(int id, const uint16_t* cells, const ColourTable& table, int sharp_smooth, uint32_t* out,
                const FilterWork& work, int& width, int& height) {
    // After validation the default case only sees the edge-directed ids 10-20.
    id = filter_valid(id);
    filter_output_size(id, sharp_smooth, width, height);
    switch (id) {
    case 0:
    case 1:
        palette_convert(cells, table, out);
        break;
    case 2:
        palette_convert(cells, table, work.converted);
        // Sharp smooth repeats each pixel k x k times; bilinear screen scaling then smooths only
        // the block edges.
        replicate_pixels(work.converted, 256, 240, clamp_factor(sharp_smooth), out);
        break;
    case 3:
        palette_convert(cells, table, work.converted);
        scale2x(work.converted, 256, 240, out);
        break;
    case 4:
        palette_convert(cells, table, work.converted);
        scale3x(work.converted, 256, 240, out);
        break;
    case 5:
        palette_convert(cells, table, work.converted);
        // Scale4x is two Scale2x steps: 256 x 240 into the 512 x 480 scratch picture, then that
        // into the 1024 x 960 output.
        scale2x(work.converted, 256, 240, work.scratch);
        scale2x(work.scratch, 512, 480, out);
        break;
    case 6:
        palette_convert(cells, table, work.converted);
        eagle2x(work.converted, 256, 240, out);
        break;
    case 7:
    case 8:
    case 9:
        // The signal filters do not use the palette: the colour comes from the signal.
        run_ntsc(id - 7, cells, out);
        break;
    default:
        // The size is already set above, so edge_scale's returned factor is not needed here.
        edge_scale(id, cells, table, out);
        break;
    }
}
