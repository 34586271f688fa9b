#include "services/run_ahead.h"

#include <cstring>
#include <memory>
#include <new>

#include "core/emu_thread.h"
#include "fds/disk_drive.h"
#include "fds/disk_saves.h"
#include "input/accessories.h"

namespace {
// Allocated at the first use and kept.
std::unique_ptr<Machine> g_scratch;
}  // namespace

void run_frame_with_run_ahead(Emulator& e) {
    Console& c = e.console;
    int n = e.run_ahead;
    // Not while the tape runs (its clock would see time go back after the
    // hidden frames) nor with the Turbo File, whose memory is outside the
    // record and would keep what the hidden frames wrote; nor while the disk
    // drive is busy.
    bool tape_running = e.tape.mode.load(std::memory_order_relaxed) != TAPE_STOPPED;
    bool turbo_file = e.input.acc.plugged.load(std::memory_order_relaxed) == ACC_TURBO_FILE;
    if (n <= 0 || n > 3 || e.ring.warping.load(std::memory_order_relaxed) || tape_running || turbo_file ||
        fds_drive_busy(c)) {
        run_frame(c);
        return;
    }
    e.handoff.publish_off = true;
    run_frame(c);  // the real frame, with its sound
    if (!g_scratch) g_scratch.reset(new (std::nothrow) Machine);
    e.handoff.publish_off = false;
    if (!g_scratch) {
        c.current_frame = publish_frame(e.handoff);
        return;
    }
    std::memcpy(g_scratch.get(), &c.m, sizeof(Machine));
    e.ring.mute_push.store(true, std::memory_order_relaxed);
    for (int i = 1; i <= n; i++) {
        e.handoff.publish_off = i != n;
        run_frame(c);
    }
    e.handoff.publish_off = false;
    e.ring.mute_push.store(false, std::memory_order_relaxed);
    std::memcpy(&c.m, g_scratch.get(), sizeof(Machine));
    relink(c);
    sync_disk_to_state(c);
}
