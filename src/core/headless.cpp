/*
 * Runs a loaded game without a window and judges the result. The test entry points build an
 * emulator and apply the command-line options; for --test, VELTO_* variables then override them
 * before the load. Each frame feeds autostart presses, accessory scripts and the tape hook, runs
 * the machine, samples the picture and watches the status bytes at $6000, which can reset the
 * machine or end the run early. The exit status comes from the status byte or from words on the
 * screen, and the picture hooks can turn a pass into a failure.
 */
#include "core/headless.h"

#include <cstdlib>
#include <cstring>
#include <unistd.h>

#include "core/bus.h"
#include "core/emu_thread.h"
#include "input/accessories.h"
#include "video/palette.h"
#include "video/vfdump.h"

// Set by set_picture_test_hook and called once, after the last frame of run_headless_frames.
static PictureTestHook g_picture_test_hook = nullptr;

namespace {

// Leading decimal digits; anything else gives 0.
int env_number(const char* value) { return std::atoi(value); }

const char* env(const char* name) { return std::getenv(name); }

// The bytes the CPU sees at $6000-$7FFF, read without bus side effects.
const uint8_t* prg_ram_view(Console& c) { return c.links.prg_ram_window; }

// Bytes 1-3 of the window must hold these three values; byte 0 is then read as the test status.
bool has_signature(const uint8_t* ram) { return ram[1] == 0xDE && ram[2] == 0xB0 && ram[3] == 0x61; }

// Applies the one-run choices that live outside the machine.
void apply_options(Emulator& e, const HeadlessOptions& o) {
    // Region, RAM fill, run-ahead and speed are always copied; fields left at -1 keep the
    // emulator's own setting. Both callers do this before emu_load_game.
    e.load_settings.region = o.region;
    e.load_settings.ram_fill = o.ram_fill;
    if (o.ram_fill >= 0) e.console.ram_fill = static_cast<uint8_t>(o.ram_fill);
    e.run_ahead = o.run_ahead;
    if (o.fast_ppu >= 0) e.console.fast_ppu = o.fast_ppu != 0;
    emu_set_game_speed(e, o.game_speed);
    if (o.palette >= 0) palette_select(o.palette);
    if (o.accessory >= 0) accessory_set_pending(e.input, o.accessory);
}

void print_jam_trace(Console& c, std::FILE* out) {
    const CpuDiagnostics& d = c.diag;
    // Prints all 64 ring entries, starting one after jam_snapshot_index and wrapping with & 63;
    // each byte is what cpu_peek reads at that address now, not when the entry was recorded.
    for (int k = 1; k <= 64; k++) {
        uint16_t address = d.jam_snapshot[(d.jam_snapshot_index + k) & 63];
        std::fprintf(out, " %04X:%02X", address, cpu_peek(c, address));
    }
    std::fputc('\n', out);
}

}  // namespace

TestEnvironment read_test_environment() {
    TestEnvironment t;
    if (const char* v = env("VELTO_RAMFILL")) t.ram_fill = env_number(v) & 0xFF;
    // An empty VELTO_AUTOSTART becomes '?' so that it still counts as set.
    if (const char* v = env("VELTO_AUTOSTART")) t.autostart = *v ? *v : '?';
    t.autostart_twice = env("VELTO_AUTOSTART_TWICE") != nullptr;
    t.autostart_once = env("VELTO_AUTOSTART_ONCE") != nullptr;
    t.ram_dump = env("VELTO_RAM_DUMP") != nullptr;
    if (const char* v = env("VELTO_AUDIO_DUMP")) t.audio_dump = v;
    if (const char* v = env("VELTO_TRACE_FRAME")) t.trace_frame = env_number(v);
    t.jam_trace = env("VELTO_JAMTRACE") != nullptr;
    if (const char* v = env("VELTO_FAST")) t.fast = *v == '1' ? 1 : 0;
    if (const char* v = env("VELTO_MAPLOG")) t.mapper_log = env_number(v);
    if (const char* v = env("VELTO_ARKTEST")) t.accessory.arkanoid = env_number(v) & 0xFF;
    if (const char* v = env("VELTO_KBTEST")) t.accessory.keyboard = env_number(v);
    t.accessory.tablet = env("VELTO_OEKATEST") != nullptr;
    t.accessory.zapper = env("VELTO_ZAPTEST") != nullptr;
    return t;
}

// Presses one button during frames 100-105 of every 120-frame cycle, with k counting cycles. Frame
// 221 gives r 101 and k 1: A for kind '2', otherwise Start, while Select is used only on even
// cycles on VS System boards. With twice, presses stop at frame 400, leaving windows at 100, 220
// and 340; with once, only 100-105 remains.
uint8_t autostart_buttons(int frame, char kind, bool twice, bool vs_system, bool once) {
    if (frame >= 400 && twice) return 0;
    if (frame >= 120 && once) return 0;
    int r = frame % 120;
    int k = frame / 120;
    if (r < 100 || r > 105) return 0;
    if (kind == '2' && (k & 1)) return 0x01;   // A
    if (vs_system && !(k & 1)) return 0x04;    // Select (the coin on the arcade boards)
    return 0x08;                               // Start
}

// Order-sensitive 64-bit hash: each cell is xored in and the result multiplied, wrapping on
// overflow. It is only used to notice changes between frames.
uint64_t picture_hash(const uint16_t* cells) {
    uint64_t h = 0xCBF29CE484222325ull;
    for (int i = 0; i < 256 * 240; i++) {
        h ^= cells[i];
        h *= 0x100000001B3ull;
    }
    return h;
}

int distinct_colours(const uint16_t* cells) {
    bool seen[512] = {};
    int n = 0;
    for (int i = 0; i < 256 * 240; i++) {
        unsigned v = cells[i] & 511;
        if (!seen[v]) {
            seen[v] = true;
            n++;
        }
    }
    return n;
}

std::string screen_text(Console& c) {
    const uint8_t* page = c.links.nametable[c.m.ppu.ctrl & 3];
    std::string text;
    for (int row = 0; row < 30; row++) {
        char line[33];
        int len = 0;
        for (int col = 0; col < 32; col++) {
            uint8_t b = page[row * 32 + col];
            line[col] = b >= 0x20 && b <= 0x7E ? static_cast<char>(b) : ' ';
            if (line[col] != ' ') len = col + 1;
        }
        text.append(line, static_cast<size_t>(len));
        // A newline is added only when the text is non-empty and does not already end with one, so
        // leading and repeated blank rows vanish.
        if (!text.empty() && text.back() != '\n') text += '\n';
    }
    return text;
}

bool write_ppm(const std::string& path, const uint16_t* cells, const ColourTable& table) {
    // Writing to a .tmp file and renaming it means the target never holds a partial picture; every
    // failure path removes the temporary file.
    std::string temp = path + ".tmp";
    std::FILE* f = std::fopen(temp.c_str(), "wb");
    if (!f) return false;
    bool ok = std::fputs("P6\n256 240\n255\n", f) >= 0;
    uint8_t row[256 * 3];
    for (int y = 0; y < 240 && ok; y++) {
        for (int x = 0; x < 256; x++) {
            uint32_t argb = table.at(cells[y * 256 + x] & 511);
            row[x * 3] = static_cast<uint8_t>(argb >> 16);
            row[x * 3 + 1] = static_cast<uint8_t>(argb >> 8);
            row[x * 3 + 2] = static_cast<uint8_t>(argb);
        }
        ok = std::fwrite(row, 1, sizeof row, f) == sizeof row;
    }
    ok = std::fclose(f) == 0 && ok;
    if (!ok || std::rename(temp.c_str(), path.c_str()) != 0) {
        std::remove(temp.c_str());
        return false;
    }
    return true;
}

int run_headless_frames(Emulator& e, int frames, const std::string& picture_path, const TestEnvironment& env,
                        std::FILE* out) {
    Console& c = e.console;
    if (env.mapper_log >= 0 && env.mapper_log <= 3) c.mapper_log = static_cast<uint8_t>(env.mapper_log);
    std::FILE* dump = nullptr;
    if (!env.audio_dump.empty()) dump = std::fopen(env.audio_dump.c_str(), "wb");

    int first_jam = -1;
    int reset_countdown = 0;
    int colour_max = 0;
    uint64_t previous_hash = 0;
    int changes = 0;
    int i = 0;
    while (i < frames) {
        if (env.autostart)
            input_set_pad(e.input, 0,
                          autostart_buttons(i, env.autostart, env.autostart_twice, c.vs_system, env.autostart_once));
        accessory_test_frame(c, e.input, env.accessory, i, out);
        if (e.hooks.tape_frame) e.hooks.tape_frame(e);
        c.m.trace_enabled = i == env.trace_frame;
        if (e.hooks.frame_with_run_ahead)
            e.hooks.frame_with_run_ahead(e);
        else
            run_frame(c);
        c.m.trace_enabled = 0;
        if (c.diag.jammed && first_jam < 0) first_jam = i;
        const uint16_t* picture = latest_frame(e.handoff);
        // Samples every 30th frame (0, 30, 60, ...) and keeps the maximum, so a test that ends on
        // a plain screen still reports its richest picture.
        if (i % 30 == 0) {
            int n = distinct_colours(picture);
            if (n > colour_max) colour_max = n;
        }
        uint64_t h = picture_hash(picture);
        // previous_hash starts at 0, so the first frame normally counts as a change.
        if (h != previous_hash) {
            previous_hash = h;
            changes++;
        }
        if (dump) write_queued_to(e.ring, dump);
        i++;

        uint8_t* ram = c.links.prg_ram_window;
        // Status $81 with the signature: the first sighting arms a ten-frame countdown (set to 10
        // and at once decremented to 9). On the tenth consecutive frame the machine is soft-reset
        // and $80 is written straight into the status byte, bypassing the bus.
        if (ram[0] == 0x81 && has_signature(ram)) {
            if (reset_countdown == 0) reset_countdown = 10;
            if (--reset_countdown == 0) {
                soft_reset(c);
                ram[0] = 0x80;
            }
        } else {
            reset_countdown = 0;
            // A signature with a status below $80 ends the run five frames later and never extends
            // it: if the test finishes at i 300 of 3000, frames becomes 305.
            if (has_signature(ram) && ram[0] < 0x80 && i + 5 < frames) frames = i + 5;
        }
    }
    if (dump) std::fclose(dump);

    const uint16_t* last = latest_frame(e.handoff);
    int colours = distinct_colours(last);
    if (colour_max > colours) colours = colour_max;
    std::fprintf(out, "VeltoNES: ran %d frames headless\n", i);
    std::fprintf(out, "health: jam=%d changes=%d colors=%d\n", c.diag.jammed ? 1 : 0, changes, colours);
    if (c.diag.jammed) {
        std::fprintf(out, "first jam in frame %d\n", first_jam);
        if (env.jam_trace) print_jam_trace(c, out);
    }

    int status = 0;
    const uint8_t* ram = prg_ram_view(c);
    if (has_signature(ram)) {
        // The text is terminated in a copy: the game's memory stays as it is.
        char text[8192 - 4 + 1];
        std::memcpy(text, ram + 4, 8192 - 4);
        // The text holds at most 8187 characters, because the last copied byte is overwritten as
        // well.
        text[8192 - 5] = 0;
        text[8192 - 4] = 0;
        std::fprintf(out, "status=$%02X\n%s\n", ram[0], text);
        status = ram[0];
    } else {
        std::fprintf(out, "status: no $6000 test signature\n");
        std::string text = screen_text(c);
        std::fprintf(out, "%s\n", text.c_str());
        // "Failed" is tested first, so a screen showing both words fails; with neither word, the
        // status stays 0.
        if (text.find("Failed") != std::string::npos || text.find("FAILED") != std::string::npos) {
            std::fprintf(out, "status=$%02X (from screen text)\n", 1);
            status = 1;
        } else if (text.find("Passed") != std::string::npos || text.find("PASSED") != std::string::npos) {
            std::fprintf(out, "status=$%02X (from screen text)\n", 0);
        }
    }
    if (env.ram_dump) print_ram(c.m.ram, out);
    // The program's picture test hooks (filter dump, screenshots) see the
    // last picture. A dump or screenshot that cannot be written fails the run.
    if (!video_dump_hook(last) && status == 0) status = 1;
    if (g_picture_test_hook && !g_picture_test_hook(e) && status == 0) status = 1;
    if (!picture_path.empty()) write_ppm(picture_path, last, colour_table());
    return status;
}

void print_ram(const uint8_t* ram, std::FILE* out) {
    for (int row = 0; row < 2048; row += 32) {
        std::fprintf(out, "ram %04X:", row);
        for (int k = 0; k < 32; k++) std::fprintf(out, " %02X", ram[row + k]);
        std::fputc('\n', out);
    }
}

void set_picture_test_hook(PictureTestHook hook) { g_picture_test_hook = hook; }

int run_headless_test(const std::string& game_path, int frames, const std::string& picture_path,
                      const HeadlessOptions& options) {
    std::unique_ptr<Emulator> e = make_emulator();
    apply_options(*e, options);
    TestEnvironment env = read_test_environment();
    // Environment settings are applied after the options, so VELTO_RAMFILL and VELTO_FAST win over
    // the command line.
    if (env.ram_fill >= 0) {
        e->load_settings.ram_fill = env.ram_fill;
        e->console.ram_fill = static_cast<uint8_t>(env.ram_fill);
    }
    if (env.fast >= 0) e->console.fast_ppu = env.fast != 0;
    if (!emu_load_game(*e, game_path.c_str())) return 255;
    return run_headless_frames(*e, frames, picture_path, env, stdout);
}

int run_nestest(const std::string& game_path, const HeadlessOptions& options) {
    std::unique_ptr<Emulator> e = make_emulator();
    apply_options(*e, options);
    if (!emu_load_game(*e, game_path.c_str())) return 255;
    Console& c = e->console;
    // After the power-on of the load, execution starts at $C000, and one traced frame supplies the
    // whole log; the result is 0 however the run went.
    c.m.cpu.pc = 0xC000;
    c.m.trace_enabled = 1;
    run_frame(c);
    c.m.trace_enabled = 0;
    return 0;
}
