// The game list without a window: what a folder lists and in which order,
// the typed search, the random pick, and paths that are never cut.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "ines_file.h"
#include "menu/game_list.h"
#include "menu/menu_keys.h"

namespace {

// Turns the list's visible indices into names, so each check sees exactly what the menu would show
// after sorting and searching.
std::vector<std::string> shown_names(const GameList& l) {
    std::vector<std::string> v;
    for (int i : l.shown) v.push_back(l.entries[i].name);
    return v;
}

// Writing one byte makes each file exist and not be empty.
void touch(const std::string& path) { std::ofstream(path) << "x"; }

// The folder mixes game endings in several cases, archive endings, a non-game ending after ".nes",
// hidden names, real folders, a hidden folder and a link to a folder.
struct ListFolder {
    TempDir dir;
    ListFolder() {
        for (const char* f : {"GAME.NES", "game.nes.txt", ".hidden.nes", "apple.nes", "Banana.fds", "disk.raw",
                              "Super Mario Bros.nes", "pack.zip", "pack.7z", "notes.gz.txt", ".nes"})
            touch(dir.file(f));
        std::filesystem::create_directory(dir.file("zeta"));
        std::filesystem::create_directory(dir.file("Alpha"));
        std::filesystem::create_directory(dir.file(".cache"));
        std::filesystem::create_symlink(dir.file("Alpha"), dir.file("linked"));
    }
};

}  // namespace

TEST(GameList, ListsFoldersThenGamesByNameWithoutCase) {
    ListFolder f;
    GameList l;
    l.folder = f.dir.path;
    game_list_scan(l, "");
    // Expected order is the parent, then folders, then games, each group sorted ignoring case;
    // hidden names (.hidden.nes, .nes, .cache) and the ".txt" files never appear, even though
    // ".nes" alone counts as a game name.
    EXPECT_EQ(shown_names(l), (std::vector<std::string>{"..", "Alpha", "linked", "zeta", "apple.nes", "Banana.fds",
                                                        "disk.raw", "GAME.NES", "pack.7z", "pack.zip",
                                                        "Super Mario Bros.nes"}));
    EXPECT_EQ(l.entries[0].kind, ENTRY_PARENT);
    EXPECT_EQ(l.entries[2].kind, ENTRY_FOLDER);  // a link to a folder is a folder
    EXPECT_TRUE(l.problem.empty());
}

TEST(GameList, GameNameTest) {
    struct Case {
        const char* name;
        bool game;
    } cases[] = {{"GAME.NES", true}, {"a.Fds", true},  {"x.raw", true},      {".nes", true},
                 {"nes", false},     {"a.nes.txt", false}, {"a.zip", true}, {"a.tar", true},
                 {"a.rar", true},    {"a.gz", true},   {"a.7z", true},       {"a.nesx", false}};
    // Only the last ending decides, ignoring case: "a.nes.txt" and "a.nesx" fail, and "nes" with
    // no dot fails, while every archive ending listed counts as a game.
    for (const Case& c : cases) EXPECT_EQ(is_game_file_name(c.name), c.game) << c.name;
}

TEST(GameList, RootHasNoParentAndParentOfRootIsRoot) {
    GameList l;
    l.folder = "/";
    game_list_scan(l, "");
    ASSERT_FALSE(l.entries.empty());
    EXPECT_NE(l.entries[0].kind, ENTRY_PARENT);
    // Going up from "/" stays at "/", and a bare name with no slash has an empty folder.
    EXPECT_EQ(parent_folder("/"), "/");
    EXPECT_EQ(parent_folder("/home"), "/");
    EXPECT_EQ(parent_folder("/home/user/games"), "/home/user");
    EXPECT_EQ(folder_of("/games/a.nes"), "/games");
    EXPECT_EQ(folder_of("/a.nes"), "/");
    EXPECT_EQ(folder_of("a.nes"), "");
}

TEST(GameList, FolderThatCannotBeReadSaysWhy) {
    GameList l;
    l.folder = "/no/such/folder/here";
    // A folder that cannot be read fills problem but still leaves the parent entry, so the user
    // can always leave it.
    game_list_scan(l, "");
    EXPECT_FALSE(l.problem.empty());
    ASSERT_EQ(l.entries.size(), 1u);  // only the way back up
    EXPECT_EQ(l.entries[0].kind, ENTRY_PARENT);
}

TEST(GameList, SearchKeepsMatchesAndTheParent) {
    ListFolder f;
    GameList l;
    l.folder = f.dir.path;
    game_list_scan(l, "");
    // Letters are sent as scan codes, so 'm' is SC_A + 12; the match ignores case, since "mario"
    // finds "Super Mario Bros.nes".
    for (char ch : std::string("mario"))
        EXPECT_TRUE(game_list_search_key(l, SC_A + (ch - 'a'), false, false, false));
    EXPECT_EQ(l.search, "mario");
    EXPECT_EQ(shown_names(l), (std::vector<std::string>{"..", "Super Mario Bros.nes"}));
    // After a search the current entry is the first match, not the parent.
    EXPECT_EQ(game_list_current(l)->name, "Super Mario Bros.nes");
    // No match: only the parent is left.
    game_list_search_key(l, SC_A + ('x' - 'a'), false, false, false);
    EXPECT_EQ(shown_names(l), (std::vector<std::string>{".."}));
    // Backspace, then Ctrl+U clears; Escape on an empty search is not taken.
    EXPECT_TRUE(game_list_search_key(l, SC_BACKSPACE, false, false, false));
    // Backspace drops only the trailing 'x', so the earlier matches return.
    EXPECT_EQ(l.search, "mario");
    EXPECT_TRUE(game_list_search_key(l, SC_U, false, true, false));
    EXPECT_EQ(l.search, "");
    EXPECT_FALSE(game_list_search_key(l, SC_ESCAPE, false, false, false));
    // With the search cleared, every entry is shown again.
    EXPECT_EQ(l.shown.size(), l.entries.size());
    // Shift gives capitals and the US punctuation; Ctrl letters are not text.
    game_list_search_key(l, SC_1, true, false, false);
    game_list_search_key(l, SC_SLASH, true, false, false);
    game_list_search_key(l, SC_A, true, false, false);
    EXPECT_FALSE(game_list_search_key(l, SC_R, false, true, false));
    // Shift+1 gives '!', Shift+slash '?' and Shift+A 'A'; Ctrl+R returns false and adds nothing.
    EXPECT_EQ(l.search, "!?A");
    for (int i = 0; i < 80; i++) game_list_search_key(l, SC_A, false, false, false);
    // After the three characters, the 80 extra letters stop at kGameListSearchLimit; keys past the
    // limit add nothing.
    EXPECT_EQ(l.search.size(), kGameListSearchLimit);
}

TEST(GameList, RandomPicksOnlyGames) {
    GameList l;
    l.entries = {{ENTRY_PARENT, ".."}, {ENTRY_FOLDER, "a"}, {ENTRY_FOLDER, "b"}};
    l.shown = {0, 1, 2};
    // Only folders and the parent are shown, so there is nothing to pick and the answer is -1.
    EXPECT_EQ(game_list_random_pick(l, 12345), -1);
    l.entries.push_back({ENTRY_GAME, "x.nes"});
    l.entries.push_back({ENTRY_GAME, "y.nes"});
    l.shown = {0, 1, 2, 3, 4};
    // With games at positions 3 and 4, the seed chooses between them; neither the parent nor a
    // folder is ever returned.
    EXPECT_EQ(game_list_random_pick(l, 0), 3);
    EXPECT_EQ(game_list_random_pick(l, 7), 4);
    // The generator: upper 31 bits of a 64-bit xorshift, never stuck.
    random_seed(1);
    uint32_t a = random_next(), b = random_next();
    EXPECT_NE(a, b);
    EXPECT_LT(a, 0x80000000u);
}

TEST(GameList, SelectsTheRunningGameElseThePick) {
    ListFolder f;
    GameList l;
    l.folder = f.dir.path;
    l.pick = "apple.nes";
    // A running game inside the folder wins over the pick and clears it; with no running game, the
    // next scan selects the pick.
    game_list_scan(l, f.dir.file("GAME.NES"));
    EXPECT_EQ(game_list_current(l)->name, "GAME.NES");
    EXPECT_TRUE(l.pick.empty());
    l.pick = "Banana.fds";
    game_list_scan(l, "");
    EXPECT_EQ(game_list_current(l)->name, "Banana.fds");
}

TEST(GameList, PathsAreRefusedNotCut) {
    std::string out = "unchanged";
    EXPECT_TRUE(join_list_path("/", "a.nes", out));
    EXPECT_EQ(out, "/a.nes");
    EXPECT_TRUE(join_list_path("/games", "a.nes", out));
    EXPECT_EQ(out, "/games/a.nes");
    // The folder is 4091 characters, so "/" plus "game.nes" makes 4100; the join is refused and
    // out keeps its old text.
    std::string folder = "/" + std::string(4090, 'f');
    out = "unchanged";
    EXPECT_FALSE(join_list_path(folder, "game.nes", out));
    EXPECT_EQ(out, "unchanged");
}

TEST(GameList, MovingClampsAndScrollFollows) {
    GameList l;
    for (int i = 0; i < 40; i++) {
        std::string name = "g";
        name += std::to_string(i);
        l.entries.push_back({ENTRY_GAME, name});
        l.shown.push_back(i);
    }
    // Scroll follows the selection so that entry 25 lands on the last visible row.
    game_list_move(l, 25);
    EXPECT_EQ(l.selected, 25);
    EXPECT_EQ(l.scroll, 25 - kGameListRows + 1);
    // Moves past either end clamp to 39 or 0, and scroll returns to the top with the selection.
    game_list_move(l, 100);
    EXPECT_EQ(l.selected, 39);
    game_list_move(l, -100);
    EXPECT_EQ(l.selected, 0);
    EXPECT_EQ(l.scroll, 0);
}
