// The CPU picture filters: every filter's size, flat pictures, thread-count
// independence; the simple scalers against short references written here;
// the edge-directed kernels on small hand-made pictures; the pipeline's
// blending, tone and re-filtering; the worker pool.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <vector>

#include "video/edge_scalers.h"
#include "video/filters.h"
#include "video/palette.h"
#include "video/pipeline.h"
#include "video/scaler_prep.h"
#include "video/scalers.h"
#include "video/video_settings.h"
#include "video/worker_pool.h"

namespace {

using Cells = std::vector<uint16_t>;
using Picture = std::vector<uint32_t>;

// Palette 0 colour indices used by the hand-made pictures.
constexpr uint16_t kBlack = 0x0F, kWhite = 0x30, kRed = 0x16, kBlue = 0x12, kGreen = 0x2A;

struct Filtered {
    Picture pixels;
    int w = 0, h = 0;
};

Filtered filter(int id, const Cells& cells, int sharp_smooth = 1) {
    static Picture converted(kFilterMaxPixels), scratch(kFilterMaxPixels);
    Filtered f;
    f.pixels.assign(kFilterMaxPixels, 0);
    run_filter(id, cells.data(), colour_table(), sharp_smooth, f.pixels.data(),
               FilterWork{converted.data(), scratch.data()}, f.w, f.h);
    f.pixels.resize(static_cast<size_t>(f.w) * f.h);
    return f;
}

// A busy picture: blocks of a few colours, diagonal lines and single dots,
// plus two indices of the same colour (0x0F and 0x1D are both black).
Cells busy_picture() {
    Cells c(256 * 240);
    const uint16_t colours[] = {kBlack, kWhite, kRed, kBlue, kGreen, 0x1D, 0x27};
    uint32_t seed = 12345;
    for (int by = 0; by < 240; by += 3) {
        for (int bx = 0; bx < 256; bx += 3) {
            seed = seed * 1103515245 + 12345;
            uint16_t v = colours[(seed >> 16) % 7];
            for (int y = by; y < by + 3 && y < 240; y++)
                for (int x = bx; x < bx + 3 && x < 256; x++) c[y * 256 + x] = v;
        }
    }
    for (int i = 0; i < 200; i++) {
        c[(i % 240) * 256 + (i + 30) % 256] = kWhite;
        c[(i % 240) * 256 + (200 - i + 256) % 256] = kRed;
    }
    c[100 * 256 + 100] = 0x1C0 | kWhite;  // emphasis bits on
    return c;
}

Cells flat_picture(uint16_t index) { return Cells(256 * 240, index); }

uint32_t rgb(uint16_t index) { return colour_table().at(index) | 0xFF000000u; }

class Filters : public testing::Test {
protected:
    void SetUp() override {
        palette_select(0);
        video_settings() = VideoSettings{};
    }
    void TearDown() override { video_settings() = VideoSettings{}; }
};

}  // namespace

// Every filter: its output size, a one-colour picture stays that colour
// (two indices of the same colour count as one), and the same bytes come
// out with no workers, one, two and seven.
TEST_F(Filters, EveryFilterSizeFlatAndThreadIndependent) {
    struct Size {
        int w, h;
    };
    const Size sizes[kFilterCount] = {{256, 240},  {256, 240}, {256, 240},  {512, 480}, {768, 720},  {1024, 960},
                                      {512, 480},  {1024, 240}, {1024, 240}, {1024, 240}, {512, 480}, {512, 480},
                                      {512, 480},  {512, 480}, {512, 480},  {768, 720}, {1024, 960}, {512, 480},
                                      {768, 720},  {1024, 960}, {512, 480}};
    Cells busy = busy_picture();
    Cells flat = flat_picture(kBlue);
    Cells same_colour = flat_picture(0x0F);
    for (int i = 0; i < 256 * 240; i += 7) same_colour[i] = 0x1D;
    for (int id = 0; id < kFilterCount; id++) {
        SCOPED_TRACE(id);
        filter_pool_restart(0);
        // The signal filters make their own colours: a flat grey signal
        // gives one colour, except where the black beyond the picture's
        // edges reaches into the first and last pixel of each row.
        bool signal = id >= 7 && id <= 9;
        Filtered f = filter(id, signal ? flat_picture(0x10) : flat);
        EXPECT_EQ(f.w, sizes[id].w);
        EXPECT_EQ(f.h, sizes[id].h);
        size_t off = 0;
        for (size_t k = 0; k < f.pixels.size(); k++) {
            int x = static_cast<int>(k % static_cast<size_t>(f.w));
            if (signal && (x < 4 || x >= f.w - 4)) continue;
            off += f.pixels[k] != (signal ? f.pixels[8] : rgb(kBlue));
        }
        EXPECT_EQ(off, 0u);
        Filtered g = filter(id, same_colour);
        off = 0;
        for (uint32_t p : g.pixels) off += p != rgb(0x0F);
        EXPECT_EQ(off, 0u);

        Filtered single = filter(id, busy);
        for (int threads : {1, 2, 7}) {
            filter_pool_restart(threads);
            Filtered pooled = filter(id, busy);
            EXPECT_TRUE(pooled.pixels == single.pixels) << threads << " threads";
        }
    }
    filter_pool_restart(filter_worker_count_from_environment());
    EXPECT_EQ(filter_valid(21), 0);
    EXPECT_EQ(filter_valid(-1), 0);
}

namespace {

// Short independent references of the simple scalers, on a clamped reader.
struct Reader {
    const Picture& p;
    int w, h;
    uint32_t operator()(int x, int y) const {
        x = std::max(0, std::min(w - 1, x));
        y = std::max(0, std::min(h - 1, y));
        return p[y * w + x];
    }
};

Picture reference_scale2x(const Picture& src, int w, int h) {
    Reader at{src, w, h};
    Picture out(4 * w * h);
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) {
            uint32_t B = at(x, y - 1), D = at(x - 1, y), E = at(x, y), F = at(x + 1, y), H = at(x, y + 1);
            bool go = B != H && D != F;
            out[(2 * y) * 2 * w + 2 * x] = go && D == B ? D : E;
            out[(2 * y) * 2 * w + 2 * x + 1] = go && B == F ? F : E;
            out[(2 * y + 1) * 2 * w + 2 * x] = go && D == H ? D : E;
            out[(2 * y + 1) * 2 * w + 2 * x + 1] = go && H == F ? F : E;
        }
    return out;
}

Picture reference_scale3x(const Picture& src, int w, int h) {
    Reader at{src, w, h};
    Picture out(9 * w * h);
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) {
            uint32_t A = at(x - 1, y - 1), B = at(x, y - 1), C = at(x + 1, y - 1), D = at(x - 1, y), E = at(x, y),
                     F = at(x + 1, y), G = at(x - 1, y + 1), H = at(x, y + 1), I = at(x + 1, y + 1);
            uint32_t e[9] = {E, E, E, E, E, E, E, E, E};
            if (B != H && D != F) {
                e[0] = D == B ? D : E;
                e[1] = (D == B && E != C) || (B == F && E != A) ? B : E;
                e[2] = B == F ? F : E;
                e[3] = (D == B && E != G) || (D == H && E != A) ? D : E;
                e[5] = (B == F && E != I) || (H == F && E != C) ? F : E;
                e[6] = D == H ? D : E;
                e[7] = (D == H && E != I) || (H == F && E != G) ? H : E;
                e[8] = H == F ? F : E;
            }
            for (int k = 0; k < 9; k++) out[(3 * y + k / 3) * 3 * w + 3 * x + k % 3] = e[k];
        }
    return out;
}

Picture reference_eagle(const Picture& src, int w, int h) {
    Reader at{src, w, h};
    Picture out(4 * w * h);
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) {
            uint32_t E = at(x, y);
            for (int k = 0; k < 4; k++) {
                int sx = k % 2 ? 1 : -1, sy = k / 2 ? 1 : -1;
                uint32_t corner = at(x + sx, y + sy), side = at(x + sx, y), upright = at(x, y + sy);
                out[(2 * y + k / 2) * 2 * w + 2 * x + k % 2] = corner == side && corner == upright ? corner : E;
            }
        }
    return out;
}

Picture converted(const Cells& cells) {
    Picture p(256 * 240);
    palette_convert(cells.data(), colour_table(), p.data());
    return p;
}

}  // namespace

TEST_F(Filters, SimpleScalersMatchReferences) {
    Cells busy = busy_picture();
    Picture src = converted(busy);
    EXPECT_TRUE(filter(3, busy).pixels == reference_scale2x(src, 256, 240));
    EXPECT_TRUE(filter(4, busy).pixels == reference_scale3x(src, 256, 240));
    EXPECT_TRUE(filter(5, busy).pixels == reference_scale2x(reference_scale2x(src, 256, 240), 512, 480));
    EXPECT_TRUE(filter(6, busy).pixels == reference_eagle(src, 256, 240));
    // Sharp smooth: k x k blocks of each pixel.
    Filtered s = filter(2, busy, 3);
    ASSERT_EQ(s.w, 768);
    EXPECT_EQ(s.pixels[(3 * 100 + 2) * 768 + 3 * 100 + 1], src[100 * 256 + 100]);
}

// A one-pixel diagonal touching the left edge is rounded as if the edge
// column went on: the edge pixel's missing neighbours are itself.
TEST_F(Filters, Scale2xEdgesRepeat) {
    Cells c = flat_picture(kBlack);
    c[0 * 256 + 1] = kWhite;  // (1, 0)
    c[1 * 256 + 0] = kWhite;  // (0, 1)
    Filtered f = filter(3, c);
    // (0, 0): B (repeated) = black, D (repeated) = black = E, F white,
    // H white: B != H, D != F, and H == F puts white in the bottom right.
    EXPECT_EQ(f.pixels[1 * 512 + 1], rgb(kWhite));
    EXPECT_EQ(f.pixels[0], rgb(kBlack));
}

namespace {

// A picture of `background` with cells set at (x, y).
struct Patch {
    int x, y;
    uint16_t index;
};
Cells picture_with(uint16_t background, std::initializer_list<Patch> cells) {
    Cells c = flat_picture(background);
    for (const Patch& p : cells) c[p.y * 256 + p.x] = p.index;
    return c;
}

uint32_t at(const Filtered& f, int x, int y) { return f.pixels[static_cast<size_t>(y) * f.w + x]; }

uint32_t half(uint32_t a, uint32_t b) {
    if (((a ^ b) & 0xFFFFFF) == 0) return a | 0xFF000000u;
    return (((a & 0xFEFEFE) >> 1) + ((b & 0xFEFEFE) >> 1) + (a & b & 0x010101)) | 0xFF000000u;
}

// The four-way mean of the 2xSaI family, channel by channel.
uint32_t quarter_mix(uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
    uint32_t out = 0xFF000000u;
    for (int s = 0; s < 24; s += 8) {
        uint32_t x = ((a >> s & 0xFC) >> 2) + ((b >> s & 0xFC) >> 2) + ((c >> s & 0xFC) >> 2) + ((d >> s & 0xFC) >> 2);
        uint32_t y = ((a >> s & 3) + (b >> s & 3) + (c >> s & 3) + (d >> s & 3)) >> 2;
        out |= (x + y) << s;
    }
    return out;
}

}  // namespace

// SAA5050: a two-pixel diagonal fills the inner corners of its step.
TEST_F(Filters, Saa5050FillsDiagonalSteps) {
    Cells c = picture_with(kBlack, {{50, 50, kWhite}, {51, 51, kWhite}});
    Filtered f = filter(10, c);
    EXPECT_EQ(at(f, 102, 101), rgb(kWhite));   // (51, 50): bottom-left cell
    EXPECT_EQ(at(f, 103, 101), rgb(kBlack));
    EXPECT_EQ(at(f, 101, 102), rgb(kWhite));   // (50, 51): top-right cell
    EXPECT_EQ(at(f, 100, 102), rgb(kBlack));
    EXPECT_EQ(at(f, 100, 100), rgb(kWhite));   // the dots themselves stay
    EXPECT_EQ(at(f, 103, 103), rgb(kWhite));
}

// 2xSaI with A = D and B = C (A unlike B): the bottom-right cell follows
// the vote of the outer pairs; with a vote of 0 it is the four-way mean.
TEST_F(Filters, TwoXSaiVote) {
    // A (60, 60) red, B (61, 60) blue, C (60, 61) blue, D (61, 61) red; the
    // rest green: every pair votes 0.
    Cells c = picture_with(kGreen, {{60, 60, kRed}, {61, 60, kBlue}, {60, 61, kBlue}, {61, 61, kRed}});
    Filtered f = filter(11, c);
    uint32_t A = rgb(kRed), B = rgb(kBlue);
    EXPECT_EQ(at(f, 120, 120), A);
    EXPECT_EQ(at(f, 121, 120), half(A, B));
    EXPECT_EQ(at(f, 120, 121), half(A, B));
    EXPECT_EQ(at(f, 121, 121), quarter_mix(A, B, B, A));
    // G (59, 60) and E (60, 59) both B: that pair votes +1, so the cell is A.
    Cells d = c;
    d[60 * 256 + 59] = kBlue;
    d[59 * 256 + 60] = kBlue;
    EXPECT_EQ(at(filter(11, d), 121, 121), A);
    // Both A: -1, so the cell is B.
    Cells e = c;
    e[60 * 256 + 59] = kRed;
    e[59 * 256 + 60] = kRed;
    EXPECT_EQ(at(filter(11, e), 121, 121), B);
}

// Super 2xSaI and Super Eagle on an anti-diagonal pair of dots: c2 = c6,
// c5 = c3, the outer pairs all vote for c5 (r = 4).
TEST_F(Filters, SuperKernelsOnADiagonal) {
    Cells c = picture_with(kBlack, {{71, 70, kWhite}, {70, 71, kWhite}});
    uint32_t k = rgb(kBlack), w = rgb(kWhite);
    Filtered s = filter(12, c);
    EXPECT_EQ(at(s, 140, 140), k);  // 1a = c5
    EXPECT_EQ(at(s, 141, 140), w);  // 1b = c6 (r > 0)
    EXPECT_EQ(at(s, 140, 141), w);  // 2a = c2
    EXPECT_EQ(at(s, 141, 141), w);  // 2b = 1b
    Filtered e = filter(13, c);
    EXPECT_EQ(at(e, 140, 140), half(k, w));  // 1a = IP(c5, c6)
    EXPECT_EQ(at(e, 141, 140), w);           // 1b = c2
    EXPECT_EQ(at(e, 140, 141), w);           // 2a = c2
    EXPECT_EQ(at(e, 141, 141), half(k, w));  // 2b = IP(c5, c6)
}

// hq: a straight edge stays sharp; a lone dot is rounded by the diagonal
// rule (2 w5 + w4 + w2) / 4; flat areas stay.
TEST_F(Filters, HqEdgesAndDots) {
    Cells edge(256 * 240, kWhite);
    for (int i = 120 * 256; i < 256 * 240; i++) edge[i] = kBlack;
    for (int id : {14, 15, 16}) {
        SCOPED_TRACE(id);
        Filtered f = filter(id, edge);
        int n = f.w / 256, bad = 0;
        for (int y = 0; y < f.h; y++)
            for (int x = 0; x < f.w; x++) bad += at(f, x, y) != (y < 120 * n ? rgb(kWhite) : rgb(kBlack));
        EXPECT_EQ(bad, 0);
    }
    Cells dot = picture_with(kBlack, {{80, 80, kWhite}});
    Filtered f = filter(14, dot);
    uint32_t w = rgb(kWhite), k = rgb(kBlack);
    uint32_t expect = 0xFF000000u;
    for (int s = 0; s < 24; s += 8) expect |= ((2 * (w >> s & 255) + 2 * (k >> s & 255)) / 4) << s;
    for (int sy = 0; sy < 2; sy++)
        for (int sx = 0; sx < 2; sx++) EXPECT_EQ(at(f, 160 + sx, 160 + sy), expect);
    EXPECT_EQ(at(f, 158, 160), k);
    EXPECT_EQ(at(f, 163, 161), k);
}

namespace {

uint32_t blend(uint32_t a, uint32_t px, uint32_t m, int k) {
    uint32_t rb = (((((px & 0xFF00FF) - (a & 0xFF00FF)) * m) >> k) + (a & 0xFF00FF)) & 0xFF00FF;
    uint32_t g = (((((px & 0xFF00) - (a & 0xFF00)) * m) >> k) + (a & 0xFF00)) & 0xFF00;
    return rb + g + 0xFF000000u;
}

}  // namespace

// xBR on a staircase (x + y < 300 one colour, the rest another): the
// pixels along the step meet the plain corner case with the line test
// holding and neither left nor up, so each side's corner cell towards the
// edge blends by case 3; pixels off the step stay.
TEST_F(Filters, XbrStaircase) {
    Cells c(256 * 240);
    for (int y = 0; y < 240; y++)
        for (int x = 0; x < 256; x++) c[y * 256 + x] = x + y < 300 ? kWhite : kBlue;
    uint32_t a = rgb(kWhite), b = rgb(kBlue);
    uint32_t h = (((a & 0xFEFEFE) >> 1) + ((b & 0xFEFEFE) >> 1)) | 0xFF000000u;
    for (int id : {17, 18, 19}) {
        SCOPED_TRACE(id);
        Filtered f = filter(id, c);
        int n = f.w / 256;
        for (int y = 100; y < 200; y++) {
            for (int x = 100; x < 250; x++) {
                int s = x + y;
                uint32_t base = s < 300 ? a : b;
                std::vector<uint32_t> block(n * n, base);
                if (s == 299 || s == 300) {
                    // Case 3 for the bottom-right corner of the inner side
                    // (slots of rotation 0), the top-left of the outer
                    // (rotation 2: the same slots turned half round).
                    uint32_t px = s == 299 ? b : a;
                    auto cell = [&](int slot) -> uint32_t& {
                        return block[s == 299 ? slot : n * n - 1 - slot];
                    };
                    if (n == 2) cell(3) = h;
                    if (n == 3) {
                        cell(8) = blend(base, px, 7, 3);
                        cell(5) = blend(base, px, 1, 3);
                        cell(7) = blend(base, px, 1, 3);
                    }
                    if (n == 4) {
                        cell(11) = h;
                        cell(14) = cell(11);
                        cell(15) = px;
                    }
                }
                for (int k = 0; k < n * n; k++)
                    ASSERT_EQ(at(f, x * n + k % n, y * n + k / n), block[k]) << x << "," << y << " cell " << k;
            }
        }
    }
}

// Super xBR keeps a flat picture and smooths a straight edge only within
// its two rows; the rest of the picture is untouched.
TEST_F(Filters, SuperXbrEdge) {
    Cells edge(256 * 240, kWhite);
    for (int i = 120 * 256; i < 256 * 240; i++) edge[i] = kBlack;
    Filtered f = filter(20, edge);
    for (int x = 10; x < 500; x += 37) {
        EXPECT_EQ(at(f, x, 100), rgb(kWhite));
        EXPECT_EQ(at(f, x, 300), rgb(kBlack));
        // The anti-ringing clamp keeps every value between the two colours.
        uint32_t p = at(f, x, 239);
        EXPECT_GE(p & 255, rgb(kBlack) & 255);
        EXPECT_LE(p & 255, rgb(kWhite) & 255);
    }
}

// Two indices with the same RGB are one colour for the edge kernels.
TEST_F(Filters, SameRgbCountsAsEqual) {
    Cells c = flat_picture(0x0F);
    for (int y = 0; y < 240; y++)
        for (int x = 0; x < 256; x++)
            if ((x + y) % 2) c[y * 256 + x] = 0x1D;  // black too
    for (int id = 10; id <= 19; id++) {
        Filtered f = filter(id, c);
        int off = 0;
        for (uint32_t p : f.pixels) off += p != rgb(0x0F);
        EXPECT_EQ(off, 0) << id;
    }
}

// A new palette changes what hq compares at the next frame.
TEST_F(Filters, PaletteChangeRebuildsPreparation) {
    const ScalerPrep& before = scaler_prepare(colour_table());
    uint32_t gen = before.generation;
    uint32_t grey = before.colour[0x00];
    palette_select(1);
    const ScalerPrep& after = scaler_prepare(colour_table());
    EXPECT_NE(after.generation, gen);
    EXPECT_EQ(after.colour[0x00], rgb(0x00));
    EXPECT_NE(grey, after.colour[0x00]);
    palette_select(0);
}

// Frame blending: the average with the previous frame's own filter output;
// a change of size shows the first frame unblended; a re-filter of the same
// frame is never blended; tone is applied once, on the way out.
TEST_F(Filters, PipelineBlendToneRefilter) {
    VideoPipeline p;
    Cells white = flat_picture(kWhite), blue = flat_picture(kBlue);
    video_settings().frame_blend = 1;
    PipelinePicture a = p.filter_frame(white.data(), false);
    EXPECT_EQ(a.pixels[0], rgb(kWhite));
    PipelinePicture b = p.filter_frame(blue.data(), false);
    uint32_t mixed = 0;
    for (int s = 0; s < 32; s += 8) mixed |= ((((rgb(kWhite) >> s) & 255) + ((rgb(kBlue) >> s) & 255) + 1) >> 1) << s;
    EXPECT_EQ(b.pixels[0], mixed);
    // The same frame again (a palette change): unblended.
    PipelinePicture again = p.filter_frame(blue.data(), true);
    EXPECT_EQ(again.pixels[0], rgb(kBlue));
    // The next frame blends with the re-filtered output, not the old one.
    PipelinePicture next = p.filter_frame(white.data(), false);
    EXPECT_EQ(next.pixels[0], mixed);
    // A new size: unblended.
    video_settings().filter = 3;
    PipelinePicture big = p.filter_frame(blue.data(), false);
    EXPECT_EQ(big.width, 512);
    EXPECT_EQ(big.pixels[0], rgb(kBlue));

    // Tone (brightness 50 %) on blended frames: each output toned once.
    video_settings().filter = 0;
    video_settings().brightness = 50;
    VideoPipeline q;
    q.filter_frame(white.data(), false);
    PipelinePicture t = q.filter_frame(white.data(), false);
    uint32_t w = rgb(kWhite);
    uint32_t once = 0xFF000000u;
    for (int s = 0; s < 24; s += 8) once |= (((w >> s) & 255) * 50 / 100) << s;
    EXPECT_EQ(t.pixels[0], once);
}

TEST_F(Filters, SharpSmoothFactorFromPictureHeight) {
    VideoPipeline p;
    video_settings().filter = 2;
    EXPECT_TRUE(p.set_picture_height(1000));
    EXPECT_EQ(p.sharp_smooth_factor(), 4);
    EXPECT_FALSE(p.set_picture_height(999));
    EXPECT_TRUE(p.set_picture_height(200));
    EXPECT_EQ(p.sharp_smooth_factor(), 1);
    Cells c = busy_picture();
    EXPECT_EQ(p.filter_frame(c.data(), false).width, 256);
    video_settings().filter = 0;
    EXPECT_FALSE(p.set_picture_height(960));  // no re-filter for other filters
}

TEST(WorkerPool, RunsEveryJobOnceOnAnyThreadCount) {
    for (int workers : {0, 1, 3}) {
        WorkerPool pool(workers);
        EXPECT_EQ(pool.workers(), workers);
        for (int round = 0; round < 50; round++) {
            std::vector<std::atomic<int>> hits(97);
            auto job = [](void* ctx, int j, int slot) {
                (*static_cast<std::vector<std::atomic<int>>*>(ctx))[j].fetch_add(1 + 0 * slot);
            };
            pool.parallel_for(job, &hits, 97);
            for (auto& h : hits) ASSERT_EQ(h.load(), 1);
            pool.parallel_for(job, &hits, 0);  // nothing to do: returns at once
        }
    }
}

TEST(WorkerPool, ThreadCountFromEnvironment) {
    const char* old = std::getenv("VELTO_THREADS");
    std::string saved = old ? old : "";
    setenv("VELTO_THREADS", "200", 1);
    EXPECT_EQ(filter_worker_count_from_environment(), 64);
    setenv("VELTO_THREADS", "-3", 1);
    EXPECT_EQ(filter_worker_count_from_environment(), 0);
    setenv("VELTO_THREADS", "0x2", 1);
    EXPECT_EQ(filter_worker_count_from_environment(), 2);
    if (old) setenv("VELTO_THREADS", saved.c_str(), 1);
    else unsetenv("VELTO_THREADS");
}

TEST(VideoSettings, EnvironmentValuesOutOfRangeTakeDefaults) {
    VideoSettings s;
    s.filter = 5;
    EXPECT_FALSE(video_settings_parse("1 2 3", s));
    EXPECT_EQ(s.filter, 5);
    EXPECT_TRUE(video_settings_parse("99 3 9 4 1 0 0 1 8 300 50", s));
    EXPECT_EQ(s.filter, 0);
    EXPECT_EQ(s.scanlines, 3);
    EXPECT_EQ(s.mask, 0);
    EXPECT_EQ(s.colour_look, 0);
    EXPECT_EQ(s.brightness, 100);
    EXPECT_EQ(s.contrast, 50);
}
