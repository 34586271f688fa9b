// The test modes without a window: --test runs a number of frames and
// judges the result from the $6000 status bytes or from the screen text;
// --nestest runs the classic CPU log test with the trace on.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>

#include "input/accessory_test_hooks.h"

struct Console;
struct Emulator;
struct ColourTable;

// One-run choices from the command line that the test modes honour.
struct HeadlessOptions {
    int region = -1;        // -1 auto, 0 NTSC, 1 PAL, 2 Dendy
    int ram_fill = -1;      // -1 not given
    int palette = -1;       // -1 default palette
    int fast_ppu = -1;      // -1 not given, 0 exact, 1 fast line renderer
    int run_ahead = 0;      // 0-3
    int game_speed = 100;   // 25-400 %
    int accessory = -1;     // --accessory: -1 not given, 0 auto, k: device k - 1
};

// The VELTO_* test variables, read from the environment.
struct TestEnvironment {
    int ram_fill = -1;            // VELTO_RAMFILL, -1 unset
    char autostart = 0;           // VELTO_AUTOSTART's first character, 0 unset
    bool autostart_twice = false; // VELTO_AUTOSTART_TWICE
    bool autostart_once = false;  // VELTO_AUTOSTART_ONCE
    bool ram_dump = false;        // VELTO_RAM_DUMP
    std::string audio_dump;       // VELTO_AUDIO_DUMP
    int trace_frame = -1;         // VELTO_TRACE_FRAME
    bool jam_trace = false;       // VELTO_JAMTRACE
    int fast = -1;                // VELTO_FAST: 1 on, 0 off, -1 unset
    int mapper_log = -1;          // VELTO_MAPLOG, -1 unset
    AccessoryTestScript accessory;  // VELTO_ARKTEST, VELTO_KBTEST, VELTO_OEKATEST, VELTO_ZAPTEST
};
TestEnvironment read_test_environment();

// Exit status of the test (the $6000 status byte, the screen-text verdict,
// or 255 when the game cannot be loaded).
int run_headless_test(const std::string& game_path, int frames, const std::string& picture_path,
                      const HeadlessOptions& options);
// 0 when the log was run; 255 when the game cannot be loaded.
int run_nestest(const std::string& game_path, const HeadlessOptions& options);

// The frame loop and report of --test on an emulator whose game is loaded
// and powered on. `out` receives every line of the report.
int run_headless_frames(Emulator& e, int frames, const std::string& picture_path, const TestEnvironment& env,
                        std::FILE* out);

// Hooks of the program that look at the last picture of a --test run (the
// screenshot hook of the windowed build); none by default.
using PictureTestHook = bool (*)(Emulator&);  // false: the hook failed
void set_picture_test_hook(PictureTestHook hook);

// Pieces of the run, shared with tests and tools.
uint8_t autostart_buttons(int frame, char kind, bool twice, bool vs_system, bool once = false);
// "ram XXXX: " lines of 32 bytes each, the whole work RAM.
void print_ram(const uint8_t* ram, std::FILE* out);
uint64_t picture_hash(const uint16_t* cells);
int distinct_colours(const uint16_t* cells);
// The text of the nametable page selected by PPUCTRL, rows joined by newlines.
std::string screen_text(Console& c);
// "P6" picture of the 256 x 240 cells through the colour table.
bool write_ppm(const std::string& path, const uint16_t* cells, const ColourTable& table);
