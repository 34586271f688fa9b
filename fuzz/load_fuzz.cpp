// Fuzz target for the whole load path: the input is written to a file and
// loaded as the program loads a game (read or unpack, header, size repair,
// ROM fixes, board table, board reset, battery save, power-on), and a game
// that is accepted runs three frames. Board set-up routines and the banking
// they do at reset and in the first frames meet hostile headers here.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "core/emu_thread.h"
#include "frontend/log.h"
#include "frontend/paths.h"

namespace {

int g_file = -1;
std::string g_path;
Emulator* g_emulator = nullptr;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    if (!std::freopen("/dev/null", "w", stdout)) return 0;
    log_set_path("/dev/null");
    // Battery saves of the inputs go to a scratch folder (none is ever
    // written: no previous game counts as loaded).
    char folder[] = "/tmp/velto-load-fuzz-XXXXXX";
    if (!mkdtemp(folder) || !set_save_dir(folder)) std::abort();
    g_file = memfd_create("game.nes", 0);
    if (g_file < 0) std::abort();
    g_path = "/proc/self/fd/" + std::to_string(g_file);
    g_emulator = make_emulator().release();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (ftruncate(g_file, 0) != 0 || pwrite(g_file, data, size, 0) != static_cast<ssize_t>(size)) return 0;
    Emulator& e = *g_emulator;
    // The previous input's game counts as never loaded, so nothing of it is
    // stored before the next one is adopted.
    if (e.game) e.game->loaded = false;
    if (!emu_load_game(e, g_path.c_str())) return 0;
    for (int i = 0; i < 3; i++) run_frame(e.console);
    return 0;
}
