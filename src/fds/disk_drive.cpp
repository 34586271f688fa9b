/*
 * Emulates the Disk System drive one CPU cycle at a time. fds_drive_cycle runs the timer,
 * completes pending side changes and menu requests, and moves the head one byte per kByteCycles
 * while the motor runs, passing each byte to byte_passes to read or write. A change ejects first
 * and inserts after a jittered delay. fds_drive_status, the $4032 read, counts polls per frame and
 * starts automatic changes. fds_bios_watch inserts at once when exactly one side matches.
 */
#include "fds/disk_drive.h"

#include "cart/board.h"
#include "core/console.h"
#include "fds/disk_saves.h"
#include "fds/fds_sound.h"

namespace {

// The cartridge IRQ line stays raised while either the timer flag or the disk flag is set.
void update_irq(Console& c) {
    const FdsDrive& d = c.m.fds.drive;
    cart_irq(c, d.timer_irq || d.disk_irq);
}

int side_count(const Console& c) { return c.disk ? c.disk->side_count : 0; }

// Adds 0 to 127 cycles computed only from the cycle count, so replaying the same cycles gives the
// same delay.
uint64_t jitter(uint64_t t) { return ((t * 0x61C88647ull) >> 25) & 0x7F; }

void eject_for_change(FdsDrive& d, uint8_t next, uint64_t until) {
    d.disk_inserted = 0;
    d.polled_since_eject = 0;
    d.changing = 1;
    d.end_passes = 0;
    d.idle_frames_left = -1;
    d.next_side = next;
    d.insert_at = until;
}

void insert_next(FdsDrive& d) {
    d.changing = 0;
    d.polled_since_eject = 0;
    d.side_in_drive = d.next_side;
    d.disk_inserted = 1;
    d.side_was_read = 0;
    d.busy_poll_frames = 0;
    d.auto_inserted = d.auto_pending;
    d.auto_pending = 0;
    if (d.auto_inserted && !d.auto_retry_armed) {
        // A side that is not read within 60 polled frames is changed again.
        d.auto_retry_armed = 1;
        d.idle_frames_left = 60;
    }
}

void start_auto_change(Console& c) {
    FdsDrive& d = c.m.fds.drive;
    int count = side_count(c);
    if (count <= 0) return;
    // An automatically inserted side that was never read goes back in; otherwise the next side in
    // turn, so side 3 of 4 wraps to 0.
    uint8_t next = d.auto_inserted && !d.side_was_read ? d.side_in_drive
                                                       : static_cast<uint8_t>((d.side_in_drive + 1) % count);
    d.auto_pending = 1;
    eject_for_change(d, next, c.m.cycle_count + jitter(c.m.cycle_count) + kAutoEjectCycles);
}

void take_side_request(Console& c, uint8_t request) {
    FdsDrive& d = c.m.fds.drive;
    int count = side_count(c);
    if (count <= 0) return;
    int wanted = request & 0x7F;
    // Bit 7 with a valid side picks that side; anything else, such as 0x85 on a 4-side disk, takes
    // the next side.
    uint8_t next = (request & 0x80) && wanted < count ? static_cast<uint8_t>(wanted)
                                                      : static_cast<uint8_t>((d.side_in_drive + 1) % count);
    eject_for_change(d, next, c.m.cycle_count + jitter(c.m.cycle_count) + kRequestedEjectCycles);
    d.auto_pending = d.auto_inserted = d.auto_retry_armed = 0;
}

void byte_passes(Console& c, FdsDrive& d) {
    DiskSet& disk = *c.disk;
    d.drive_ready = 1;
    d.disk_activity = 1;
    disk_light_pulse().store(true, std::memory_order_relaxed);
    d.side_was_read = 1;
    d.auto_retry_armed = 0;
    d.busy_poll_frames = 0;
    // After each byte, the status poll waits 34 polled frames without disk traffic before changing
    // sides on a multi-side disk.
    d.idle_frames_left = 34;
    uint8_t* byte = disk.sides + static_cast<size_t>(d.side_in_drive) * kDiskSlotSize + d.head_pos;
    if (d.read_mode) {
        disk.writing_started = false;
        uint8_t b = *byte;
        bool raise = true;
        // Without data_start the gap flag is cleared. With it, zero bytes are skipped until the
        // first non-zero mark, and the byte after that mark is the first one delivered.
        if (!d.data_start) {
            d.gap_ended = 0;
        } else if (b != 0 && !d.gap_ended) {
            // The mark that ends the gap: the data starts with the next byte.
            d.gap_ended = 1;
            raise = false;
        }
        if (d.gap_ended && raise) {
            d.byte_ready = 1;
            d.read_byte = b;
            if (d.disk_irq_on) d.disk_irq = 1;
        }
    } else {
        if (!disk.writing_started) take_disk_snapshot(c);
        uint8_t v = 0;
        // With crc_control set, no byte is handed over, no IRQ is raised and zero is written.
        if (!d.crc_control) {
            d.byte_ready = 1;
            v = d.write_byte;
            if (d.disk_irq_on) d.disk_irq = 1;
        }
        if (!d.data_start) v = 0;
        *byte = v;
        disk.disk_modified = true;
        d.gap_ended = 0;
    }
    update_irq(c);
}

}  // namespace

// At namespace scope: read on every drive cycle, so no guarded local static.
namespace {
std::atomic<uint8_t> g_side_request{0};
std::atomic<bool> g_light_pulse{false};
}  // namespace

std::atomic<uint8_t>& disk_side_request() { return g_side_request; }

std::atomic<bool>& disk_light_pulse() { return g_light_pulse; }

bool fds_drive_busy(const Console& c) {
    if (!c.disk || c.disk->side_count == 0) return false;
    const FdsDrive& d = c.m.fds.drive;
    return d.changing || (d.disk_inserted && d.motor_on) || disk_side_request().load(std::memory_order_relaxed);
}

void fds_drive_reset(Console& c) {
    FdsDrive& d = c.m.fds.drive;
    // Only the side, the inserted flag and write_generation survive; every other drive field
    // returns to its default.
    FdsDrive kept = d;
    d = FdsDrive{};
    d.side_in_drive = kept.side_in_drive;
    d.disk_inserted = kept.disk_inserted;
    d.write_generation = kept.write_generation;
    // A change under way at the reset ends with the side it was bringing.
    if (kept.changing) {
        d.side_in_drive = kept.next_side;
        d.disk_inserted = 1;
    }
    d.next_side = d.side_in_drive;
    d.transfer_reset = 1;
    d.read_mode = 1;
    d.at_start = 1;
    d.idle_frames_left = -1;
    fds_sound_reset(c.m.fds.sound);
    cart_irq(c, false);
}

void fds_insert_side(Console& c, int side) {
    FdsDrive& d = c.m.fds.drive;
    d.side_in_drive = static_cast<uint8_t>(side);
    d.next_side = d.side_in_drive;
    d.disk_inserted = 1;
    d.changing = 0;
    d.end_passes = 0;
}

void fds_drive_cycle(Console& c) {
    FdsDrive& d = c.m.fds.drive;
    // The timer decrements once per cycle. At zero it sets its IRQ and reloads, and it stops
    // unless repeat is set, so a reload of N fires every N+1 cycles.
    if (d.timer_enabled) {
        if (d.timer_counter != 0) {
            d.timer_counter--;
        } else {
            d.timer_irq = 1;
            d.timer_counter = d.timer_reload;
            if (!d.timer_repeat) d.timer_enabled = 0;
            update_irq(c);
        }
    }
    if (!c.disk || c.disk->side_count == 0) return;
    const uint64_t now = c.m.cycle_count;
    // A change completes at insert_at unless the game has already polled the empty drive. In that
    // case it waits another kRequestedEjectCycles, or until fds_drive_status sees a poll from a
    // different instruction.
    if (d.changing && now >= d.insert_at && (!d.polled_since_eject || now >= d.insert_at + kRequestedEjectCycles))
        insert_next(d);
    if (uint8_t request = disk_side_request().load(std::memory_order_relaxed)) {
        disk_side_request().store(0, std::memory_order_relaxed);
        take_side_request(c, request);
    }
    if (!d.disk_inserted || !d.motor_on) {
        c.disk->writing_started = false;
        d.at_start = 1;
        d.drive_ready = 0;
        return;
    }
    if (d.transfer_reset && !d.drive_ready) return;
    if (d.at_start) {
        d.byte_delay = kHeadReturnCycles;
        d.head_pos = 0;
        d.gap_ended = 0;
        d.at_start = 0;
        return;
    }
    if (d.byte_delay != 0) {
        d.byte_delay--;
        return;
    }
    byte_passes(c, d);
    d.head_pos++;
    // At the end of a side the motor stops; on the third end, a disk with several sides starts an
    // automatic change.
    if (d.head_pos >= c.disk->side_length[d.side_in_drive]) {
        d.motor_on = 0;
        if (++d.end_passes >= 3) {
            d.end_passes = 0;
            if (c.disk->side_count > 1 && !d.changing) start_auto_change(c);
        }
    } else {
        // kByteCycles - 1 waiting cycles plus the cycle that handles the byte make one byte every
        // kByteCycles.
        d.byte_delay = kByteCycles - 1;
    }
}

uint8_t fds_drive_status(Console& c, uint16_t pc) {
    FdsDrive& d = c.m.fds.drive;
    const uint64_t now = c.m.cycle_count;
    if (!d.auto_off) {
        d.poll_reads_this_frame++;
        uint64_t frame = now / kPollFrameCycles;
        if (frame != d.frame_number) {
            // A frame with at least 100 polls while a disk is inserted counts as busy; 60 busy
            // frames in a row start an automatic change.
            d.busy_poll_frames = d.disk_inserted && d.poll_reads_this_frame >= 100 ? d.busy_poll_frames + 1 : 0;
            d.poll_reads_this_frame = 0;
            if (d.idle_frames_left > 0) d.idle_frames_left--;
            d.frame_number = frame;
        }
        if (d.disk_inserted && !d.changing &&
            (d.busy_poll_frames >= 60 || (side_count(c) > 1 && d.idle_frames_left == 0))) {
            d.busy_poll_frames = 0;
            start_auto_change(c);
        }
    }
    if (!d.disk_inserted) {
        if (!d.polled_since_eject) {
            d.polled_since_eject = 1;
            d.first_poll_pc = pc;
            return 0x47;
        }
        // Once the change is due, a poll from a different instruction inserts the side at once;
        // the instruction that first saw the empty drive keeps seeing it empty.
        if (!d.changing || now < d.insert_at || pc == d.first_poll_pc) return 0x47;
        insert_next(d);
    }
    return static_cast<uint8_t>(0x40 | (d.drive_ready ? 0 : 2));
}

void fds_bios_watch(Console& c) {
    FdsDrive& d = c.m.fds.drive;
    if (d.auto_off || !c.disk) return;
    const DiskSet& disk = *c.disk;
    // RAM bytes 0 and 1 hold the little-endian address of the ten bytes that are compared.
    uint16_t at = static_cast<uint16_t>(c.m.ram[0] | (c.m.ram[1] << 8));
    uint8_t wanted[10];
    for (int i = 0; i < 10; i++) {
        uint16_t a = static_cast<uint16_t>(at + i);
        // Each byte is fetched from RAM, PRG RAM or the last PRG bank by its address; any other
        // address gives 0xFF, which matches every side.
        if (a < 0x2000)
            wanted[i] = c.m.ram[a & 0x7FF];
        else if (a >= 0x6000 && a < 0xE000)
            wanted[i] = c.m.cart.prg_ram[a - 0x6000];
        else if (a >= 0xE000)
            wanted[i] = c.links.prg[3][a & 0x1FFF];
        else
            wanted[i] = 0xFF;
    }
    int matches = 0, match = -1;
    for (int s = 0; s < disk.side_count; s++) {
        bool same = true;
        for (int i = 0; i < 10 && same; i++) {
            uint8_t id = disk.side_identity[s][i];
            same = wanted[i] == 0xFF || id == 0xFF || wanted[i] == id;
        }
        if (same) {
            matches++;
            match = s;
        }
    }
    // No match, or several matches, leaves the drive as it is.
    if (matches != 1) return;
    if (match != d.side_in_drive) d.end_passes = 0;
    d.side_in_drive = static_cast<uint8_t>(match);
    d.next_side = d.side_in_drive;
    d.disk_inserted = 1;
    d.changing = 0;
    d.auto_inserted = 0;
}
