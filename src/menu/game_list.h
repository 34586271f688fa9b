// The game list: the folders and game files of one folder, sorted, filtered
// by a typed search, with a random pick. No drawing here (game_list_page).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

enum GameListKind : uint8_t { ENTRY_PARENT = 0, ENTRY_FOLDER = 1, ENTRY_GAME = 2 };

struct GameListEntry {
    uint8_t kind = ENTRY_GAME;
    std::string name;
};

constexpr int kGameListMaxEntries = 16384;
constexpr size_t kGameListPoolBytes = 2 * 1024 * 1024;
constexpr size_t kGameListPathLimit = 4095;
constexpr size_t kGameListSearchLimit = 60;
constexpr int kGameListRows = 18;

struct GameList {
    std::string folder;                 // absolute, no trailing '/' except the root
    std::vector<GameListEntry> entries; // as read and sorted
    std::vector<int> shown;             // indices into entries that pass the search
    int selected = 0;                   // index into shown
    int scroll = 0;                     // first visible row
    std::string search;
    std::string pick;                   // entry name to select after the next scan
    std::string problem;                // why the folder could not be read, or ""
    bool cut_short = false;             // more entries than the list holds
};

// ".nes", ".fds", ".raw" (any case, at least 4 characters) or an archive
// the loader opens (".zip", ".7z", ".rar", ".gz", ".tar").
bool is_game_file_name(const std::string& name);

// "folder/name" (the root gives "/name"). False, with nothing written,
// when the result would be longer than `limit` characters: a path is never
// cut, since a cut path names another file.
bool join_list_path(const std::string& folder, const std::string& name, std::string& out,
                    size_t limit = kGameListPathLimit);
// The folder a game path lies in: up to its last '/', "/" when that is the
// first character, "" without one.
std::string folder_of(const std::string& path);

// Reads `folder`, sorts, selects (the running game, else `pick`, which is
// then forgotten) and clears the search.
void game_list_scan(GameList& list, const std::string& running_game);
// Sort order: parent, folders, games; names without regard to case.
void game_list_sort(std::vector<GameListEntry>& entries);

// The search text changed: rebuilds `shown`.
void game_list_filter(GameList& list);
// The character a key types on a US keyboard (0 for none).
char typed_character(int scancode, bool shift);
// A key for the search (US keyboard layout). True when the search used it.
bool game_list_search_key(GameList& list, int scancode, bool shift, bool ctrl, bool alt_or_gui);

const GameListEntry* game_list_current(const GameList& list);
// Moves the selection by `delta` rows, clamped, with `scroll` following.
void game_list_move(GameList& list, int delta);
void game_list_select(GameList& list, int index);
// The parent folder: cut at the last '/', the root stays the root.
std::string parent_folder(const std::string& folder);

// The index in `shown` of game number (r mod games), counting games only;
// -1 when `shown` holds no game.
int game_list_random_pick(const GameList& list, uint32_t r);

// The program's random numbers for the random pick: 64-bit xorshift
// (13, 7, 17), seeded from the clock, giving the upper 31 bits.
void random_seed(uint64_t seed);
uint32_t random_next();

