// The fast line renderer against the dot-by-dot picture unit: focused cases
// driven register by register (sprite-zero split, mid-line writes, boards
// that keep every line exact, the evaluation seen through $2002 / $2004),
// and the differential run of every public test program whose board allows
// lines in one go: the same machine record, picture and sound after every
// frame in both modes.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "cart/board.h"
#include "core/emu_thread.h"
#include "core/frame_loop.h"
#include "ppu/ppu_internal.h"
#include "ppu/ppu_line.h"
#include "board_test_util.h"
#include "cart/boards/mmc3.h"
#include "ppu_test_fixture.h"

namespace {

// ---- register-level cases ----

// A picture with a solid background tile everywhere, sprite 0 (solid) at
// (x, y), and rendering on, on the fixture's CHR RAM.
void solid_scene(PpuFixture& f, uint8_t sprite_x, uint8_t sprite_y) {
    for (int row = 0; row < 8; row++) {
        f.vram_write(static_cast<uint16_t>(0x0010 + row), 0xFF);  // tile 1, low plane
        f.vram_write(static_cast<uint16_t>(0x0000 + row), 0x00);  // tile 0 blank
        f.vram_write(static_cast<uint16_t>(0x1010 + row), 0x3C);  // sprite tile 1 (sprite table at $1000)
    }
    // Left half of each row tile 1, right half blank, both nametables.
    for (uint16_t a = 0; a < 0x3C0; a++) {
        f.vram_write(static_cast<uint16_t>(0x2000 + a), (a & 31) < 16 ? 1 : 0);
        f.vram_write(static_cast<uint16_t>(0x2400 + a), (a & 31) < 8 ? 0 : 1);
    }
    f.vram_write(0x3F00, 0x0F);
    f.vram_write(0x3F01, 0x21);
    f.vram_write(0x3F11, 0x16);
    f.p.oam[0] = sprite_y;
    f.p.oam[1] = 1;
    f.p.oam[2] = 0;
    f.p.oam[3] = sprite_x;
    for (int i = 4; i < 256; i++) f.p.oam[i] = 0xF8;
    f.write(0, 0x08);  // sprites from $1000
    f.set_address(0);
    f.write(5, 0);
    f.write(5, 0);
}

// What the CPU saw: the cycle of each event and the values it read.
struct Trace {
    std::vector<uint64_t> events;
    std::vector<uint16_t> picture;
};

// Runs two frames from vertical blank: rendering on, then a loop that reads
// $2002 every cycle, as a game waits for the hit, and on the first read with
// the hit flag calls `on_hit` (the split); records every $2002 value.
template <typename OnHit>
Trace run_split(bool fast, uint8_t sprite_x, uint8_t sprite_y, OnHit on_hit) {
    PpuFixture f;
    f.c.fast_ppu = fast;
    solid_scene(f, sprite_x, sprite_y);
    f.run_to(241, 2);
    Trace t;
    for (int frame = 0; frame < 2; frame++) {
        f.write(1, 0x1E);
        bool split = false;
        f.run_to(0, 0);
        while (!(f.p.scanline == 241 && f.p.dot >= 2)) {
            f.tick();
            const uint8_t s = f.read(2);
            t.events.push_back((f.c.m.cycle_count << 8) | s);
            if ((s & 0x40) && !split) {
                split = true;
                on_hit(f);
            }
        }
        t.events.push_back(f.p.ppu_dot_count);
    }
    t.picture = f.picture;
    return t;
}

// The hit is on its dot in fast mode too, so a split made when the game
// sees it lands on the same line and dot: scroll by $2005 (next line), by
// $2006 (at once, mid-line), and a mid-line palette write.
TEST(PpuLine, SpriteZeroSplitsLandWhereTheDotsPutThem) {
    struct Split {
        const char* name;
        void (*on_hit)(PpuFixture&);
    };
    const Split splits[] = {
        {"$2005 scroll", [](PpuFixture& f) { f.write(5, 64); f.write(5, 0); }},
        {"$2006 scroll", [](PpuFixture& f) { f.write(6, 0x04); f.write(6, 0x08); }},
        {"$2000 nametable", [](PpuFixture& f) { f.write(0, 0x09); }},
        {"palette", [](PpuFixture& f) { f.set_address(0x3F01); f.write(7, 0x2A); }},
        {"rendering off", [](PpuFixture& f) { f.write(1, 0x00); }},
    };
    for (const Split& s : splits) {
        for (uint8_t y : {uint8_t{30}, uint8_t{100}}) {
            SCOPED_TRACE(std::string(s.name) + " at line " + std::to_string(y));
            const Trace exact = run_split(false, 40, y, s.on_hit);
            const Trace fast = run_split(true, 40, y, s.on_hit);
            ASSERT_EQ(exact.events, fast.events);
            EXPECT_EQ(exact.picture, fast.picture);
        }
    }
}

// Counts a board's fetch notifications.
int g_fetch_calls = 0;
void count_fetch(Console&, uint16_t) { g_fetch_calls++; }
void count_nametable(Console&, uint16_t) { g_fetch_calls++; }
VELTO_HOOK(HOOK_CHR_FETCHED, count_fetch);
VELTO_HOOK(HOOK_NAMETABLE_SEEN, count_nametable);

// A board that watches the fetches sees every one of them with fast mode on:
// its lines are never drawn in one go.
TEST(PpuLine, BoardsThatWatchFetchesKeepEveryLineExact) {
    for (int which = 0; which < 2; which++) {
        int calls[2] = {};
        for (int fast = 0; fast < 2; fast++) {
            PpuFixture f;
            f.c.fast_ppu = fast != 0;
            solid_scene(f, 40, 60);
            if (which == 0)
                set_chr_fetched(f.c, count_fetch);
            else
                set_nametable_seen(f.c, count_nametable);
            EXPECT_FALSE(ppu::line_renderable(f.c));
            f.write(1, 0x1E);
            g_fetch_calls = 0;
            f.run_to(0, 0);
            while (f.p.scanline != 240) {
                f.tick();
                EXPECT_EQ(f.p.line_target, 0);
            }
            calls[fast] = g_fetch_calls;
        }
        EXPECT_GT(calls[0], 240 * 30);
        EXPECT_EQ(calls[0], calls[1]);
    }
}

// The sprite evaluation that fast dots only catch up with reads the same
// through $2002 (overflow) and $2004 (the OAM data path) on every cycle, with
// nine sprites on the lines and evaluation starting at a misaligned OAMADDR.
TEST(PpuLine, EvaluationReadsTheSameOnEveryCycle) {
    for (uint8_t start : {uint8_t{0}, uint8_t{5}}) {
        std::vector<uint32_t> seen[2];
        for (int fast = 0; fast < 2; fast++) {
            PpuFixture f;
            f.c.fast_ppu = fast != 0;
            solid_scene(f, 40, 60);
            for (int i = 1; i < 12; i++) {
                f.p.oam[i * 4] = static_cast<uint8_t>(50 + i);
                f.p.oam[i * 4 + 3] = static_cast<uint8_t>(i * 16);
            }
            f.write(1, 0x1E);
            f.run_to(0, 0);
            while (f.p.scanline != 240) {
                // OAMADDR set in the blank end of the line, where the
                // evaluation of the next line will start from it.
                if (f.p.dot >= 322 && f.p.dot < 325) f.write(3, start);
                f.tick();
                seen[fast].push_back((static_cast<uint32_t>(f.read(2) & 0xE0) << 8) | f.read(4));
            }
        }
        EXPECT_EQ(seen[0], seen[1]) << "OAMADDR " << int(start);
    }
}

// The MMC3 counts A12 rises of the pattern fetches; lines in one go make
// only the sprite fetches, the prefetch and the first background fetch (dot
// 5), and its IRQ comes on the same CPU cycles: sprites at $1000 and the
// background at $0000, the other way round, and a background table switched
// in every line's blank end.
TEST(PpuLine, Mmc3IrqOnTheSameCycles) {
    struct Case {
        const char* name;
        uint8_t ctrl;
        bool switch_table;
    };
    const Case cases[] = {{"sprites $1000", 0x08, false}, {"background $1000", 0x10, false},
                          {"background table switched per line", 0x00, true}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        std::vector<uint64_t> irqs[2];
        for (int fast = 0; fast < 2; fast++) {
            BoardRig rig(4, 256, 256);
            rig.power();
            Console& c = rig.c;
            c.fast_ppu = fast != 0;
            ASSERT_TRUE(ppu::line_renderable(c));
            for (int i = 0; i < 64; i++) c.m.ppu.oam[i * 4] = static_cast<uint8_t>(i * 3);
            rig.write(0xC000, 7);
            rig.write(0xC001, 0);
            rig.write(0xE001, 0);
            rig.write(0x2000, k.ctrl);
            rig.write(0x2001, 0x1E);
            bool was = false;
            while (c.m.cycle_count < 3 * 29781) {
                PpuState& p = c.m.ppu;
                if (k.switch_table && p.scanline < 240 && p.dot >= 330 && p.dot < 333)
                    rig.write(0x2000, static_cast<uint8_t>(k.ctrl ^ ((p.scanline & 1) ? 0x10 : 0)));
                clock_tick(c);
                const bool now = c.m.irq_lines & IRQ_CART;
                if (now && !was) {
                    irqs[fast].push_back(c.m.cycle_count);
                    rig.write(0xE000, 0);
                    rig.write(0xE001, 0);
                }
                was = c.m.irq_lines & IRQ_CART;
            }
        }
        EXPECT_GT(irqs[0].size(), 40u);
        EXPECT_EQ(irqs[0], irqs[1]);
    }
}

// The line fields come back with a loaded state: fields that name a line
// below the picture are not taken for a line in one go (the vertical blank
// still starts on its dot, nothing is drawn there).
TEST(PpuLine, LineFieldsOfAStateNeverReachOutsideThePicture) {
    PpuFixture f;
    f.c.fast_ppu = true;
    f.write(1, 0x1E);
    f.run_to(241, 1);
    f.p.line_target = 242;
    f.p.line_drawn = 0;
    f.tick();
    EXPECT_TRUE(f.p.status & 0x80);
    EXPECT_TRUE(f.c.m.frame_done);
}

// Exact mode's owed dots come back with a loaded state too: fields that
// name another line or dots outside 2-255 are dropped, nothing is drawn.
TEST(PpuLine, OwedDotsOfAStateNeverReachOutsideThePicture) {
    struct Case {
        int line, dot, owed_from;
    };
    const Case cases[] = {{241, 1, 9}, {20, 100, 200}, {20, 100, 1}, {239, 300, 250}};
    for (const Case& k : cases) {
        PpuFixture f;
        f.write(1, 0x1E);
        f.run_to(k.line, k.dot);
        const std::vector<uint16_t> before = f.picture;
        f.p.owed_from = static_cast<uint16_t>(k.owed_from);
        f.p.line_target = k.line + 1;
        const uint64_t dots = f.p.ppu_dot_count;
        ppu_sync(f.c);
        EXPECT_EQ(f.p.owed_from, 0) << k.line << " " << k.dot;
        EXPECT_EQ(f.p.line_target, 0) << k.line << " " << k.dot;
        EXPECT_EQ(f.p.ppu_dot_count, dots);
        EXPECT_EQ(f.picture, before) << k.line << " " << k.dot;
    }
}

// Stepping the background shifters several dots at once is the same as
// one dot at a time, serial inputs included.
TEST(PpuLine, ShiftersStepManyDotsAsOneAtATime) {
    uint64_t x = 0x9E3779B97F4A7C15ull;
    for (int round = 0; round < 1000; round++) {
        x = x * 6364136223846793005ull + 1442695040888963407ull;
        const unsigned n = 1 + round % 8;
        uint64_t y = x;
        for (unsigned i = 0; i < n; i++) y = ppu::shifted(y);
        ASSERT_EQ(ppu::shifted_by(x, n), y) << std::hex << x << " by " << n;
    }
}

// The line's first two tiles come from the shifters as the prefetch left
// them. Attribute bits that differ within a tile (serial inputs shifted in
// while rendering was off) show column by column in fast mode too, at any
// fine X.
TEST(PpuLine, FirstTilesShowTheShiftersColumnByColumn) {
    const uint64_t cases[] = {
        0xFF0000FF3C96A5C3ull,  // one attribute pair per tile
        0xF0A50F3C3C96A5C3ull,  // mixed in both tiles
        0xFF0F00F0FFFFFFFFull,  // mixed in the second tile only, all opaque
    };
    for (const uint64_t shifters : cases) {
        for (const uint8_t fine_x : {0, 3, 7}) {
            std::vector<uint16_t> lines[2];
            for (int fast = 0; fast < 2; fast++) {
                PpuFixture f;
                f.c.fast_ppu = fast != 0;
                solid_scene(f, 0, 0xF0);
                for (uint16_t i = 1; i < 16; i++) f.vram_write(static_cast<uint16_t>(0x3F00 + i), static_cast<uint8_t>(0x10 + i));
                f.write(1, 0x0A);
                f.run_to(20, 0);
                ppu::set_bg_shifters(f.p, shifters);
                f.p.fine_x = fine_x;
                f.run_to(21, 0);
                lines[fast].assign(f.picture.begin() + 20 * 256, f.picture.begin() + 21 * 256);
            }
            EXPECT_EQ(lines[0], lines[1]) << std::hex << shifters << " fine X " << int{fine_x};
        }
    }
}

// ---- differential run over the public test programs ----

bool roms_present() { return std::ifstream(std::string(VELTO_TESTROMS_DIR) + "/MANIFEST.tsv").good(); }

struct ManifestRom {
    std::string path;
    std::string region;
    int frames = 0;
};

std::vector<ManifestRom> manifest() {
    std::vector<ManifestRom> roms;
    std::ifstream in(std::string(VELTO_TESTROMS_DIR) + "/MANIFEST.tsv");
    std::string line;
    std::getline(in, line);  // header
    while (std::getline(in, line)) {
        std::stringstream s(line);
        ManifestRom r;
        std::string mapper, frames;
        if (!std::getline(s, r.path, '\t') || !std::getline(s, mapper, '\t') || !std::getline(s, r.region, '\t') ||
            !std::getline(s, frames, '\t'))
            continue;
        r.frames = std::atoi(frames.c_str());
        roms.push_back(r);
    }
    return roms;
}

// Programs that change the picture unit's inputs in the middle of a line by
// other means than its registers (bank or mirroring writes to the board),
// which the fast renderer shows from the next line, as intended.
struct Exception {
    const char* path;
    const char* reason;
};
const Exception kExceptions[] = {
    {"other/midscanline.nes",
     "rewrites the MMC1 pattern bank register ($BFFF, about 140 times a frame) in the middle of lines; a "
     "line in one go is drawn with the banks in force at its dot 256"},
};

const Exception* exception_for(const std::string& path) {
    for (const Exception& x : kExceptions)
        if (*x.path && path == x.path) return &x;
    return nullptr;
}

// The machine record without the fast renderer's own bookkeeping.
void clear_line_fields(Machine& m) {
    PpuState& p = m.ppu;
    p.line_target = p.s0_hit_dot = 0;
    p.line_start_v = p.line_sprite_clock = 0;
    p.line_drawn = 0;
}

uint64_t frame_sound_hash(Emulator& e) {
    AudioRing& r = e.ring;
    uint64_t h = 1469598103934665603ull;
    for (uint32_t i = r.read_count.load(); i != r.write_count.load(); i++) {
        h = (h ^ static_cast<uint16_t>(r.samples[i % kAudioRingSize])) * 1099511628211ull;
    }
    r.read_count.store(r.write_count.load());
    return h;
}

// The first frames of each program (up to kDiffFrames): the whole run's
// verdicts in fast mode are the conformance run's with --fast-ppu.
constexpr int kDiffFrames = 180;
constexpr int kShards = 8;

class PpuLineDifferential : public ::testing::TestWithParam<int> {};

TEST_P(PpuLineDifferential, SameMachinePictureAndSound) {
    if (!roms_present()) GTEST_SKIP() << "test ROM folder " << VELTO_TESTROMS_DIR << " is absent";
    const std::vector<ManifestRom> roms = manifest();
    int compared = 0;
    for (size_t i = GetParam(); i < roms.size(); i += kShards) {
        const ManifestRom& rom = roms[i];
        SCOPED_TRACE(rom.path);
        std::unique_ptr<Emulator> e[2] = {make_emulator(), make_emulator()};
        bool loaded = true;
        for (int k = 0; k < 2; k++) {
            e[k]->load_settings.region = rom.region == "pal" ? REGION_PAL : REGION_NTSC;
            e[k]->console.fast_ppu = k == 1;
            loaded = loaded && emu_load_game(*e[k], (std::string(VELTO_TESTROMS_DIR) + "/" + rom.path).c_str());
        }
        if (!loaded || !ppu::line_renderable(e[1]->console)) continue;
        const Exception* x = exception_for(rom.path);
        bool same = true;
        const int frames = rom.frames < kDiffFrames ? rom.frames : kDiffFrames;
        for (int frame = 0; frame < frames && same; frame++) {
            for (int k = 0; k < 2; k++) {
                // Start pressed now and then, for the programs that wait for it.
                input_set_pad(e[k]->input, 0, (frame % 40) == 20 ? 0x08 : 0);
                run_frame(e[k]->console);
            }
            const uint64_t sound[2] = {frame_sound_hash(*e[0]), frame_sound_hash(*e[1])};
            Machine a = e[0]->console.m, b = e[1]->console.m;
            clear_line_fields(a);
            clear_line_fields(b);
            const bool record = std::memcmp(&a, &b, sizeof(Machine)) == 0;
            const uint16_t* pictures[2] = {latest_frame(e[0]->handoff), latest_frame(e[1]->handoff)};
            int first = 0;
            while (first < 256 * 240 && pictures[0][first] == pictures[1][first]) first++;
            const bool picture = first == 256 * 240;
            same = record && picture && sound[0] == sound[1];
            if (!same && !x) {
                ADD_FAILURE() << "frame " << frame << ": " << (record ? "" : "machine record ")
                              << (picture ? "" : "picture ") << (sound[0] == sound[1] ? "" : "sound ") << "differ"
                              << (picture ? "" : " (first at line " + std::to_string(first / 256) + " column " +
                                                     std::to_string(first % 256) + ")");
            }
        }
        if (x && same) ADD_FAILURE() << "listed as an exception (" << x->reason << ") but fast and exact agree";
        compared++;
    }
    EXPECT_GT(compared, 0);
}

INSTANTIATE_TEST_SUITE_P(Shards, PpuLineDifferential, ::testing::Range(0, kShards));

}  // namespace
