// The dot sequence: frame lengths, pixel output, sprite-zero hit, the
// overflow scan, sprite fetch addresses, the board notifications and the
// frame hand-over. Tests that drive whole cycles run with the fast paths on
// and off.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "cart/board.h"
#include "core/frame_handoff.h"
#include "ppu_test_fixture.h"

namespace {

// Fills CHR RAM tile `tile` (pattern table 0) with one plane pattern per row.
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

void hide_sprites(PpuFixture& f) {
    for (int i = 0; i < 256; i++) f.p.oam[i] = 0xF0;
}

void set_sprite(PpuFixture& f, int i, uint8_t y, uint8_t tile, uint8_t attr, uint8_t x) {
    f.p.oam[i * 4] = y;
    f.p.oam[i * 4 + 1] = tile;
    f.p.oam[i * 4 + 2] = attr;
    f.p.oam[i * 4 + 3] = x;
}

// Dot counter value at the dot that set the vertical blank flag, right after
// the CPU cycle that ran it.
uint64_t vblank_dot_count(const PpuFixture& f) {
    return f.p.ppu_dot_count - static_cast<uint64_t>(f.p.dot - 2);
}

}  // namespace

TEST(PpuRender, FrameLengths) {
    struct Case {
        int region;
        uint8_t mask;
        uint64_t even, odd;  // dots from one vertical blank to the next
    };
    const Case cases[] = {
        {REGION_NTSC, 0x08, 341 * 262, 341 * 262 - 1}, {REGION_NTSC, 0x10, 341 * 262, 341 * 262 - 1},
        {REGION_NTSC, 0x00, 341 * 262, 341 * 262},     {REGION_PAL, 0x18, 341 * 312, 341 * 312},
        {REGION_DENDY, 0x18, 341 * 312, 341 * 312},
    };
    for (bool exact : {false, true}) {
        for (const Case& k : cases) {
            PpuFixture f(0, k.region);
            f.c.exact_ppu_only = exact;
            f.write(1, k.mask);
            uint64_t last = 0;
            for (int frame = 0; frame < 5; frame++) {
                f.c.m.frame_done = 0;
                while (!f.c.m.frame_done) f.tick();
                ASSERT_EQ(f.p.scanline, f.c.timing->vblank_line);
                uint64_t at = vblank_dot_count(f);
                if (frame > 0) {
                    // The frame that just ended was frame number `frame` since power-on.
                    uint64_t expected = (frame % 2 == 0) ? k.odd : k.even;
                    EXPECT_EQ(at - last, expected) << "region " << k.region << " mask " << int(k.mask) << " frame "
                                                   << frame << (exact ? " exact" : " fast");
                } else {
                    // The first frame runs from line 0 to the vertical blank line.
                    EXPECT_EQ(at, static_cast<uint64_t>(341 * f.c.timing->vblank_line + 2));
                }
                last = at;
            }
        }
    }
}

TEST(PpuRender, BackdropWithRenderingOffFollowsPaletteAddress) {
    struct Case {
        uint16_t v;
        int entry;
    };
    const Case cases[] = {{0x2000, 0}, {0x3F00, 0}, {0x3F05, 5}, {0x3F10, 0}, {0x3F15, 0x15}, {0x3F1C, 0x0C}};
    for (const Case& k : cases) {
        PpuFixture f;
        f.set_address(0x3F00);
        for (int i = 0; i < 32; i++) f.write(7, static_cast<uint8_t>(i + 0x20));
        f.set_address(k.v);
        f.run_to(20, 0);
        for (int column : {0, 7, 8, 128, 255})
            EXPECT_EQ(f.cell(10, column), f.p.palette[k.entry]) << std::hex << k.v << " column " << column;
    }
}

TEST(PpuRender, EmphasisAndGreyscaleCells) {
    struct Case {
        int region;
        uint8_t mask;
        uint16_t cell;
    };
    const Case cases[] = {
        {REGION_NTSC, 0x00, 0x02D},  {REGION_NTSC, 0x20, 0x06D},  {REGION_NTSC, 0x40, 0x0AD},
        {REGION_NTSC, 0x80, 0x12D},  {REGION_PAL, 0x20, 0x0AD},   {REGION_PAL, 0x40, 0x06D},
        {REGION_PAL, 0x80, 0x12D},   {REGION_DENDY, 0x20, 0x06D}, {REGION_NTSC, 0x01, 0x020},
        {REGION_NTSC, 0xE1, 0x1E0},  {REGION_PAL, 0x61, 0x0E0},
    };
    for (const Case& k : cases) {
        PpuFixture f(0, k.region);
        f.vram_write(0x3F00, 0x2D);
        f.set_address(0x2000);
        f.write(1, k.mask);
        f.run_to(6, 0);
        EXPECT_EQ(f.cell(5, 100), k.cell) << "region " << k.region << " mask " << std::hex << int(k.mask);
    }
}

TEST(PpuRender, SpriteZeroHitColumns) {
    struct Case {
        uint8_t x;
        uint8_t mask;
        bool hit;
    };
    const Case cases[] = {
        {255, 0x1E, false},  // column 255 never reports a hit
        {254, 0x1E, true},   {0, 0x1E, true},
        {0, 0x18, false},    // both left columns hidden
        {0, 0x1A, false},    // sprites hidden in columns 0-7
        {0, 0x1C, false},    // background hidden in columns 0-7
        {1, 0x18, true},     // its last pixel reaches column 8
    };
    for (bool exact : {false, true}) {
        for (const Case& k : cases) {
            PpuFixture f;
            f.c.exact_ppu_only = exact;
            set_tile(f, 1, 0xFF, 0x00);
            fill_nametable(f, 1);
            hide_sprites(f);
            set_sprite(f, 0, 99, 1, 0x00, k.x);
            f.write(1, k.mask);
            while (f.p.scanline < 110) f.tick();
            EXPECT_EQ((f.p.status & 0x40) != 0, k.hit)
                << "x " << int(k.x) << " mask " << std::hex << int(k.mask) << (exact ? " exact" : " fast");
        }
    }
}

TEST(PpuRender, SpriteZeroHitAtItsDot) {
    PpuFixture f;
    set_tile(f, 1, 0xFF, 0x00);
    set_tile(f, 2, 0x01, 0x00);  // one opaque pixel, the rightmost
    fill_nametable(f, 1);
    hide_sprites(f);
    set_sprite(f, 0, 99, 2, 0x00, 100);  // lines 100-107, opaque at column 107
    f.write(1, 0x1E);
    f.run_to(100, 108);
    EXPECT_EQ(f.p.status & 0x40, 0);
    ppu_dot(f.c);  // dot 108 draws column 107
    EXPECT_EQ(f.p.status & 0x40, 0x40);
    // Cleared at dot 1 of the pre-render line.
    f.run_to(f.c.timing->prerender_line, 1);
    EXPECT_EQ(f.p.status & 0x40, 0x40);
    ppu_dot(f.c);
    EXPECT_EQ(f.p.status & 0x40, 0);
}

TEST(PpuRender, OverflowFlagAtTheScannedDot) {
    struct Case {
        const char* name;
        std::vector<int> in_range;  // entries with Y = 49
        std::vector<std::pair<int, uint8_t>> bytes;  // other OAM bytes
        int dot;                    // dot of line 49 that sets the flag; 0 none
                                    // (the dot after the in-range Y is read)
    };
    const Case cases[] = {
        {"nine in a row", {0, 1, 2, 3, 4, 5, 6, 7, 8}, {}, 130},
        {"eight", {0, 1, 2, 3, 4, 5, 6, 7}, {}, 0},
        // After the eighth the scan looks at byte 1 of entry 9 (its tile).
        {"diagonal false hit", {0, 1, 2, 3, 4, 5, 6, 7}, {{9 * 4 + 1, 49}}, 132},
        // Nine in range but every other entry: the ninth is read at the wrong byte.
        {"diagonal miss", {0, 2, 4, 6, 8, 10, 12, 14, 16}, {}, 0},
        {"ninth late", {0, 1, 2, 3, 4, 5, 6, 60}, {{63 * 4, 49}}, 0},
        // The diagonal is back at byte 0 on entries 8, 12, 16, ...
        {"ninth on the diagonal", {0, 1, 2, 3, 4, 5, 6, 7, 12}, {}, 138},
    };
    for (bool exact : {false, true}) {
        for (const Case& k : cases) {
            PpuFixture f;
            f.c.exact_ppu_only = exact;
            hide_sprites(f);
            for (int e : k.in_range) f.p.oam[e * 4] = 49;
            for (auto [at, value] : k.bytes) f.p.oam[at] = value;
            f.write(1, 0x18);
            f.run_to(49, 0);
            ASSERT_EQ(f.p.status & 0x20, 0);
            int set_at = 0;
            while (f.p.scanline == 49) {
                int d = f.p.dot;
                f.tick();
                // Through the register: the fast paths run the evaluation
                // behind the dots and bring it up to date when it is read.
                if (!set_at && (ppu_peek_register(f.c, 2) & 0x20)) set_at = d;
            }
            if (k.dot == 0) {
                EXPECT_EQ(set_at, 0) << k.name;
                continue;
            }
            // The flag went up in the cycle that contains the expected dot.
            EXPECT_GE(k.dot, set_at) << k.name << (exact ? " exact" : " fast");
            EXPECT_LE(k.dot, set_at + 2) << k.name << (exact ? " exact" : " fast");
            // And single dots place it exactly.
            PpuFixture g;
            hide_sprites(g);
            for (int e : k.in_range) g.p.oam[e * 4] = 49;
            for (auto [at, value] : k.bytes) g.p.oam[at] = value;
            g.write(1, 0x18);
            g.run_to(49, k.dot);
            EXPECT_EQ(ppu_peek_register(g.c, 2) & 0x20, 0) << k.name;
            ppu_dot(g.c);
            EXPECT_EQ(ppu_peek_register(g.c, 2) & 0x20, 0x20) << k.name;
        }
    }
}

TEST(PpuRender, SpriteFetchAddresses) {
    struct Case {
        uint8_t ctrl;
        uint8_t y, tile, attr;
        int line;  // evaluated on this line, fetched at its dots 257-320 for the next
        uint16_t address;
    };
    const Case cases[] = {
        {0x00, 10, 0x21, 0x00, 10, 0x0210},   {0x08, 10, 0x21, 0x00, 13, 0x1213},
        {0x00, 10, 0x21, 0x80, 11, 0x0216},   // vertical flip: row 1 -> 6
        {0x20, 10, 0x21, 0x00, 19, 0x1211},   // 8x16, odd tile: table $1000, bottom half
        {0x20, 10, 0x20, 0x80, 10, 0x0217},   // 8x16 flipped: row 0 -> 15
        {0x28, 10, 0x20, 0x00, 12, 0x0202},   // 8x16 ignores ctrl bit 3
    };
    for (const Case& k : cases) {
        PpuFixture f;
        hide_sprites(f);
        set_sprite(f, 0, k.y, k.tile, k.attr, 0);
        f.write(0, k.ctrl);
        f.write(1, 0x18);
        f.run_to(k.line, 321);
        EXPECT_EQ(f.p.sprite_fetch_addr[0], k.address) << std::hex << int(k.ctrl) << " " << int(k.tile);
        // The unused slots fetch the dummy tile.
        uint16_t dummy = (k.ctrl & 0x20) ? 0x1FF0 : ((k.ctrl & 0x08) ? 0x1FF0 : 0x0FF0);
        EXPECT_EQ(f.p.sprite_fetch_addr[7], dummy);
    }
}

TEST(PpuRender, SpritePriorityAndFlipInPicture) {
    PpuFixture f;
    set_tile(f, 1, 0xFF, 0x00);  // background colour 1 everywhere
    set_tile(f, 2, 0x00, 0xFF);  // sprite colour 2
    set_tile(f, 3, 0xF0, 0x00);  // left half colour 1
    fill_nametable(f, 1);
    hide_sprites(f);
    f.set_address(0x3F00);
    for (int i = 0; i < 32; i++) f.write(7, static_cast<uint8_t>(i));
    set_sprite(f, 0, 49, 2, 0x20, 40);  // behind the background
    set_sprite(f, 1, 49, 2, 0x01, 60);  // in front, palette 1
    set_sprite(f, 2, 49, 2, 0x20, 80);  // behind, and wins over entry 3
    set_sprite(f, 3, 49, 2, 0x02, 84);
    set_sprite(f, 4, 49, 3, 0x43, 100);  // horizontally flipped: right half opaque
    f.write(1, 0x1E);
    f.run_to(52, 0);
    EXPECT_EQ(f.cell(51, 40), 0x01);                // background
    EXPECT_EQ(f.cell(51, 60), 16 + 4 + 2);          // sprite palette 1, colour 2
    EXPECT_EQ(f.cell(51, 86), 0x01);                // entry 2 behind wins column 86
    EXPECT_EQ(f.cell(51, 90), 16 + 8 + 2);          // entry 3 alone
    EXPECT_EQ(f.cell(51, 101), 0x01);               // flipped: left half clear
    EXPECT_EQ(f.cell(51, 105), 16 + 12 + 1);        // right half colour 1, palette 3
    EXPECT_EQ(f.cell(49, 60), 0x01);                // sprites start one line below Y
    EXPECT_EQ(f.cell(50, 60), 16 + 4 + 2);
}

namespace {

struct Call {
    int kind;  // 1 address seen, 2 chr fetched, 3 nametable seen, 4 scanline
    unsigned value;
    int line, dot;
    uint64_t dot_count;
};
std::vector<Call>* g_calls = nullptr;

void note(Console& c, int kind, unsigned value) {
    if (g_calls) g_calls->push_back({kind, value, c.m.ppu.scanline, c.m.ppu.dot, c.m.ppu.ppu_dot_count});
}
void rec_address_seen(Console& c, uint16_t a) { note(c, 1, a); }
void rec_chr_fetched(Console& c, uint16_t a) { note(c, 2, a); }
void rec_nametable_seen(Console& c, uint16_t a) { note(c, 3, a); }
void rec_scanline(Console& c, int line, uint8_t bits) { note(c, 4, static_cast<unsigned>(line) << 8 | bits); }
VELTO_HOOK(HOOK_PPU_ADDRESS_SEEN, rec_address_seen);
VELTO_HOOK(HOOK_CHR_FETCHED, rec_chr_fetched);
VELTO_HOOK(HOOK_NAMETABLE_SEEN, rec_nametable_seen);
VELTO_HOOK(HOOK_SCANLINE, rec_scanline);

void install_recorders(Console& c) {
    set_ppu_address_seen(c, rec_address_seen);
    set_chr_fetched(c, rec_chr_fetched);
    set_nametable_seen(c, rec_nametable_seen);
    set_scanline(c, rec_scanline);
}

}  // namespace

TEST(PpuRender, BoardNotificationsOfAVisibleLine) {
    for (bool exact : {false, true}) {
        PpuFixture f;
        f.c.exact_ppu_only = exact;
        hide_sprites(f);
        f.write(0, 0x08);  // sprites at $1000
        f.write(1, 0x18);
        install_recorders(f.c);
        f.run_to(9, 341 - 1);
        ppu_dot(f.c);
        std::vector<Call> calls;
        g_calls = &calls;
        while (f.p.scanline == 10) f.tick();
        g_calls = nullptr;
        const char* mode = exact ? " exact" : " fast";

        std::vector<int> seen, fetched, names;
        uint64_t base = f.p.ppu_dot_count;
        bool base_set = false;
        for (const Call& k : calls) {
            if (k.line != 10) continue;
            // ppu_dot_count at each call is the count of the dot doing the access.
            if (!base_set) {
                base = k.dot_count - static_cast<uint64_t>(k.dot);
                base_set = true;
            }
            EXPECT_EQ(k.dot_count - base, static_cast<uint64_t>(k.dot)) << mode << " kind " << k.kind;
            if (k.kind == 1) seen.push_back(k.dot);
            if (k.kind == 2) fetched.push_back(k.dot);
            if (k.kind == 3) names.push_back(k.dot);
            if (k.kind == 4) {
                EXPECT_EQ(k.dot, 0);
                EXPECT_EQ(k.value, (10u << 8) | 0x18);
            }
            if (k.kind == 1 && k.dot >= 261 && k.dot <= 317) {
                EXPECT_EQ(k.value, 0x1FF0u) << mode;
            }
        }
        std::vector<int> want_seen, want_fetched, want_names;
        for (int d = 5; d <= 253; d += 8) want_seen.push_back(d);
        for (int d = 261; d <= 317; d += 8) want_seen.push_back(d);
        want_seen.push_back(325);
        want_seen.push_back(333);
        for (int d = 7; d <= 255; d += 8) want_fetched.push_back(d);
        for (int d = 263; d <= 319; d += 8) want_fetched.push_back(d);  // the sprite slots' high planes
        want_fetched.push_back(327);
        want_fetched.push_back(335);
        for (int d = 9; d <= 257; d += 8) want_names.push_back(d);
        for (int d : {321, 329, 337}) want_names.push_back(d);
        EXPECT_EQ(seen, want_seen) << mode;
        EXPECT_EQ(fetched, want_fetched) << mode;
        EXPECT_EQ(names, want_names) << mode;
    }
}

TEST(PpuRender, BoardNotificationsOfRegisterAccesses) {
    PpuFixture f;
    install_recorders(f.c);
    std::vector<Call> calls;
    g_calls = &calls;
    f.set_address(0x2345);
    f.write(7, 0x11);
    f.set_address(0x1234);
    f.write(0, 0x04);
    f.read(7);
    g_calls = nullptr;
    ASSERT_EQ(calls.size(), 7u);
    EXPECT_EQ(calls[0].kind, 1);
    EXPECT_EQ(calls[0].value, 0x2345u);
    EXPECT_EQ(calls[1].kind, 3);
    EXPECT_EQ(calls[1].value, 0x2345u);
    EXPECT_EQ(calls[2].kind, 3);  // after the $2007 increment
    EXPECT_EQ(calls[2].value, 0x2346u);
    EXPECT_EQ(calls[3].kind, 1);
    EXPECT_EQ(calls[3].value, 0x2346u);
    EXPECT_EQ(calls[4].kind, 1);  // pattern address: no nametable call
    EXPECT_EQ(calls[4].value, 0x1234u);
    EXPECT_EQ(calls[5].kind, 2);  // the $2007 read of pattern space, as a fetch
    EXPECT_EQ(calls[5].value, 0x1234u);
    EXPECT_EQ(calls[6].kind, 1);
    EXPECT_EQ(calls[6].value, 0x1254u);
}

TEST(PpuRender, SpriteEvaluationReportsHighPlaneFetches) {
    PpuFixture f;
    hide_sprites(f);
    set_sprite(f, 5, 20, 0x31, 0, 0);
    set_sprite(f, 9, 18, 0x32, 0, 0);
    f.write(1, 0x18);
    install_recorders(f.c);
    f.run_to(21, 257);
    std::vector<Call> calls;
    g_calls = &calls;
    std::vector<int> dots;
    while (f.p.dot <= 320) {
        const size_t before = calls.size();
        const int d = f.p.dot;
        ppu_dot(f.c);
        for (size_t i = before; i < calls.size(); i++)
            if (calls[i].kind == 2) dots.push_back(d);
    }
    g_calls = nullptr;
    std::vector<unsigned> fetched;
    for (const Call& k : calls)
        if (k.kind == 2) fetched.push_back(k.value);
    // Each slot's high plane at its own fetch dot; the empty slots fetch tile $FF.
    std::vector<unsigned> want = {0x0310 + 1 + 8, 0x0320 + 3 + 8};
    want.resize(8, 0x0FF0 + 8);
    EXPECT_EQ(fetched, want);
    EXPECT_EQ(dots, (std::vector<int>{263, 271, 279, 287, 295, 303, 311, 319}));
    EXPECT_EQ(f.p.oam_addr, 0);
}

TEST(PpuRender, FrameIsPublishedAtVerticalBlank) {
    auto handoff = std::make_unique<FrameHandoff>();
    PpuFixture f;
    f.c.handoff = handoff.get();
    f.c.current_frame = current_frame(*handoff);
    uint16_t* first = f.c.current_frame;
    f.vram_write(0x3F00, 0x16);
    f.set_address(0x2000);
    f.run_to(241, 1);
    EXPECT_EQ(f.c.m.frame_done, 0);
    ppu_dot(f.c);
    EXPECT_EQ(f.c.m.frame_done, 1);
    EXPECT_EQ(handoff->frames_offered.load(), 1u);
    EXPECT_NE(f.c.current_frame, first);
    EXPECT_EQ(latest_frame(*handoff), first);
    EXPECT_EQ(first[239 * 256 + 255], 0x16);
}

namespace {

std::vector<std::pair<int, int>>* g_split_asks = nullptr;

// Supplies tile 5 with attribute 2 for the columns from 16 on.
bool split_right_half(Console&, int column, int line, uint8_t* tile, uint8_t* attribute) {
    if (g_split_asks) g_split_asks->push_back({column, line});
    if (column < 16) return false;
    *tile = 5;
    *attribute = 2;
    return true;
}
VELTO_HOOK(HOOK_SPLIT_TILE_SOURCE, split_right_half);

}  // namespace

TEST(PpuRender, SplitTilesComeFromTheBoard) {
    for (bool exact : {false, true}) {
        PpuFixture f;
        f.c.exact_ppu_only = exact;
        set_tile(f, 1, 0xFF, 0x00);
        for (int row = 0; row < 8; row++) f.c.m.cart.chr_ram[0x1000 + 5 * 16 + 8 + row] = 0xFF;  // split bank 1
        fill_nametable(f, 1);
        hide_sprites(f);
        set_split_tile_source(f.c, split_right_half);
        f.c.m.cart.split_active = 1;
        f.p.split_chr_bank = 1;
        f.set_address(0x3F00);
        for (int i = 0; i < 16; i++) f.write(7, static_cast<uint8_t>(0x30 + i));
        f.set_address(0x2000);
        f.write(1, 0x0A);
        std::vector<std::pair<int, int>> asks;
        while (f.p.scanline < 29) f.tick();
        g_split_asks = &asks;
        while (f.p.scanline < 31) f.tick();
        g_split_asks = nullptr;
        EXPECT_EQ(f.cell(30, 127), 0x31) << exact;
        EXPECT_EQ(f.cell(30, 128), 0x3A) << exact;
        EXPECT_EQ(f.cell(30, 255), 0x3A) << exact;
        // Line 30: columns 3..34 during the line; the next line's 0, 1, 2 in the prefetch.
        std::vector<std::pair<int, int>> want;
        for (int line = 29; line <= 30; line++) {
            for (int column = 3; column <= 34; column++) want.push_back({column, line});
            for (int column = 0; column <= 2; column++) want.push_back({column, line + 1});
        }
        EXPECT_EQ(asks, want);
    }
}

TEST(PpuRender, ExtendedAttributesChooseColoursAndBanks) {
    for (bool banks_off : {false, true}) {
        for (bool exact : {false, true}) {
            PpuFixture f;
            f.c.exact_ppu_only = exact;
            set_tile(f, 1, 0xFF, 0x00);                                                    // table 0: colour 1
            for (int row = 0; row < 8; row++) f.c.m.cart.chr_ram[0x1000 + 16 + 8 + row] = 0xFF;  // bank 1: colour 2
            fill_nametable(f, 1);
            hide_sprites(f);
            uint8_t* ext = f.c.m.cart.prg_ram;
            for (int i = 0; i < 1024; i++) ext[i] = (3 << 6) | 1;
            f.p.ext_ram_offset = static_cast<uint32_t>(ext - reinterpret_cast<uint8_t*>(&f.c.m));
            f.p.ext_banks_off = banks_off;
            f.c.m.cart.ext_attribute = 1;
            f.set_address(0x3F00);
            for (int i = 0; i < 16; i++) f.write(7, static_cast<uint8_t>(0x30 + i));
            f.set_address(0x2000);
            f.write(1, 0x0A);
            while (f.p.scanline < 41) f.tick();
            for (int column : {0, 100, 255})
                EXPECT_EQ(f.cell(40, column), banks_off ? 0x3D : 0x3E) << "banks_off " << banks_off << " exact " << exact;
        }
    }
}
