/*
 * Derives per-index data for the hq and xbr scalers from the colour table: opaque colours, a
 * canonical index per colour, two YUV encodings, a 512 x 512 "differs" bitset and a 512 x 512
 * distance table. scaler_prepare keeps one instance and rebuilds it whenever it is handed another
 * table or the table's generation has moved. A rebuild compares every index pair, so it costs
 * about 262144 comparisons.
 */
#include "video/scaler_prep.h"

#include <cstdlib>
#include <memory>

#include "video/palette.h"

namespace {

uint32_t pack_yuv(int y, int u, int v) {
    return (static_cast<uint32_t>(y & 255) << 16) | (static_cast<uint32_t>(u & 255) << 8) | static_cast<uint32_t>(v & 255);
}

int channel(uint32_t yuv, int shift) { return static_cast<int>((yuv >> shift) & 255); }

}  // namespace

void scaler_build(ScalerPrep& p, const ColourTable& table) {
    p.table = &table;
    p.generation = table.generation.load(std::memory_order_acquire);
    // Alpha is forced so that comparisons depend on RGB alone.
    for (int i = 0; i < 512; i++) p.colour[i] = table.at(static_cast<unsigned>(i)) | 0xFF000000u;
    for (int i = 0; i < 512; i++) {
        // The canonical index is the earliest index with an identical colour: if entries 5 and 69
        // match, canonical_index[69] is 5.
        int first = i;
        for (int j = 0; j < i; j++) {
            if (p.colour[j] == p.colour[i]) {
                first = j;
                break;
            }
        }
        p.canonical_index[i] = static_cast<uint16_t>(first);
        int r = (p.colour[i] >> 16) & 255, g = (p.colour[i] >> 8) & 255, b = p.colour[i] & 255;
        int hy = static_cast<int>(0.299 * r + 0.587 * g + 0.114 * b);
        int hu = static_cast<int>(-0.169 * r - 0.331 * g + 0.5 * b) + 128;
        int hv = static_cast<int>(0.5 * r - 0.419 * g - 0.081 * b) + 128;
        p.hq_yuv[i] = pack_yuv(hy, hu, hv);
        // These are the same coefficients as the hq form, regrouped on r-g and b-g, but computed
        // with integer division that truncates toward zero instead of truncating a double.
        int xy = (299 * r + 587 * g + 114 * b) / 1000;
        int xu = (-169 * (r - g) + 500 * (b - g)) / 1000 + 128;
        int xv = (500 * (r - g) - 81 * (b - g)) / 1000 + 128;
        p.xbr_yuv[i] = pack_yuv(xy, xu, xv);
    }
    for (int i = 0; i < 512; i++) {
        for (int k = 0; k < 8; k++) p.hq_differs[i][k] = 0;
        for (int j = 0; j < 512; j++) {
            uint32_t a = p.hq_yuv[i], b = p.hq_yuv[j];
            // Two colours differ when Y differs by more than 48, U by more than 7, or V by more
            // than 6. Row i holds eight 64-bit words, and j = 130 sets word 2, bit 2.
            bool differ = std::abs(channel(a, 16) - channel(b, 16)) > 48 || std::abs(channel(a, 8) - channel(b, 8)) > 7 ||
                          std::abs(channel(a, 0) - channel(b, 0)) > 6;
            if (differ) p.hq_differs[i][j >> 6] |= uint64_t{1} << (j & 63);
            uint32_t x = p.xbr_yuv[i], y = p.xbr_yuv[j];
            int d = std::abs(channel(x, 16) - channel(y, 16)) + std::abs(channel(x, 8) - channel(y, 8)) +
                    std::abs(channel(x, 0) - channel(y, 0));
            // The sum of absolute channel differences, at most 3 * 255 = 765, fits uint16_t.
            p.xbr_distance[i * 512 + j] = static_cast<uint16_t>(d);
        }
    }
    hq_build_tables(p.hq);
    // built is set last, after every table is filled.
    p.built = true;
}

const ScalerPrep& scaler_prepare(const ColourTable& table) {
    static std::unique_ptr<ScalerPrep> prep;
    if (!prep) prep = std::make_unique<ScalerPrep>();
    // Rebuilds for a different table or after any rebuild of the table, since build_colour_table
    // increments its generation.
    if (!prep->built || prep->table != &table || prep->generation != table.generation.load(std::memory_order_acquire)) scaler_build(*prep, table);
    return *prep;
}
