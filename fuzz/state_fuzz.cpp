// Fuzz target for save-state loading: every input is turned into patches of
// a real machine record (so the mutations reach the record check, not only
// the header), loaded, and when accepted the machine runs two frames. Under
// AddressSanitizer any field that can steer a read or write out of bounds
// shows up here.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "core/emu_thread.h"
#include "services/save_state.h"

namespace {

struct Fixture {
    std::unique_ptr<Emulator> e = make_emulator();
    std::string good;
    Fixture() {
        std::string demo = std::string(VELTO_SOURCE_DIR) + "/demo/demo.nes";
        if (!emu_load_game(*e, demo.c_str())) std::abort();
        for (int i = 0; i < 30; i++) run_frame(e->console);
        good = state_bytes(e->console, *e->game);
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Fixture* f = new Fixture;
    // The raw input as a whole state file: header parsing.
    load_state_bytes(f->e->console, *f->e->game, data, size);
    // The input as patches of the good state: 4 bytes of offset, 1 of value.
    std::string s = f->good;
    for (size_t i = 0; i + 5 <= size; i += 5) {
        uint32_t offset = static_cast<uint32_t>(data[i]) | (static_cast<uint32_t>(data[i + 1]) << 8) |
                          (static_cast<uint32_t>(data[i + 2]) << 16) | (static_cast<uint32_t>(data[i + 3]) << 24);
        offset = kStateHeaderSize + offset % (s.size() - kStateHeaderSize);
        s[offset] = static_cast<char>(data[i + 4]);
    }
    if (load_state_bytes(f->e->console, *f->e->game, reinterpret_cast<const uint8_t*>(s.data()), s.size())) {
        run_frame(f->e->console);
        run_frame(f->e->console);
    }
    // Back to the good state for the next input.
    load_state_bytes(f->e->console, *f->e->game, reinterpret_cast<const uint8_t*>(f->good.data()), f->good.size());
    return 0;
}
