/*
 * Keeps the game's disk writes in the disk buffer and in the disk-changes file. Loading sets up
 * the DiskSet inside the cartridge, inserts the starting side and copies in a disk-changes file of
 * the exact size; saving writes the whole buffer back only when the game changed it. For save
 * states, rewind and run-ahead, take_disk_snapshot copies all sides into one of eight ring slots
 * at each write phase, tagged with the drive's write_generation. sync_disk_to_state puts back the
 * slot whose tag equals the restored generation, and disk_state_loaded empties the ring, because a
 * loaded state brings its own disk block.
 */
#include "fds/disk_saves.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "cart/cartridge.h"
#include "cart/save_file.h"
#include "core/console.h"
#include "core/log_entries.h"
#include "fds/bios.h"
#include "fds/disk_drive.h"
#include "fds/disk_image.h"

namespace {

void empty_ring(DiskSet& d) {
    // -1 marks a slot as empty; generations count up from 0, so a slot only matches once
    // take_disk_snapshot has tagged it.
    for (int32_t& g : d.snapshot_generation) g = -1;
}

}  // namespace

void load_disk_changes(Console& c, Cartridge& game, const DiskImage& image) {
    DiskSet& d = game.disk;
    // The sides sit in the game image right after the BIOS, so a changes file copied in here
    // overrides the image for this session.
    d.sides = game.image.data() + kBiosSize;
    d.side_count = image.side_count;
    std::memcpy(d.side_length, image.side_length, sizeof d.side_length);
    std::memcpy(d.side_identity, image.side_identity, sizeof d.side_identity);
    d.disk_modified = false;
    d.writing_started = false;
    // The buffer and the drive both start at generation 0, so sync_disk_to_state does nothing
    // until a write phase begins.
    d.synced_generation = 0;
    empty_ring(d);
    // Eight slots, each holding every side in drive layout: with 2 sides that is 8 × 2 × 81920 =
    // 1,310,720 bytes, zeroed.
    d.snapshot_ring.assign(static_cast<size_t>(kDiskSnapshotSlots) * d.data_size(), 0);
    c.disk = &d;
    c.m.fds.drive.write_generation = 0;

    int side = disk_options().start_side;
    // A start side that is negative or past the last side falls back to side 0.
    fds_insert_side(c, side >= 0 && side < d.side_count ? side : 0);

    std::vector<uint8_t> bytes;
    std::string why;
    // The read allows one byte past the expected size, so a file of any other length is reported
    // below instead of being accepted; only an exact size match replaces the disk contents.
    switch (read_regular_file(game.save_path, bytes, static_cast<int64_t>(d.data_size()) + 1, &why)) {
        case FileRead::ok:
            if (bytes.size() == d.data_size()) {
                std::memcpy(d.sides, bytes.data(), bytes.size());
                std::printf("VeltoNES: loaded disk changes %s\n", game.save_path.c_str());
            } else if (!bytes.empty()) {
                std::printf("VeltoNES: %s is not this game's disk changes (%zu bytes): the disks start as in the "
                            "image and that file is left alone\n",
                            game.save_path.c_str(), bytes.size());
            }
            break;
        case FileRead::too_large:
            std::printf("VeltoNES: %s is not this game's disk changes (too large): the disks start as in the "
                        "image and that file is left alone\n",
                        game.save_path.c_str());
            break;
        case FileRead::unreadable:
            // It may hold the player's progress: never written over this session.
            game.save_blocked = SaveBlock::unreadable;
            std::printf("VeltoNES: cannot read the disk changes %s (%s); the disks start as in the image and "
                        "nothing is saved over that file this session\n",
                        game.save_path.c_str(), why.c_str());
            log_error("save", "disk changes unreadable: kept, and not saved this session",
                      (game.save_path + ": " + why).c_str());
            break;
        // No file yet: the disks start as in the image, and nothing is printed.
        case FileRead::missing: break;
    }
    std::printf("VeltoNES: loaded %s\n          Famicom Disk System | %d disk side(s)\n", game.game_path.c_str(),
                d.side_count);
}

bool save_disk_changes(Console& c, Cartridge& game) {
    (void)c;
    DiskSet& d = game.disk;
    // Nothing to write counts as success: a cartridge game, an unchanged disk or a set with no
    // sides.
    if (!game.is_disk || !d.disk_modified || d.side_count == 0) return true;
    const char* path = game.save_path.c_str();
    if (game.save_blocked == SaveBlock::unreadable) {
        std::printf("VeltoNES: disk changes not saved: %s could not be read at the start, so it is kept as it was\n",
                    path);
        log_error("save", "disk changes not saved: the file there could not be read at the start", path);
        return false;
    }
    // A zero or negative size lets the write go ahead; only a non-empty file of another length
    // blocks it.
    int64_t existing = file_size_of(game.save_path);
    if (existing > 0 && static_cast<uint64_t>(existing) != d.data_size()) {
        // Most likely the battery save of the cartridge version of this game.
        std::printf("VeltoNES: disk changes not saved: %s holds something else (%lld bytes), which is kept\n", path,
                    static_cast<long long>(existing));
        log_error("save", "disk changes not saved: another file of that name is kept", path);
        return false;
    }
    std::string why;
    if (!write_file_replacing(game.save_path, d.sides, d.data_size(), &why)) {
        std::printf("VeltoNES: could not save disk changes %s (%s); the previous file is kept\n", path, why.c_str());
        log_error("save", "could not write the disk changes; the previous file is kept",
                  (game.save_path + ": " + why).c_str());
        return false;
    }
    // Cleared only after a successful write, so a failed save is attempted again at the next call.
    d.disk_modified = false;
    std::printf("VeltoNES: saved disk changes %s\n", path);
    return true;
}

uint8_t* disk_data(Console& c, size_t& size) {
    // Null and size 0 when no disk is set up, so callers can skip the block for cartridge games.
    if (!c.disk || !c.disk->sides) {
        size = 0;
        return nullptr;
    }
    size = c.disk->data_size();
    return c.disk->sides;
}

void take_disk_snapshot(Console& c) {
    DiskSet& d = *c.disk;
    FdsDrive& drive = c.m.fds.drive;
    d.writing_started = true;
    if (!d.snapshot_ring.empty()) {
        // The low three bits pick the slot, so generation 9 overwrites slot 1, which held
        // generation 1; only the last eight write phases can be restored.
        int slot = static_cast<int>(drive.write_generation & 7);
        // The copy holds the sides as they were before this write phase changes them.
        std::memcpy(d.snapshot_ring.data() + static_cast<size_t>(slot) * d.data_size(), d.sides, d.data_size());
        d.snapshot_generation[slot] = static_cast<int32_t>(drive.write_generation);
    }
    drive.write_generation++;
    // The buffer now matches the new generation, so a sync that finds this generation leaves it
    // alone.
    d.synced_generation = static_cast<int32_t>(drive.write_generation);
}

void sync_disk_to_state(Console& c) {
    if (!c.disk || c.disk->side_count == 0) return;
    DiskSet& d = *c.disk;
    auto generation = static_cast<int32_t>(c.m.fds.drive.write_generation);
    // Same generation: the restored machine is in the write phase that the buffer already
    // reflects.
    if (generation == d.synced_generation) return;
    d.writing_started = false;
    d.synced_generation = generation;
    int slot = generation & 7;
    // The slot is restored only while it still carries this generation. For example, going back
    // from generation 12 to 3 finds slot 3 holding 11, so the disk is left as it is.
    if (!d.snapshot_ring.empty() && d.snapshot_generation[slot] == generation) {
        std::memcpy(d.sides, d.snapshot_ring.data() + static_cast<size_t>(slot) * d.data_size(), d.data_size());
        // Marked as modified so the restored contents are written at the next save.
        d.disk_modified = true;
    }
}

void disk_state_loaded(Console& c) {
    if (!c.disk || c.disk->side_count == 0) return;
    DiskSet& d = *c.disk;
    // The ring's copies belong to the timeline before the load; keeping them could put stale sides
    // back on a later rewind across the same generations.
    empty_ring(d);
    d.synced_generation = static_cast<int32_t>(c.m.fds.drive.write_generation);
    d.writing_started = false;
    // The loaded disk block may differ from the file, so it is marked for saving.
    d.disk_modified = true;
}
