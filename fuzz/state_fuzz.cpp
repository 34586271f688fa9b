// Fuzz target for save-state loading: every input is turned into patches of
// a real machine record (so the mutations reach the record check, not only
// the header), loaded, and when accepted the machine runs two frames. Under
// AddressSanitizer and UndefinedBehaviorSanitizer any field that can steer
// a read or write out of bounds, or an undefined shift or conversion, shows
// up here.
//
// Two states are patched: one of the demo (NROM, a tune on the pulse and
// triangle channels) and one of an MMC3 game with music from the public test
// programs (banked windows, the IRQ counter and every sound channel busy).
// The first input byte picks which.
#include <cstddef>
#include <cstdlib>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "core/emu_thread.h"
#include "core/machine.h"
#include "frontend/log.h"
#include "services/save_state.h"

namespace {

struct Fixture {
    std::unique_ptr<Emulator> e = make_emulator();
    std::string good;
    bool ready = false;
    Fixture(const std::string& path, int frames) {
        if (!emu_load_game(*e, path.c_str())) return;
        for (int i = 0; i < frames; i++) run_frame(e->console);
        good = state_bytes(e->console, *e->game);
        ready = true;
    }
};

void patch_and_run(Fixture& f, const uint8_t* data, size_t size) {
    // The raw input as a whole state file: header parsing.
    load_state_bytes(f.e->console, *f.e->game, data, size);
    // The input as patches of the good state: 1 byte choosing the part of
    // the record, 3 bytes of offset in it, 1 of value. The parts: the sound
    // unit, the picture unit, the cartridge windows and flags, the start of
    // the board registers, and the whole record.
    struct Part {
        size_t offset, size;
    };
    static const Part kParts[5] = {
        {offsetof(Machine, apu), sizeof(ApuState)},
        {offsetof(Machine, ppu), sizeof(PpuState)},
        {offsetof(Machine, cart) + offsetof(CartState, prg_slots), offsetof(CartState, prg_ram)},
        {offsetof(Machine, cart) + offsetof(CartState, board_area), 256},
        {0, sizeof(Machine)},
    };
    std::string s = f.good;
    for (size_t i = 0; i + 5 <= size; i += 5) {
        const Part& part = kParts[data[i] % 5];
        uint32_t offset = static_cast<uint32_t>(data[i + 1]) | (static_cast<uint32_t>(data[i + 2]) << 8) |
                          (static_cast<uint32_t>(data[i + 3]) << 16);
        size_t at = kStateHeaderSize + part.offset + offset % part.size;
        if (at < s.size()) s[at] = static_cast<char>(data[i + 4]);
    }
    if (load_state_bytes(f.e->console, *f.e->game, reinterpret_cast<const uint8_t*>(s.data()), s.size())) {
        run_frame(f.e->console);
        run_frame(f.e->console);
    }
    // Back to the good state for the next input.
    load_state_bytes(f.e->console, *f.e->game, reinterpret_cast<const uint8_t*>(f.good.data()), f.good.size());
}

}  // namespace

Fixture* g_demo = nullptr;
Fixture* g_mmc3 = nullptr;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    if (!std::freopen("/dev/null", "w", stdout)) return 0;
    log_set_path("/dev/null");
    // Made here, outside the per-input time limit: the MMC3 game runs 200
    // frames first (its music then runs on all channels and the DMC).
    g_demo = new Fixture(std::string(VELTO_SOURCE_DIR) + "/demo/demo.nes", 30);
    g_mmc3 = new Fixture(std::string(VELTO_SOURCE_DIR) + "/../shared/testroms/stomper/smwstomp.nes", 200);
    if (!g_demo->ready) std::abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    Fixture& f = (data[0] & 1) && g_mmc3->ready ? *g_mmc3 : *g_demo;
    patch_and_run(f, data + 1, size - 1);
    return 0;
}
