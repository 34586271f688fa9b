/*
 * Keeps the list for one folder. game_list_scan reads the directory, keeps folders and regular
 * files with game names up to an entry count and a byte total, sorts them and puts every index in
 * `shown`. game_list_filter then narrows `shown` to names holding the search text, which
 * game_list_search_key edits from scancodes through typed_character. `selected` indexes `shown`,
 * not `entries`, and game_list_move clamps it and makes `scroll` follow. A xorshift generator
 * feeds game_list_random_pick, which counts game entries only.
 */
#include "menu/game_list.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <strings.h>

#include "menu/menu_keys.h"

namespace {

// Compares the last strlen(tail) characters without regard to case; a string shorter than the tail
// never matches.
bool ends_with_nocase(const std::string& s, const char* tail) {
    size_t n = std::strlen(tail);
    return s.size() >= n && strcasecmp(s.c_str() + s.size() - n, tail) == 0;
}

// ASCII-only lowering that does not depend on the C locale, so bytes outside A-Z (UTF-8 names
// included) are compared unchanged.
char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// An empty needle matches every name, so a cleared search shows all entries.
bool contains_nocase(const std::string& hay, const std::string& needle) {
    if (needle.empty()) return true;
    auto it = std::search(hay.begin(), hay.end(), needle.begin(), needle.end(),
                          [](char a, char b) { return lower(a) == lower(b); });
    return it != hay.end();
}

// Non-zero start state: xorshift maps zero to zero forever.
uint64_t g_random_state = 0x9E3779B97F4A7C15ull;

}  // namespace

// The US keyboard: scancode to character, plain and with Shift.
char typed_character(int scancode, bool shift) {
    // Relies on SC_A..SC_Z being consecutive; SC_A + 2 gives 'c', or 'C' with Shift.
    if (scancode >= SC_A && scancode <= SC_Z) {
        char c = static_cast<char>('a' + scancode - SC_A);
        return shift ? static_cast<char>(c - 'a' + 'A') : c;
    }
    // The digit row runs from SC_1 to SC_0 with 0 last, the same order as the two tables: SC_1 + 9
    // gives '0', or ')' with Shift.
    if (scancode >= SC_1 && scancode <= SC_0) {
        static const char plain[] = "1234567890", shifted[] = "!@#$%^&*()";
        return (shift ? shifted : plain)[scancode - SC_1];
    }
    if (scancode == SC_SPACE) return ' ';
    static const struct {
        int code;
        char plain, shifted;
    } kPunctuation[] = {{SC_MINUS, '-', '_'},     {SC_EQUALS, '=', '+'},    {SC_LEFTBRACKET, '[', '{'},
                        {SC_RIGHTBRACKET, ']', '}'}, {SC_BACKSLASH, '\\', '|'}, {SC_SEMICOLON, ';', ':'},
                        {SC_APOSTROPHE, '\'', '"'}, {SC_GRAVE, '`', '~'},      {SC_COMMA, ',', '<'},
                        {SC_PERIOD, '.', '>'},     {SC_SLASH, '/', '?'}};
    for (const auto& p : kPunctuation)
        if (p.code == scancode) return shift ? p.shifted : p.plain;
    // Any other key types nothing; callers take 0 as "not a character".
    return 0;
}

// A bare ".nes" (size 4) passes, but an archive name must be longer than its extension, so a file
// named just ".zip" fails.
bool is_game_file_name(const std::string& name) {
    if (name.size() >= 4 && (ends_with_nocase(name, ".nes") || ends_with_nocase(name, ".fds") ||
                             ends_with_nocase(name, ".raw")))
        return true;
    for (const char* tail : {".zip", ".7z", ".rar", ".gz", ".tar"})
        if (name.size() > std::strlen(tail) && ends_with_nocase(name, tail)) return true;
    return false;
}

bool join_list_path(const std::string& folder, const std::string& name, std::string& out, size_t limit) {
    // The root gives an empty prefix, so the result is "/name", not "//name".
    std::string joined = (folder == "/" ? std::string() : folder) + "/" + name;
    // The whole joined path is checked: a 4090-character folder plus "/" plus a 5-character name
    // makes 4096, which fails and leaves `out` unchanged.
    if (joined.size() > limit) return false;
    out = joined;
    return true;
}

// "/home/a/game.nes" gives "/home/a", "/game.nes" gives "/", "game.nes" gives "".
std::string folder_of(const std::string& path) {
    size_t slash = path.rfind('/');
    if (slash == std::string::npos) return "";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

std::string parent_folder(const std::string& folder) {
    std::string f = folder;
    while (f.size() > 1 && f.back() == '/') f.pop_back();
    size_t slash = f.rfind('/');
    if (slash == std::string::npos || slash == 0) return "/";
    return f.substr(0, slash);
}

void game_list_sort(std::vector<GameListEntry>& entries) {
    // Kind first, in enum order parent < folder < game; then name without case; the plain byte
    // compare orders "Zelda" and "zelda" the same way whatever order readdir used.
    std::stable_sort(entries.begin(), entries.end(), [](const GameListEntry& a, const GameListEntry& b) {
        if (a.kind != b.kind) return a.kind < b.kind;
        int c = strcasecmp(a.name.c_str(), b.name.c_str());
        if (c != 0) return c < 0;
        return a.name < b.name;
    });
}

void game_list_scan(GameList& list, const std::string& running_game) {
    // Everything from the last folder is reset first, so a failed read shows just the parent entry
    // and the reason.
    list.entries.clear();
    list.shown.clear();
    list.selected = 0;
    list.scroll = 0;
    list.problem.clear();
    list.cut_short = false;
    // Added before reading, so the way up stays even when opendir fails.
    if (list.folder != "/") list.entries.push_back({ENTRY_PARENT, ".."});
    // Bytes used by names, one extra per name, held below kGameListPoolBytes next to the entry
    // count.
    size_t pool = 0;
    DIR* dir = opendir(list.folder.c_str());
    if (!dir) {
        list.problem = std::strerror(errno);
    } else {
        while (dirent* d = readdir(dir)) {
            // Drops "." and ".." and every hidden name.
            if (d->d_name[0] == '.') continue;
            std::string name = d->d_name;
            // 0xFF means "not listed"; only folders and game files get a real kind.
            uint8_t kind = 0xFF;
            unsigned char type = d->d_type;
            // Some file systems report DT_UNKNOWN; links are DT_LNK. stat settles both, and a path
            // too long to join or a broken link ends as DT_UNKNOWN and is dropped.
            if (type == DT_UNKNOWN || type == DT_LNK) {
                // Ask the file system what the name is (links are followed).
                std::string full;
                struct stat st;
                if (join_list_path(list.folder, name, full) && stat(full.c_str(), &st) == 0)
                    type = S_ISDIR(st.st_mode) ? DT_DIR : S_ISREG(st.st_mode) ? DT_REG : DT_UNKNOWN;
                else
                    type = DT_UNKNOWN;
            }
            if (type == DT_DIR) kind = ENTRY_FOLDER;
            if (type == DT_REG && is_game_file_name(name)) kind = ENTRY_GAME;
            if (kind == 0xFF) continue;
            // Stops at the first name that would pass either limit; the rest of the folder stays
            // unread.
            if (static_cast<int>(list.entries.size()) >= kGameListMaxEntries ||
                pool + name.size() + 1 > kGameListPoolBytes) {
                list.cut_short = true;
                break;
            }
            pool += name.size() + 1;
            list.entries.push_back({kind, std::move(name)});
        }
        closedir(dir);
    }
    game_list_sort(list.entries);
    for (int i = 0; i < static_cast<int>(list.entries.size()); i++) list.shown.push_back(i);
    int chosen = -1;
    // The running game wins, matched by full path and only among game entries.
    for (int i = 0; i < static_cast<int>(list.entries.size()) && chosen < 0 && !running_game.empty(); i++) {
        std::string full;
        if (list.entries[i].kind == ENTRY_GAME && join_list_path(list.folder, list.entries[i].name, full) &&
            full == running_game)
            chosen = i;
    }
    // Otherwise the remembered pick, by name; it may be a folder but never the parent entry.
    for (int i = 0; i < static_cast<int>(list.entries.size()) && chosen < 0 && !list.pick.empty(); i++)
        if (list.entries[i].name == list.pick && list.entries[i].kind != ENTRY_PARENT) chosen = i;
    // The pick is used up by this scan even when not found. With nothing chosen `selected` stays
    // 0, which outside the root is the parent entry.
    list.pick.clear();
    list.search.clear();
    if (chosen >= 0) game_list_select(list, chosen);
}

void game_list_filter(GameList& list) {
    // The entry under the selection, as an index into `entries`, kept because `selected` indexes
    // the `shown` about to be rebuilt.
    int previous = -1;
    if (list.selected >= 0 && list.selected < static_cast<int>(list.shown.size())) previous = list.shown[list.selected];
    list.shown.clear();
    for (int i = 0; i < static_cast<int>(list.entries.size()); i++) {
        const GameListEntry& e = list.entries[i];
        if (e.kind == ENTRY_PARENT || contains_nocase(e.name, list.search)) list.shown.push_back(i);
    }
    list.selected = 0;
    bool kept = false;
    for (int i = 0; i < static_cast<int>(list.shown.size()); i++) {
        // The parent entry always shows; while a search is typed it gives
        // way to the first match, so Enter starts what was searched for.
        if (list.shown[i] == previous && (list.entries[previous].kind != ENTRY_PARENT || list.search.empty())) {
            list.selected = i;
            kept = true;
        }
    }
    // The old entry was filtered out: the first non-parent row is taken; with none, `selected`
    // stays 0.
    if (!kept) {
        for (int i = 0; i < static_cast<int>(list.shown.size()); i++) {
            if (list.entries[list.shown[i]].kind != ENTRY_PARENT) {
                list.selected = i;
                break;
            }
        }
    }
    // Scroll starts over and the move by 0 clamps `selected` and brings it into view.
    list.scroll = 0;
    game_list_move(list, 0);
}

bool game_list_search_key(GameList& list, int scancode, bool shift, bool ctrl, bool alt_or_gui) {
    if (scancode == SC_BACKSPACE) {
        // An empty search does not use Backspace, Ctrl+U or Esc, so the key goes on to the page's
        // other keys.
        if (list.search.empty()) return false;
        if (ctrl)
            list.search.clear();
        else
            list.search.pop_back();
    } else if (ctrl && scancode == SC_U) {
        if (list.search.empty()) return false;
        list.search.clear();
    } else if (scancode == SC_ESCAPE) {
        if (list.search.empty()) return false;
        list.search.clear();
    } else {
        // Keys with Ctrl, Alt or GUI are left to the page's shortcuts.
        if (ctrl || alt_or_gui) return false;
        char c = typed_character(scancode, shift);
        if (c == 0) return false;
        // At the limit the key is swallowed but reported as used, so a 61st letter neither types
        // nor falls through to navigation.
        if (list.search.size() >= kGameListSearchLimit) return true;
        list.search += c;
    }
    game_list_filter(list);
    return true;
}

const GameListEntry* game_list_current(const GameList& list) {
    if (list.selected < 0 || list.selected >= static_cast<int>(list.shown.size())) return nullptr;
    return &list.entries[list.shown[list.selected]];
}

// `entry_index` indexes `entries`; when it is not shown, `selected` stays and is only clamped.
void game_list_select(GameList& list, int entry_index) {
    for (int i = 0; i < static_cast<int>(list.shown.size()); i++)
        if (list.shown[i] == entry_index) list.selected = i;
    game_list_move(list, 0);
}

void game_list_move(GameList& list, int delta) {
    int count = static_cast<int>(list.shown.size());
    // 10 shown, selected 8, delta +18 gives 26, clamped to 9. An empty list gives -1, raised to 0.
    int s = list.selected + delta;
    if (s >= count) s = count - 1;
    if (s < 0) s = 0;
    list.selected = s;
    if (list.selected < list.scroll) list.scroll = list.selected;
    // The window is kGameListRows long: with 18 rows and scroll 0, selecting 20 sets scroll to 3.
    if (list.selected >= list.scroll + kGameListRows) list.scroll = list.selected - kGameListRows + 1;
    if (list.scroll < 0) list.scroll = 0;
}

// Two passes: count the games in `shown`, then return the position of game number n. Shown
// [parent, folder, g1, g2, g3] with r = 7 gives n = 1 and returns 3 (g2).
int game_list_random_pick(const GameList& list, uint32_t r) {
    int games = 0;
    for (int i : list.shown)
        if (list.entries[i].kind == ENTRY_GAME) games++;
    if (games == 0) return -1;
    int n = static_cast<int>(r % static_cast<uint32_t>(games));
    for (int i = 0; i < static_cast<int>(list.shown.size()); i++) {
        if (list.entries[list.shown[i]].kind != ENTRY_GAME) continue;
        if (n-- == 0) return i;
    }
    return -1;
}

// A zero seed is replaced, since a zero state would give zeros forever.
void random_seed(uint64_t seed) { g_random_state = seed ? seed : 0x9E3779B97F4A7C15ull; }

uint32_t random_next() {
    uint64_t x = g_random_state;
    x ^= x << 13;
    x ^= x >> 7;
    x ^= x << 17;
    g_random_state = x;
    // Shifting by 33 keeps the top 31 bits, so every result is below 2^31.
    return static_cast<uint32_t>(x >> 33);
}
