// The cheat list of the loaded game, its file, the master switch and the
// two places the cheats act: RAM holds before each frame, ROM patches on reads.
#include "services/cheats.h"

#include <sys/stat.h>

#include <cctype>
#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstring>

#include "cart/cartridge.h"
#include "cart/save_file.h"
#include "core/console.h"
#include "core/folders.h"
#include "services/cheat_deep_search.h"
#include "services/cheat_search.h"

namespace {

// snprintf truncates to size-1 characters and always terminates the text; a null text becomes
// empty.
void copy_text(char* dest, size_t size, const char* text) {
    std::snprintf(dest, size, "%s", text ? text : "");
}

// Rebuilds the emulation thread's copy when the list or switch changed.
void take_newest_list(CheatEngine& e, Console& c) {
    {
        // The generation check keeps this cheap each frame: the list is copied only after another
        // thread has bumped generation, and the emulation thread then reads `active` without the
        // lock.
        std::lock_guard<std::mutex> guard(e.lock);
        if (e.active_generation == e.generation) return;
        e.active = e.list;
        e.active_on = e.cheats_on;
        e.active_deep = e.deep_running;
        e.active_generation = e.generation;
    }
    // One bit for each 4 KB page of CPU address space that holds an enabled ROM patch; a patch at
    // $8123 sets bit 8. With the master switch off no bit is set.
    uint16_t pages = 0;
    if (e.active_on) {
        for (int i = 0; i < e.active.count; i++) {
            const Cheat& ch = e.active.items[i];
            if (ch.enabled && (ch.kind == CHEAT_ROM || ch.kind == CHEAT_ROM_BANK))
                pages = static_cast<uint16_t>(pages | (1u << ((ch.address >> 12) & 15)));
        }
    }
    e.rom_patch_pages = pages;
    // Reads of cartridge ROM pay for the patch lookup only while a patch is on.
    if (pages)
        set_rom_patch(c, [](Console& con, uint16_t address, uint8_t value) {
            return patch_rom_read(cheat_engine(), con, address, value);
        });
    else
        set_rom_patch(c, nullptr);
}

// Every change to the list or the switches must call this under e.lock, or take_newest_list never
// sees it.
void bump(CheatEngine& e) { e.generation++; }

// The 8 KB PRG bank shown at `address`, or -1 when the slot shows no PRG ROM.
int visible_prg_bank(const Console& c, uint16_t address) {
    // Bits 13–14 of the address pick the 8 KB slot: $8000 is slot 0, $C123 slot 2, $E000 slot 3.
    WindowRef ref = c.m.cart.prg_slots[(address >> 13) & 3];
    if (ref & kRefInRecord) return -1;
    const Cartridge& game = *c.cart;
    if (ref < game.prg_offset || ref - game.prg_offset >= game.prg_size) return -1;
    // A slot at prg_offset+0x6000 shows bank 3.
    return static_cast<int>((ref - game.prg_offset) / 8192);
}

// The $6000 window as an offset into cartridge RAM, or -1 when it shows
// anything else (the game image, board memory).
long prg_ram_window_offset(const Console& c) {
    // A flagged reference is a byte offset into Machine; it counts only when the whole 8 KB window
    // lies inside prg_ram, and the result is relative to prg_ram's start.
    WindowRef ref = c.m.cart.prg_ram_window;
    if (!(ref & kRefInRecord)) return -1;
    size_t offset = ref & ~kRefInRecord;
    size_t base = offsetof(Machine, cart) + offsetof(CartState, prg_ram);
    if (offset < base || offset + 0x2000 > base + kPrgRamSize) return -1;
    return static_cast<long>(offset - base);
}

// Cart-RAM cheats write a bank of cartridge RAM directly, whatever is mapped, and are dropped past
// kPrgRamSize. Addresses below $2000 fold into the 2 KB of console RAM. Disk games map $6000–$DFFF
// straight onto prg_ram. Other games write through the RAM the $6000 window shows now, and write
// nothing when it shows none.
void hold_byte(Console& c, const Cheat& ch, uint32_t address, uint8_t value, bool disk_game) {
    Machine& m = c.m;
    if (ch.kind == CHEAT_CART_RAM) {
        uint32_t offset = ch.bank * 0x2000u + (address & 0x1FFF);
        if (offset < kPrgRamSize) m.cart.prg_ram[offset] = value;
        return;
    }
    if (address < 0x2000) {
        m.ram[address & 0x7FF] = value;
    } else if (disk_game && address >= 0x6000 && address <= 0xDFFF) {
        m.cart.prg_ram[address - 0x6000] = value;
    } else if (!disk_game && address >= 0x6000 && address <= 0x7FFF) {
        long base = prg_ram_window_offset(c);
        if (base >= 0) m.cart.prg_ram[static_cast<size_t>(base) + (address & 0x1FFF)] = value;
    }
}

// Reads the cheat-file lines of `path` and hands each valid one to `take`.
// False when the file exists but could not be read.
template <typename Take>
bool read_cheat_lines(const std::string& path, bool disk_game, Take take) {
    std::FILE* f = std::fopen(path.c_str(), "r");
    // A missing file counts as success with no cheats; any other open failure means the file could
    // not be read.
    if (!f) return errno == ENOENT;
    char line[512];
    bool ok = true;
    while (std::fgets(line, sizeof line, f)) {
        size_t n = std::strlen(line);
        bool whole = n > 0 && line[n - 1] == '\n';
        // A line without its newline that is not at the end of the file was cut by the buffer; the
        // rest is skipped, so its tail is not read as a line of its own.
        if (!whole && !std::feof(f)) {
            // An over-long line: skip the rest of it.
            int ch;
            while ((ch = std::fgetc(f)) != EOF && ch != '\n') {
            }
        }
        // Trailing blanks and CRLF endings are trimmed, so a name never keeps a '\r'.
        while (n > 0 && (line[n - 1] == '\n' || line[n - 1] == '\r' || line[n - 1] == ' ' || line[n - 1] == '\t'))
            line[--n] = 0;
        int on = 0;
        char code[64] = {};
        char name[201] = {};
        // A line holds the on flag, a code of up to 63 characters and, as the rest of the line, a
        // name of up to 200. The '#' header fails %d, and any line with fewer than two fields is
        // skipped.
        int fields = std::sscanf(line, "%d %63s %200[^\n]", &on, code, name);
        if (fields < 2) continue;
        Cheat ch{};
        if (!parse_cheat(code, ch, disk_game)) continue;
        // Only the lowest bit counts: 3 means on, 2 means off.
        ch.enabled = static_cast<uint8_t>(on & 1);
        format_cheat(ch);
        copy_text(ch.name, sizeof ch.name, fields == 3 ? name : "");
        // A take that returns false stops reading at once; this is how the list cap and the 4096
        // limit end the loop.
        if (!take(ch)) break;
    }
    if (std::ferror(f)) ok = false;
    std::fclose(f);
    return ok;
}

// Returns false when the list is full, which ends loading.
bool add_parsed(CheatEngine& e, const Cheat& ch) {
    if (e.list.count >= kMaxCheats) return false;
    e.list.items[e.list.count++] = ch;
    return true;
}

}  // namespace

bool read_cheat_file(const std::string& path, bool disk_game, std::vector<Cheat>& out) {
    return read_cheat_lines(path, disk_game, [&](const Cheat& ch) {
        out.push_back(ch);
        return out.size() < 4096;
    });
}

CheatEngine& cheat_engine() {
    static CheatEngine* engine = new CheatEngine();
    return *engine;
}

void install_cheats(Console& c) {
    // frame_start runs before each frame, so enabled RAM cheats overwrite the game's bytes every
    // frame.
    c.frame_start = [](Console& con) { apply_ram_cheats(cheat_engine(), con); };
}

// "/roms/game.v1.nes" gives save_folder + "cheats/game.v1.cht": only the last dot's extension is
// removed.
std::string cheat_file_path(const std::string& save_folder, const std::string& game_path) {
    size_t slash = game_path.rfind('/');
    std::string name = slash == std::string::npos ? game_path : game_path.substr(slash + 1);
    size_t dot = name.rfind('.');
    if (dot != std::string::npos) name.resize(dot);
    std::string path = save_folder + "cheats/" + name + ".cht";
    // A shortened name could be another game's file: refuse instead.
    if (name.empty() || path.size() > kMaxSavePath) return "";
    return path;
}

// The code parses with the loaded game's disk flag. Without a name the cheat is called "Code "
// plus the first 40 characters of the typed text. Nothing is saved here; callers save.
int add_cheat(CheatEngine& e, const char* text, const char* name, bool enabled) {
    std::lock_guard<std::mutex> guard(e.lock);
    if (e.list.count >= kMaxCheats) return -1;
    Cheat ch{};
    if (!parse_cheat(text, ch, e.disk_game)) return -1;
    ch.enabled = enabled ? 1 : 0;
    format_cheat(ch);
    if (name && *name) {
        copy_text(ch.name, sizeof ch.name, name);
    } else {
        char typed[41];
        copy_text(typed, sizeof typed, text);
        std::snprintf(ch.name, sizeof ch.name, "Code %s", typed);
    }
    int index = e.list.count;
    e.list.items[e.list.count++] = ch;
    bump(e);
    return index;
}

bool set_cheat_enabled(CheatEngine& e, int index, bool enabled) {
    {
        std::lock_guard<std::mutex> guard(e.lock);
        if (index < 0 || index >= e.list.count) return false;
        e.list.items[index].enabled = enabled ? 1 : 0;
        bump(e);
    }
    return save_cheats(e);
}

bool remove_cheat(CheatEngine& e, int index) {
    {
        std::lock_guard<std::mutex> guard(e.lock);
        if (index < 0 || index >= e.list.count) return false;
        // The later cheats move down one place, so the list keeps its order.
        for (int i = index; i + 1 < e.list.count; i++) e.list.items[i] = e.list.items[i + 1];
        e.list.count--;
        bump(e);
    }
    return save_cheats(e);
}

bool update_cheat(CheatEngine& e, int index, const Cheat& cheat) {
    {
        std::lock_guard<std::mutex> guard(e.lock);
        if (index < 0 || index >= e.list.count) return false;
        e.list.items[index] = cheat;
        bump(e);
    }
    return save_cheats(e);
}

void switch_every_cheat_off(CheatEngine& e) {
    {
        std::lock_guard<std::mutex> guard(e.lock);
        for (int i = 0; i < e.list.count; i++) e.list.items[i].enabled = 0;
        bump(e);
    }
    save_cheats(e);
}

void set_cheats_on(CheatEngine& e, bool on) {
    {
        std::lock_guard<std::mutex> guard(e.lock);
        // saved_on is set too, so a choice made in the program replaces a command-line override
        // when the settings are written.
        e.cheats_on = on;
        e.saved_on = on;
        bump(e);
    }
    write_cheat_settings(e, cheat_settings_path(settings_path()));
}

void set_deep_minutes(CheatEngine& e, int minutes) {
    // Values outside 1–10 are ignored, as they are in the settings file.
    if (minutes < 1 || minutes > 10) return;
    {
        std::lock_guard<std::mutex> guard(e.lock);
        e.deep_minutes = minutes;
        e.saved_minutes = minutes;
        e.minutes_overridden = false;  // chosen in the program: kept from now on
    }
    write_cheat_settings(e, cheat_settings_path(settings_path()));
}

CheatList copy_cheat_list(CheatEngine& e) {
    std::lock_guard<std::mutex> guard(e.lock);
    return e.list;
}

void load_cheats(CheatEngine& e, Console& c, const Cartridge& game) {
    {
        CheatSearch& search = cheat_search();
        std::lock_guard<std::mutex> guard(cheat_search_lock());
        reset_cheat_search(search);
    }
    // The last deep search's outcome belonged to the previous game.
    deep_search_state().deep_state = 0;
    // The search and the deep search are reset before the new list is read, so results for the
    // previous game's RAM cannot be turned into cheats.
    std::vector<std::string> codes;
    {
        std::lock_guard<std::mutex> guard(e.lock);
        // The list is emptied first, so a missing file leaves an empty list.
        e.list.count = 0;
        e.game_loaded = true;
        e.disk_game = game.is_disk;
        e.game_path = game.game_path;
        e.file_path = cheat_file_path(save_dir(), game.game_path);
        e.file_blocked = false;
        if (e.file_path.empty()) {
            std::printf("VeltoNES: cheats: the cheat file path for '%s' is too long; cheats are not kept\n",
                        game.game_path.c_str());
        } else if (!read_cheat_lines(e.file_path, e.disk_game, [&](const Cheat& ch) { return add_parsed(e, ch); })) {
            // file_blocked makes save_cheats refuse to write, so the unreadable file is never
            // replaced by the empty list.
            e.file_blocked = true;
            e.list.count = 0;
            std::printf("VeltoNES: cheats: '%s' could not be read; it is left as it is\n", e.file_path.c_str());
        }
        // The command-line codes are taken by the first game loaded after them and are added
        // switched on after the file's cheats.
        codes.swap(e.command_line_codes);
        bump(e);
    }
    for (const std::string& code : codes) {
        // add_cheat takes e.lock itself, so the codes are added after the guarded block has ended.
        if (add_cheat(e, code.c_str(), "", true) < 0)
            std::printf("VeltoNES: --cheat '%s' is not valid or the list is full; not used\n", code.c_str());
    }
    // The new list and its ROM patch hook take effect before the game's first frame.
    take_newest_list(e, c);
}

bool save_cheats(CheatEngine& e) {
    // The header starts with '#', so reading the file back skips it.
    std::string text = "# Velto cheats - <1 on / 0 off> <code> <name>\n";
    std::string path;
    {
        std::lock_guard<std::mutex> guard(e.lock);
        if (!e.game_loaded) return false;
        if (e.file_path.empty() || e.file_blocked) {
            e.status = "The cheat list could not be saved";
            std::printf("VeltoNES: cheats: the list of '%s' is not saved (%s)\n", e.game_path.c_str(),
                        e.file_blocked ? "its cheat file could not be read" : "the path is too long");
            return false;
        }
        for (int i = 0; i < e.list.count; i++) {
            const Cheat& ch = e.list.items[i];
            char line[160];
            // A cheat without a name is written with its code as the name, so every line keeps
            // three fields.
            std::snprintf(line, sizeof line, "%d %s %s\n", ch.enabled, ch.code, ch.name[0] ? ch.name : ch.code);
            text += line;
        }
        path = e.file_path;
    }
    make_folder(save_dir());
    make_folder(path.substr(0, path.rfind('/') + 1));
    // write_file_replacing takes the text and its size as bytes; on failure the message is printed
    // and false returned.
    if (!write_file_replacing(path, reinterpret_cast<const uint8_t*>(text.data()), text.size())) {
        std::printf("VeltoNES: cheats: could not write '%s'\n", path.c_str());
        return false;
    }
    return true;
}

void apply_ram_cheats(CheatEngine& e, Console& c) {
    take_newest_list(e, c);
    // RAM holds pause while a deep search runs, so they cannot disturb the bytes it records.
    if (!e.active_on || e.active_deep) return;
    bool disk = c.cart && c.cart->is_disk;
    for (int i = 0; i < e.active.count; i++) {
        const Cheat& ch = e.active.items[i];
        if (!ch.enabled || (ch.kind != CHEAT_RAM && ch.kind != CHEAT_CART_RAM)) continue;
        hold_byte(c, ch, ch.address, static_cast<uint8_t>(ch.value), disk);
        // A 16-bit cheat writes its low byte at the address and its high byte at the address after
        // it.
        if (ch.size == 2) hold_byte(c, ch, ch.address + 1, static_cast<uint8_t>(ch.value >> 8), disk);
    }
}

uint8_t patch_rom_read(CheatEngine& e, Console& c, uint16_t address, uint8_t value) {
    // The page mask turns away reads of unpatched pages in one test. After that the first enabled
    // match wins; compare 0xFFFF patches always, any other compare only when the original byte
    // equals it. The bank is found at most once per read (-2: not yet looked up).
    if (!(e.rom_patch_pages & (1u << (address >> 12)))) return value;
    int bank = -2;
    for (int i = 0; i < e.active.count; i++) {
        const Cheat& ch = e.active.items[i];
        if (!ch.enabled || ch.address != address) continue;
        if (ch.kind == CHEAT_ROM_BANK) {
            if (bank == -2) bank = visible_prg_bank(c, address);
            if (bank != ch.bank) continue;
        } else if (ch.kind != CHEAT_ROM) {
            continue;
        }
        if (ch.compare == 0xFFFF || ch.compare == value) return static_cast<uint8_t>(ch.value);
    }
    return value;
}

// At most kMaxCommandLineCheats codes are kept. switch_on -1 leaves the switch alone, and minutes
// outside 1–10 change nothing. The overridden flags let write_cheat_settings keep the saved
// values.
void cheats_take_command_line(CheatEngine& e, const std::vector<std::string>& codes, int switch_on, int minutes) {
    std::lock_guard<std::mutex> guard(e.lock);
    e.command_line_codes.clear();
    for (const std::string& code : codes) {
        if (static_cast<int>(e.command_line_codes.size()) == kMaxCommandLineCheats) {
            std::printf("VeltoNES: at most %d --cheat codes are used; '%s' is not\n", kMaxCommandLineCheats,
                        code.c_str());
            continue;
        }
        e.command_line_codes.push_back(code);
    }
    if (switch_on >= 0) {
        e.cheats_on = switch_on != 0;
        e.switch_overridden = true;
    }
    if (minutes >= 1 && minutes <= 10) {
        e.deep_minutes = minutes;
        e.minutes_overridden = true;
    }
    bump(e);
}

// "conf/app.CFG" becomes "conf/app-cheats.cfg"; a name without ".cfg" just gets the suffix added.
std::string cheat_settings_path(const std::string& settings_file) {
    std::string base = settings_file;
    size_t n = base.size();
    if (n >= 4) {
        std::string tail = base.substr(n - 4);
        for (char& ch : tail) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        if (tail == ".cfg") base.resize(n - 4);
    }
    return base + "-cheats.cfg";
}

void read_cheat_settings(CheatEngine& e, const std::string& path) {
    {
        std::lock_guard<std::mutex> guard(e.lock);
        // The cache of the last write is cleared, so the next write is not skipped as unchanged.
        e.settings_written.clear();
    }
    std::FILE* f = std::fopen(path.c_str(), "r");
    if (!f) {
        if (errno != ENOENT) {
            std::printf("VeltoNES: cheats: '%s' could not be read\n", path.c_str());
            std::lock_guard<std::mutex> guard(e.lock);
            // An unreadable file sets settings_kept, which stops write_cheat_settings from
            // replacing it.
            e.settings_kept = true;
        }
        return;
    }
    std::lock_guard<std::mutex> guard(e.lock);
    char line[256];
    bool first = true;
    while (std::fgets(line, sizeof line, f)) {
        // The first line is the header and is always skipped.
        if (first) {
            first = false;
            continue;
        }
        char key[32];
        int value = 0;
        // Lines are "key value"; unknown keys and lines that do not parse are ignored.
        if (std::sscanf(line, " %31s %d", key, &value) != 2) continue;
        if (std::strcmp(key, "enabled") == 0) {
            e.saved_on = (value & 1) != 0;
            if (!e.switch_overridden) e.cheats_on = e.saved_on;
        } else if (std::strcmp(key, "deep_minutes") == 0) {
            if (value >= 1 && value <= 10) {
                e.saved_minutes = value;
                if (!e.minutes_overridden) e.deep_minutes = value;
            }
        }
    }
    if (std::ferror(f)) {
        std::printf("VeltoNES: cheats: '%s' could not be read\n", path.c_str());
        e.settings_kept = true;
    }
    std::fclose(f);
    bump(e);
}

// settings_written holds the path and text of the last successful write, so unchanged settings are
// not written again. The lock is held only in short sections, and the file is written outside it.
bool write_cheat_settings(CheatEngine& e, const std::string& path) {
    char text[128];
    {
        std::lock_guard<std::mutex> guard(e.lock);
        if (e.settings_kept) return false;
        // Choices made on the command line hold for this run only.
        bool on = e.switch_overridden ? e.saved_on : e.cheats_on;
        int minutes = e.minutes_overridden ? e.saved_minutes : e.deep_minutes;
        std::snprintf(text, sizeof text, "# Velto cheat engine settings\nenabled %d\ndeep_minutes %d\n", on ? 1 : 0,
                      minutes);
    }
    const std::string written = path + '\n' + text;
    {
        std::lock_guard<std::mutex> guard(e.lock);
        if (e.settings_written == written) return true;
    }
    if (!write_file_replacing(path, reinterpret_cast<const uint8_t*>(text), std::strlen(text))) {
        std::printf("VeltoNES: could not write '%s'\n", path.c_str());
        return false;
    }
    std::lock_guard<std::mutex> guard(e.lock);
    e.settings_written = written;
    return true;
}
