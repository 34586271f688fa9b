// The running console: the machine record plus the host-side things that
// go with it (pointer cache for the windows and hooks, the loaded game,
// settings, diagnostics). Only the record is part of a snapshot; after a
// record is copied back, relink() rebuilds the cache from it.
#pragma once
#include <cstdint>

#include "cart/cartridge.h"
#include "core/cpu_wait_loop.h"
#include "core/machine.h"
#include "core/region.h"

struct Console;
struct Mixer;
struct FrameHandoff;
struct InputHost;
struct Tape;

using HookWriteFn = void (*)(Console&, uint16_t address, uint8_t value);
using HookReadFn = uint8_t (*)(Console&, uint16_t address);
using HookFilterFn = uint8_t (*)(Console&, uint16_t address, uint8_t value);
using HookCycleFn = void (*)(Console&);
using HookAddressFn = void (*)(Console&, uint16_t address);
using HookScanlineFn = void (*)(Console&, int line, uint8_t rendering_bits);
using HookAudioFn = float (*)(Console&);  // cartridge sound of this cycle, added to the mix
// Asked at each nametable fetch while the board's split is on: fills the
// nametable byte and attribute bits and returns true, or declines.
using HookSplitFn = bool (*)(Console&, int column, int line, uint8_t* tile, uint8_t* attribute);

// Host pointers derived from the record's windows and hook identifiers.
struct Links {
    uint8_t* prg[4];
    // prg[i] for the CPU's plain reads, or nullptr in every slot while a
    // read filter, a ROM patch or the bus observer has to see each read
    // (refresh_plain_prg).
    const uint8_t* plain_prg[4];
    uint8_t* chr[8];
    uint8_t* sprite_chr[8];
    uint8_t* nametable[4];
    uint8_t* prg_ram_window;
    HookWriteFn write_high;
    HookWriteFn write_low;
    HookReadFn read_low;
    HookFilterFn prg_read_filter;
    HookCycleFn cpu_cycle;
    HookAddressFn ppu_address_seen;
    HookAddressFn chr_fetched;
    HookAddressFn nametable_seen;
    HookScanlineFn scanline;
    HookWriteFn ppu_port_write;
    HookAudioFn expansion_audio;
    HookSplitFn split_tile_source;
};

struct CpuDiagnostics {
    uint16_t pc_history[64];
    uint8_t pc_history_index;
    uint16_t jam_snapshot[64];
    uint8_t jam_snapshot_index;
    bool jammed;
};

struct Console {
    Machine m;
    Links links;
    const Cartridge* cart = nullptr;   // never null once console_init ran
    DiskSet* disk = nullptr;           // the loaded disks (disk games only)
    const RegionTiming* timing = nullptr;
    int region = REGION_NTSC;
    // Non-zero while every CPU cycle has more to do than the picture and
    // sound units: PAL's extra dot or a board's cycle hook. Kept by
    // refresh_cycle_extras; one test instead of two on the bus's hot path.
    uint8_t cycle_extras = 0;
    uint8_t ram_fill = 0;
    uint8_t mapper_log = 0;            // 0-3
    CpuDiagnostics diag{};
    // The wait loop the CPU watches or replays (cpu_wait_loop.h). Host-side
    // only: every replay checks the registers and the bytes read against
    // it, so a state loaded in between needs no reset.
    WaitLoop wait_loop{};

    // Picture unit host side.
    uint16_t* current_frame = nullptr;  // 256 x 240 cells, from the frame handoff
    FrameHandoff* handoff = nullptr;
    bool exact_ppu_only = false;        // run the plain dot sequence, no fast paths
    bool fast_ppu = false;              // draw eligible visible lines in one go (ppu_line.cpp)
    int line_quiet_end = 0;             // cycles from a dot before it only count (ppu_line.cpp); 0 none
    // The fast line renderer's cells of two background columns at once
    // (ppu_line.cpp), made from the cells line_pair_cells (0xFFFF: none yet).
    uint16_t line_pair_cells[16] = {0xFFFF};
    uint32_t line_pairs[256];
    // The same renderer's cells of four background columns at once:
    // line_quads[a << 8 | c0 << 6 | c1 << 4 | c2 << 2 | c3], attribute bits a
    // and the columns' two pattern bits, c0 the leftmost and in the low
    // cell. line_quad_keys[a]: the cells it was made from (the backdrop and
    // the three colours of palette a), so a palette change rebuilds only
    // the palettes it touched.
    uint64_t line_quad_keys[4] = {~0ull, ~0ull, ~0ull, ~0ull};
    uint64_t line_quads[1024];
    // Quiet picture-unit cycles still to come whose dots are already counted
    // (ppu/ppu_batch.h): the bus's hot path skips ppu_run_cycle for them.
    // 0 outside the frame loop, so the record alone holds the state between frames.
    uint32_t ppu_batch_left = 0;
    bool vs_system = false;             // decided at board reset
    uint8_t vs_ppu_type = 0;
    bool vs_swap_2000_2001 = false;     // RC2C05: $2000 and $2001 trade places
    uint8_t vs_status_mask = 0;         // PPUSTATUS bits replaced by the signature
    uint8_t vs_status_signature = 0;

    // Sound unit host side.
    Mixer* mixer = nullptr;
    bool exact_apu_only = false;        // step every timer every cycle
    // Quiet cycles owed to the sound unit (see apu_clock.h); both are 0
    // outside the frame loop, so the record alone holds the state between frames.
    bool apu_batching = false;
    uint32_t apu_batch = 0;             // quiet cycles the current batch may owe
    // Of those, the cycles not yet come (the rest are owed). The bus's hot
    // path counts them down in apu_batch_left and does nothing else in such
    // a cycle, so that counter stays 0 while a cycle has more to do
    // (cycle_extras, an output to the controller port on its way); with
    // cycle_extras the slow path counts them in apu_batch_held instead.
    uint32_t apu_batch_left = 0;
    uint32_t apu_batch_held = 0;
    // Quiet cycles after the current one before an audible timer expires
    // and the mixed level changes (apu.cpp). A cache of the record: 0 makes
    // the next quiet cycle work it out again, so relink() and power-on clear it.
    uint32_t apu_steady_left = 0;

    // Controller inputs written by the main thread (pad bytes and accessories).
    InputHost* input = nullptr;
    // The data recorder on the Family BASIC keyboard (nullptr: none).
    Tape* tape = nullptr;

    // Test and diagnostic observer of every CPU bus access (nullptr: none;
    // set it with set_bus_observer).
    void (*bus_observer)(Console&, uint16_t address, uint8_t value, bool write) = nullptr;

    // Cheat ROM patches: when set, every read of $8000-$FFFF passes through it
    // (set it with set_rom_patch).
    uint8_t (*rom_patch)(Console&, uint16_t address, uint8_t value) = nullptr;
    // Called at the start of every frame before the CPU runs (cheat holds).
    void (*frame_start)(Console&) = nullptr;
};

// Points the console at an empty game and region NTSC; call once.
void console_init(Console& c);
// Sets the region timing in force.
void console_set_region(Console& c, int region);
// Rebuilds the pointer cache after the record was copied back.
void relink(Console& c);
// Console::cycle_extras after the region or the board's cycle hook changed.
void refresh_cycle_extras(Console& c);
// Links::plain_prg after a PRG window, the read filter, the ROM patch or the
// bus observer changed.
void refresh_plain_prg(Console& c);
// Installs (or with nullptr removes) the observer of every CPU bus access.
void set_bus_observer(Console& c, void (*observer)(Console&, uint16_t address, uint8_t value, bool write));
// Installs (or with nullptr removes) the cheats' ROM patch.
void set_rom_patch(Console& c, uint8_t (*patch)(Console&, uint16_t address, uint8_t value));
// Host pointer for a window reference (nullptr when it is out of range).
uint8_t* window_pointer(Console& c, WindowRef ref, uint32_t extent);
// The same, but a reference that does not resolve gives a harmless stand-in
// block instead of nullptr (what the pointer cache holds).
uint8_t* resolve_window(Console& c, WindowRef ref, uint32_t extent);
