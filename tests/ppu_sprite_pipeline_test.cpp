// The sprite pipeline dot by dot: evaluation from OAMADDR into secondary
// OAM, $2004 during rendering, the eight slots that advance only on rendered
// dots, stale secondary OAM on line 0, OAM corruption, the $2001 delay and
// the $2002 sampling at the pre-render line's clearing dot.
#include <gtest/gtest.h>

#include <cstring>

#include "ppu/ppu_internal.h"
#include "ppu_test_fixture.h"

namespace {

// Tile `tile` of pattern table 0 with one plane pattern on every row.
void set_tile(PpuFixture& f, int tile, uint8_t lo, uint8_t hi) {
    for (int row = 0; row < 8; row++) {
        f.c.m.cart.chr_ram[tile * 16 + row] = lo;
        f.c.m.cart.chr_ram[tile * 16 + 8 + row] = hi;
    }
}

void fill_nametable(PpuFixture& f, uint8_t tile) {
    for (int i = 0; i < 960; i++) f.p.nametable_ram[i] = tile;
    for (int i = 960; i < 1024; i++) f.p.nametable_ram[i] = 0;
}

void set_sprite(PpuFixture& f, int i, uint8_t y, uint8_t tile, uint8_t attr, uint8_t x) {
    f.p.oam[i * 4] = y;
    f.p.oam[i * 4 + 1] = tile;
    f.p.oam[i * 4 + 2] = attr;
    f.p.oam[i * 4 + 3] = x;
}

// Background colour 1 ($01), sprite colour 2 of palette 4 ($22), backdrop $0F.
void set_palette(PpuFixture& f) {
    f.set_address(0x3F00);
    for (int i = 0; i < 32; i++)
        f.write(7, static_cast<uint8_t>(i % 16 == 0 ? 0x0F : i == 1 ? 0x01 : i == 18 ? 0x22 : 0x30));
}

struct Scene {
    PpuFixture f;
    explicit Scene(bool background) {
        set_tile(f, 1, 0xFF, 0x00);  // background colour 1
        set_tile(f, 2, 0x00, 0xFF);  // sprite colour 2
        fill_nametable(f, background ? 1 : 0);
        std::memset(f.p.oam, 0xF0, sizeof f.p.oam);
        set_palette(f);
        f.set_address(0);
    }
    // Columns of `line` showing the sprite colour.
    std::vector<int> sprite_columns(int line) const {
        std::vector<int> out;
        for (int x = 0; x < 256; x++)
            if ((f.cell(line, x) & 0x3F) == 0x22) out.push_back(x);
        return out;
    }
};

std::vector<int> span(int from, int count) {
    std::vector<int> v;
    for (int i = 0; i < count; i++) v.push_back(from + i);
    return v;
}

}  // namespace

// Evaluation starts at OAMADDR: entries before it are never checked, and the
// first entry checked is the one that raises the sprite-zero hit.
TEST(PpuSpritePipeline, EvaluationStartsAtOamAddress) {
    Scene s(true);
    PpuFixture& f = s.f;
    set_sprite(f, 0, 49, 2, 0, 100);  // skipped
    set_sprite(f, 2, 49, 2, 0, 40);   // checked first: sprite 0 of line 50
    f.write(1, 0x1E);
    f.run_to(49, 60);
    f.write(3, 8);
    f.run_to(50, 30);
    EXPECT_EQ(f.p.status & 0x40, 0);
    f.run_to(50, 50);
    EXPECT_EQ(f.p.status & 0x40, 0x40);
    f.run_to(51, 0);
    EXPECT_EQ(s.sprite_columns(50), span(40, 8));
    // Without the write, entry 0 is sprite 0 and both show.
    Scene t(true);
    set_sprite(t.f, 0, 49, 2, 0, 100);
    set_sprite(t.f, 2, 49, 2, 0, 40);
    t.f.write(1, 0x1E);
    t.f.run_to(50, 50);
    EXPECT_EQ(t.f.p.status & 0x40, 0);
    t.f.run_to(51, 0);
    EXPECT_EQ(t.f.p.status & 0x40, 0x40);
    std::vector<int> both = span(40, 8);
    for (int x : span(100, 8)) both.push_back(x);
    EXPECT_EQ(t.sprite_columns(50), both);
}

// A misaligned OAMADDR makes the evaluation read an entry across two
// entries: byte 1 as Y, bytes 2-4 as tile, attributes and X.
TEST(PpuSpritePipeline, MisalignedEvaluation) {
    Scene s(false);
    PpuFixture& f = s.f;
    set_sprite(f, 0, 0xF0, 49, 2, 0x00);  // read from byte 1: Y 49, tile 2, attributes 0
    f.p.oam[4] = 60;                      // ... and X 60
    f.write(1, 0x1E);
    f.run_to(49, 60);
    f.write(3, 1);
    f.run_to(51, 0);
    EXPECT_EQ(s.sprite_columns(50), span(60, 8));
    // Aligned, nothing is in range on that line.
    Scene t(false);
    set_sprite(t.f, 0, 0xF0, 49, 2, 0x00);
    t.f.p.oam[4] = 60;
    t.f.write(1, 0x1E);
    t.f.run_to(51, 0);
    EXPECT_TRUE(t.sprite_columns(50).empty());
}

// $2004 while rendering shows the pipeline's data path; writes do not store
// and step OAMADDR to the start of the next entry; dots 257-320 hold OAMADDR
// at 0.
TEST(PpuSpritePipeline, OamDataDuringRendering) {
    Scene s(false);
    PpuFixture& f = s.f;
    set_sprite(f, 3, 30, 0x44, 0x01, 0x55);
    f.write(1, 0x18);
    struct Probe {
        int dot;  // next dot to run at the read
        uint8_t value;
    };
    const Probe probes[] = {
        {10, 0xFF},   // secondary OAM being cleared
        {66, 0xF0},   // dot 65 read entry 0's Y
        {258, 30},    // slot 0: Y, tile, attributes, X
        {259, 0x44},  {260, 0x01}, {261, 0x55},
        {264, 0x55},  // X again during the pattern fetches
        {266, 0xF0},  // slot 1 holds the Y of the last entry checked
        {267, 0xFF},  // and the cleared bytes
        {330, 30},    // then the first secondary byte
    };
    for (const Probe& k : probes) {
        f.run_to(30, k.dot);
        EXPECT_EQ(f.read(4), k.value) << "dot " << k.dot;
    }
    f.run_to(30, 280);
    f.write(3, 0x20);
    ppu_dot(f.c);
    EXPECT_EQ(f.p.oam_addr, 0);
    f.run_to(30, 330);
    f.write(3, 0x11);  // misaligned: the step lands on the next entry's first byte
    f.write(4, 0xAB);
    EXPECT_EQ(f.p.oam[0x11], 0xF0);
    EXPECT_EQ(f.p.oam_addr, 0x14);
    // Outside rendering the write stores and steps one byte.
    f.run_to(245, 0);
    f.write(3, 0x14);
    f.write(4, 0xAB);
    EXPECT_EQ(f.p.oam[0x14], 0xAB);
    EXPECT_EQ(f.p.oam_addr, 0x15);
}

// The evaluation's write dots read secondary OAM once it can no longer
// write there. Run off the end of OAM with two entries found, the even dots
// show secondary OAM at address 8 (the last Y stored there) while the odd
// dots step through whole entries from 0. With eight found, they show
// secondary byte 0; a ninth entry in range (found by the diagonal scan) has
// its three bytes read, and then the scan steps through whole entries from
// the start of the entry it stands in.
TEST(PpuSpritePipeline, OamDataOnceSecondaryOamCannotBeWritten) {
    struct Probe {
        int ran;  // the dot that ran last at the read
        uint8_t value;
    };
    {
        Scene s(false);
        PpuFixture& f = s.f;
        for (int i = 0; i < 256; i++) f.p.oam[i] = static_cast<uint8_t>(i);  // Y 24 and 28 in range of line 30
        f.write(1, 0x18);
        const Probe probes[] = {
            {203, 0xFC},  // the last entry's Y, written to secondary byte 8
            {204, 0xFC},
            {205, 0x00},  // entry 0 again
            {206, 0xFC},  // secondary byte 8 read back
            {207, 0x04},
            {208, 0xFC},
        };
        for (const Probe& k : probes) {
            f.run_to(30, k.ran + 1);
            EXPECT_EQ(f.read(4), k.value) << "two found, dot " << k.ran;
        }
    }
    {
        Scene s(false);
        PpuFixture& f = s.f;
        for (int i = 32; i < 256; i++) f.p.oam[i] = static_cast<uint8_t>(i);
        for (int k = 0; k < 8; k++) set_sprite(f, k, 30, static_cast<uint8_t>(k), 0, static_cast<uint8_t>(0x10 * k));
        f.p.oam[0x2F] = 30;  // the diagonal scan reads $20, $25, $2A, $2F
        f.write(1, 0x18);
        const Probe probes[] = {
            {128, 0x70},  // the eighth entry's X, written
            {129, 0x20},  {130, 30},  // secondary byte 0 from here on
            {135, 30},    {136, 30},  // $2F in range: overflow
            {137, 0x30},  {139, 0x31}, {141, 0x22},  // its three bytes ($32 without bits 2-4)
            {142, 30},    {143, 0x30}, {145, 0x34}, {147, 0x38},
        };
        for (const Probe& k : probes) {
            f.run_to(30, k.ran + 1);
            EXPECT_EQ(f.read(4), k.value) << "nine found, dot " << k.ran;
        }
        EXPECT_EQ(f.p.status & 0x20, 0x20);
    }
}

// The pre-render line does not evaluate: its slots load whatever secondary
// OAM still holds, checked against the line counter's low byte (261 & 255 =
// 5 on NTSC), so a sprite found on line 3 and left there appears on line 0.
TEST(PpuSpritePipeline, StaleSecondaryOamOnLineZero) {
    Scene s(false);
    PpuFixture& f = s.f;
    set_sprite(f, 0, 2, 2, 0, 80);
    f.write(1, 0x18);
    f.run_to(3, 300);  // line 3 found it and loaded it
    f.write(1, 0x00);
    f.run_to(250, 0);
    f.write(1, 0x18);
    f.run_to(1, 0);
    EXPECT_EQ(s.sprite_columns(0), span(80, 8));
    // With rendering left on, line 239 refills secondary OAM with nothing.
    Scene t(false);
    set_sprite(t.f, 0, 2, 2, 0, 80);
    t.f.write(1, 0x18);
    t.f.run_to(241, 0);
    t.f.run_to(1, 0);
    EXPECT_TRUE(t.sprite_columns(0).empty());
}

// In forced blank the slots' shifters hold but their X counters keep
// stepping. Rendering is off for dots 53-152 of line 51: a sprite whose
// counter ran out meanwhile shows from the first rendered column (152), one
// whose counter did not is where its X says.
TEST(PpuSpritePipeline, CountersRunWhileRenderingIsOff) {
    const struct {
        uint8_t x;
        std::vector<int> columns;
    } cases[] = {{100, span(152, 8)}, {200, span(200, 8)}, {20, span(20, 8)}};
    for (const auto& k : cases) {
        Scene s(false);
        PpuFixture& f = s.f;
        set_sprite(f, 0, 50, 2, 0, k.x);
        f.write(1, 0x1E);
        f.run_to(51, 50);
        f.write(1, 0x00);
        f.run_to(51, 150);
        f.write(1, 0x1E);
        f.run_to(52, 0);
        EXPECT_EQ(s.sprite_columns(51), k.columns) << "X " << int(k.x);
    }
}

// A slot is replaced only at its own fetch in dots 257-320. Rendering off
// over them (dots 259-332 of line 50) leaves slot 0 with the sprite at X 255,
// of which one pixel was shifted out: the other seven show at columns 0-6
// of line 51, and the sprite's own row at 255 is not fetched. The pixel
// shifted out goes nowhere (the palette, just before the line buffers,
// keeps its zero byte).
TEST(PpuSpritePipeline, SlotNotReloadedKeepsItsPixels) {
    for (bool pause : {true, false}) {
        Scene s(false);
        PpuFixture& f = s.f;
        set_sprite(f, 0, 49, 2, 0, 255);
        f.vram_write(0x3F1F, 0x00);
        f.write(1, 0x1E);
        f.run_to(50, 256);
        if (pause) {
            f.write(1, 0x00);
            f.run_to(50, 330);
            f.write(1, 0x1E);
        }
        f.run_to(52, 0);
        EXPECT_EQ(s.sprite_columns(50), std::vector<int>{255});
        EXPECT_EQ(s.sprite_columns(51), pause ? span(0, 7) : std::vector<int>{255}) << "pause " << pause;
        EXPECT_EQ(f.p.palette[31], 0) << "pause " << pause;
    }
}

// The slots' X counters take their entries' X at dot 339. Rendering off from
// dot 283 of line 50 (after slot 0 loaded) and back on before dot 339 keeps
// the sprite at its X; back on only during line 51, the counters stay at 0
// and the sprite shows from the first rendered dot.
TEST(PpuSpritePipeline, XCountersLoadAtDot339) {
    struct Case {
        int on_line, on_dot;
        std::vector<int> columns;
    };
    const Case cases[] = {
        {50, 334, span(128, 8)},  // takes effect at dot 338
        {51, 100, span(102, 8)},  // first rendered column 102
    };
    for (const Case& k : cases) {
        Scene s(false);
        PpuFixture& f = s.f;
        set_sprite(f, 0, 50, 2, 0, 128);
        f.write(1, 0x1E);
        f.run_to(50, 280);
        f.write(1, 0x00);
        f.run_to(k.on_line, k.on_dot);
        f.write(1, 0x1E);
        f.run_to(52, 0);
        EXPECT_EQ(s.sprite_columns(51), k.columns) << "on at line " << k.on_line << " dot " << k.on_dot;
    }
}

// $2001 reaches the pipeline on the fourth dot after the write (the write
// lands at the end of its CPU cycle; three more dots run as before).
TEST(PpuSpritePipeline, MaskDelay) {
    Scene s(true);
    PpuFixture& f = s.f;
    f.write(1, 0x1E);
    f.run_to(10, 100);
    f.write(1, 0x00);
    f.run_to(11, 0);
    EXPECT_EQ(f.cell(10, 99) & 0x3F, 0x01);  // dots 100-102 still render
    EXPECT_EQ(f.cell(10, 101) & 0x3F, 0x01);
    EXPECT_EQ(f.cell(10, 102) & 0x3F, 0x0F);
    f.run_to(12, 100);
    f.write(1, 0x1E);
    f.run_to(13, 0);
    EXPECT_EQ(f.cell(12, 101) & 0x3F, 0x0F);
    EXPECT_EQ(f.cell(12, 102) & 0x3F, 0x01);
}

// Turning rendering off during a rendered line overwrites the OAM row the
// secondary OAM address pointed at with bytes 0-7, at the next rendered dot.
TEST(PpuSpritePipeline, OamCorruption) {
    Scene s(false);
    PpuFixture& f = s.f;
    for (int i = 0; i < 256; i++) f.p.oam[i] = static_cast<uint8_t>(i);
    f.write(1, 0x18);
    // Line 20 finds entries 4 (Y 16) and 5 (Y 20): by dot 103, where the
    // write takes effect, the secondary address is 8.
    f.run_to(20, 100);
    f.write(1, 0x00);
    f.run_to(250, 0);
    uint8_t before[256];
    std::memcpy(before, f.p.oam, sizeof before);
    EXPECT_EQ(before[64], 64);  // nothing happens while rendering stays off
    f.write(1, 0x18);
    f.run_to(f.c.timing->prerender_line, 2);
    for (int i = 0; i < 256; i++) {
        const uint8_t want = (i >= 64 && i < 72) ? static_cast<uint8_t>(i - 64) : static_cast<uint8_t>(i);
        EXPECT_EQ(f.p.oam[i], want) << "byte " << i;
    }
    // Turning rendering off in vertical blank corrupts nothing.
    Scene t(false);
    for (int i = 0; i < 256; i++) t.f.p.oam[i] = static_cast<uint8_t>(i);
    t.f.write(1, 0x18);
    t.f.run_to(245, 30);
    t.f.write(1, 0x00);
    t.f.run_to(250, 0);
    t.f.write(1, 0x18);
    t.f.run_to(1, 0);
    for (int i = 0; i < 256; i++) EXPECT_EQ(t.f.p.oam[i], i) << "byte " << i;
}

// A $2002 read that ends in the pre-render line's clearing dot sees the
// vertical blank flag but the sprite flags already cleared.
TEST(PpuSpritePipeline, StatusReadAcrossTheClearingDot) {
    PpuFixture f;
    f.run_to(f.c.timing->prerender_line, 1);
    f.p.status = 0xE0;
    EXPECT_EQ(f.read(2) & 0xE0, 0x80);
    PpuFixture g;
    g.run_to(g.c.timing->prerender_line, 0);
    g.p.status = 0xE0;
    EXPECT_EQ(g.read(2) & 0xE0, 0xE0);
    PpuFixture h;
    h.run_to(h.c.timing->prerender_line, 2);
    h.p.status = 0x60;
    EXPECT_EQ(h.read(2) & 0xE0, 0x60);  // set after the clear: kept
}

// The evaluation's catch-up over runs of dots leaves the same state as its
// steps dot by dot: sparse, dense and misaligned entries in range, both
// sprite heights, any start address, caught up in chunks of any size.
TEST(PpuSpritePipeline, EvaluationCatchUpMatchesDotByDot) {
    uint32_t seed = 2024;
    auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return seed >> 24;
    };
    for (int round = 0; round < 3000; round++) {
        PpuState dots{};
        const int line = static_cast<int>(next() % 240);
        const unsigned density = round % 4;  // in range: none, few, many, most
        for (int i = 0; i < 256; i++) {
            const bool near = density && next() % 8 < density * 2;
            dots.oam[i] = static_cast<uint8_t>(near ? line - static_cast<int>(next() % 18) + 1 : next());
        }
        dots.ctrl = (round & 8) ? 0x20 : 0;
        dots.oam_addr = static_cast<uint8_t>((round & 16) ? next() : 0);
        PpuState caught = dots;
        for (int d = 1; d <= 256; d++) ppu::sprite_evaluation_dot(dots, line, d);
        caught.eval_next = 1;
        for (int upto = 0; upto < 256;) {
            upto += 1 + static_cast<int>(next() % 48);
            ppu::evaluation_catch_up(caught, line, upto > 256 ? 256 : upto);
        }
        dots.eval_next = caught.eval_next;  // only the catch-up keeps it
        ASSERT_EQ(std::memcmp(&dots, &caught, sizeof dots), 0) << "round " << round << " line " << line;
    }
}
