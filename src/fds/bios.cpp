/*
 * Fills the caller's 8,192-byte buffer with the Disk System BIOS. find_bios tries the --bios path
 * first, then disksys.rom in the program folder, bios/ and bios/FDS/, then any BIOS-sized file
 * there whose CRC matches, and last a disksys.rom whose CRC differs. A file with another CRC is
 * still used, with a warning logged through check_bios. Finding nothing prints and logs an error.
 */
#include "fds/bios.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "cart/loader.h"
#include "cart/save_file.h"
#include "core/folders.h"
#include "core/log_entries.h"
#include "fds/disk_set.h"

namespace {

constexpr int64_t kLargestBiosFile = 16 * 1024 * 1024;

// The last 8,192 bytes of a file.
bool read_bios_file(const std::string& path, uint8_t* out) {
    std::vector<uint8_t> bytes;
    // Only the tail is kept, so an 8,208-byte file with 16 bytes in front gives the same 8,192
    // bytes; anything shorter fails.
    if (read_regular_file(path, bytes, kLargestBiosFile) != FileRead::ok || bytes.size() < kBiosSize) return false;
    std::memcpy(out, bytes.data() + bytes.size() - kBiosSize, kBiosSize);
    return true;
}

void check_bios(const uint8_t* bios, const std::string& path) {
    uint32_t crc = crc32(bios, kBiosSize);
    // A matching CRC logs nothing; any other CRC is only warned about, and the data stays in use.
    if (crc == kBiosCrc) return;
    char message[160];
    std::snprintf(message, sizeof message,
                  "Disk System BIOS has CRC32 %08X, not 5E607DCF (Nintendo RP2C33): Disk System games may not start",
                  crc);
    log_warn("bios", message, path.c_str());
}

// The first file of the folder (in name order) of 8,192 or 8,208 bytes
// whose last 8,192 bytes have the BIOS's CRC.
bool search_folder(const std::string& folder, uint8_t* out) {
    DIR* dir = opendir(folder.c_str());
    if (!dir) return false;
    std::vector<std::string> names;
    while (dirent* entry = readdir(dir))
        if (entry->d_name[0] != '.') names.emplace_back(entry->d_name);
    closedir(dir);
    // Sorting makes the result independent of directory order: the first matching name wins.
    std::sort(names.begin(), names.end());
    uint8_t candidate[kBiosSize];
    for (const std::string& name : names) {
        std::string path = folder + name;
        struct stat st;
        if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
        // Only the two BIOS sizes are read, so other files never reach the CRC check.
        if (st.st_size != kBiosSize && st.st_size != kBiosSize + 16) continue;
        if (!read_bios_file(path, candidate) || crc32(candidate, kBiosSize) != kBiosCrc) continue;
        std::memcpy(out, candidate, kBiosSize);
        return true;
    }
    return false;
}

}  // namespace

DiskOptions& disk_options() {
    static DiskOptions options;
    return options;
}

bool find_bios(uint8_t* out) {
    const std::string& named = disk_options().bios_path;
    if (!named.empty()) {
        // A readable --bios file is used even when its CRC differs; check_bios only warns.
        if (read_bios_file(named, out)) {
            check_bios(out, named);
            return true;
        }
        std::printf("VeltoNES: cannot read the Disk System BIOS %s (it must be at least 8 KB); looking for "
                    "disksys.rom instead\n",
                    named.c_str());
    }
    const std::string& dir = program_dir();
    const std::string folders[3] = {dir, dir + "bios/", dir + "bios/FDS/"};
    bool found_named = false;
    std::string named_path;
    for (const std::string& folder : folders) {
        if (read_bios_file(folder + "disksys.rom", out)) {
            found_named = true;
            named_path = folder + "disksys.rom";
            break;
        }
    }
    // A disksys.rom with another CRC is held back until every folder has been searched for an
    // exact CRC match.
    if (found_named && crc32(out, kBiosSize) == kBiosCrc) return true;
    for (const std::string& folder : folders)
        if (search_folder(folder, out)) return true;
    if (found_named) {
        // The folder search found nothing better: the named file is used.
        read_bios_file(named_path, out);
        check_bios(out, named_path);
        return true;
    }
    std::printf("VeltoNES: the Disk System BIOS is missing - an 8 KB file with CRC32 5E607DCF (Nintendo's "
                "disksys.rom, any file name) next to the program or in bios/\n");
    log_error("bios",
              "Disk System BIOS missing: an 8 KB file with CRC32 5E607DCF (Nintendo RP2C33, SHA-1 "
              "57fe1bdee955bb48d357e463ccbf129496930b62) next to the program or in bios/ - Disk System games "
              "cannot run without it",
              "-");
    return false;
}
