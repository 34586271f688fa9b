// The cheat engine: codes in four notations parsed into one record, a list
// of up to 128 per game kept in "cheats/<game>.cht", RAM holds written before
// every frame and ROM patches applied as the CPU reads cartridge ROM.
//
// Threads: the list is edited by the main thread (menu) and by the deep
// search on the emulation thread. Every edit takes the engine's lock and
// bumps a generation count; the emulation thread works from its own copy,
// taken under the lock between frames when the generation has moved, so a
// frame never sees a half-made edit and no edit is lost.
#pragma once
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

struct Console;
struct Cartridge;

constexpr int kMaxCheats = 128;
constexpr int kMaxCommandLineCheats = 16;

enum CheatKind : uint8_t {
    CHEAT_RAM = 1,        // hold in console RAM or the $6000 window
    CHEAT_CART_RAM = 2,   // hold in a given 8 KB bank of cartridge RAM
    CHEAT_ROM = 4,        // patch a ROM byte as it is read
    CHEAT_ROM_BANK = 5,   // the same, only while a given 8 KB PRG bank is visible
};

struct Cheat {
    uint8_t enabled;
    uint8_t kind;
    uint8_t size;          // 1 or 2 bytes (2 only for holds)
    uint8_t bank;
    uint16_t value;        // low byte first for 2 bytes
    uint16_t compare;      // ROM patches: byte the ROM must hold; 0xFFFF always
    uint8_t letter;        // R, P or W
    uint32_t address;
    char code[32];         // canonical notation
    char name[64];
};

struct CheatList {
    Cheat items[kMaxCheats];
    int count = 0;
};

// Parses a code in any notation into `out` (fields only; `code` is written
// by format_cheat). `disk_game` widens the RAM holds to the disk RAM.
bool parse_cheat(const char* text, Cheat& out, bool disk_game = false);
// Writes the canonical notation into `cheat.code`.
void format_cheat(Cheat& cheat);

struct CheatEngine {
    std::mutex lock;               // guards everything below up to `active`
    CheatList list;
    uint32_t generation = 1;       // bumped by every change of list or switch
    bool cheats_on = true;         // master switch in force
    bool saved_on = true;          // master switch as the settings file keeps it
    bool switch_overridden = false;    // --cheats given this run
    int deep_minutes = 2;              // 1-10, in force
    int saved_minutes = 2;             // as the settings file keeps it
    bool settings_kept = false;        // the settings file exists but could not be read: never written over
    std::string settings_written;      // the path and text last written: an unchanged file is not written again
    bool minutes_overridden = false;   // --cheat-minutes given this run
    bool deep_running = false;         // RAM holds pause while the deep search plays
    std::vector<std::string> command_line_codes;  // used once, for the first game
    // The game the list belongs to.
    bool game_loaded = false;
    bool disk_game = false;
    std::string game_path;
    std::string file_path;         // its .cht file ("" when the path does not fit)
    bool file_blocked = false;     // the file exists but could not be read: never overwritten
    std::string status;            // last status line for the menu

    // Emulation thread only: the copy the frames work from.
    CheatList active;
    uint32_t active_generation = 0;
    bool active_on = false;
    bool active_deep = false;
    uint16_t rom_patch_pages = 0;  // bit n: an enabled ROM patch in CPU page n (4 KB)
};

// The program's engine (the one the console hooks use).
CheatEngine& cheat_engine();

// Plugs the engine into a console: holds before every frame, ROM patches.
void install_cheats(Console& c);

// Adds a code to the list. Index, or -1 (list full or code invalid).
int add_cheat(CheatEngine& e, const char* text, const char* name, bool enabled);
// List edits from the menu; each saves the list. False when out of range.
bool set_cheat_enabled(CheatEngine& e, int index, bool enabled);
bool remove_cheat(CheatEngine& e, int index);
// Replaces entry `index` (the cheat page's edits of name, code and value).
bool update_cheat(CheatEngine& e, int index, const Cheat& cheat);
void switch_every_cheat_off(CheatEngine& e);
// The master switch; writes the engine settings file.
void set_cheats_on(CheatEngine& e, bool on);
// The deep search's play time (1-10 minutes); writes the engine settings file.
void set_deep_minutes(CheatEngine& e, int minutes);
// A copy of the list taken under the lock (for pages that draw it).
CheatList copy_cheat_list(CheatEngine& e);

// Game load (emulation thread): reads the game's cheat file, adds the
// command-line codes once, and puts the list in force on the console.
void load_cheats(CheatEngine& e, Console& c, const Cartridge& game);
// Writes the list to the game's cheat file. False (with a message) on failure.
bool save_cheats(CheatEngine& e);

// Emulation thread, at the start of every frame: takes the newest list
// when it changed and writes the enabled RAM holds.
void apply_ram_cheats(CheatEngine& e, Console& c);
// The ROM patch for a read of $8000-$FFFF.
uint8_t patch_rom_read(CheatEngine& e, Console& c, uint16_t address, uint8_t value);

// The command-line codes, --cheats (-1 not given, 0 off, 1 on) and
// --cheat-minutes (-1 not given).
void cheats_take_command_line(CheatEngine& e, const std::vector<std::string>& codes, int switch_on,
                              int minutes);

// The engine settings file: the settings file's name with a final ".cfg"
// (any case) removed and "-cheats.cfg" appended.
std::string cheat_settings_path(const std::string& settings_file);
void read_cheat_settings(CheatEngine& e, const std::string& path);
bool write_cheat_settings(CheatEngine& e, const std::string& path);

// Reads the valid codes of a cheat file (one "%d %63s %200[^\n]" line
// each). False when the file exists but could not be read.
bool read_cheat_file(const std::string& path, bool disk_game, std::vector<Cheat>& out);

// "<saves>cheats/<name without extension>.cht"; "" when it would not fit.
std::string cheat_file_path(const std::string& save_folder, const std::string& game_path);

// Runs the download script ("python3 <script> <game> <result file> nes")
// as a child process without a shell, waits at most `timeout_ms`, and adds
// the new codes it wrote, switched off. Returns the status line. A set
// `cancel` stops the script and counts as a failure.
std::string download_cheats(CheatEngine& e, const std::string& script, int timeout_ms = 30000,
                            const std::atomic<bool>* cancel = nullptr);
// The download script in the program folder.
std::string fetch_script_path();
