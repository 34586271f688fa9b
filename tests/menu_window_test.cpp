// The menu in the real window under a virtual display, driven with keys
// through xdotool: the bar's colours and places, greyed items without a
// game, the page frame, the game list's rows and messages, the options of
// the menu, and a whole session without command-line options (pick a game,
// change palette and volume, save and load the Quick state, redefine a key,
// quit through the question) whose settings survive a restart.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "frontend/settings.h"
#include "menu/canvas.h"
#include "menu/menu_pages.h"
#include "xvfb_session.h"

namespace {

const std::string kDemo = std::string(VELTO_SOURCE_DIR) + "/demo/demo.nes";

#define NEED_DISPLAY()                                                                                  \
    do {                                                                                                \
        if (!xvfb::have("xvfb-run") || !xvfb::have("xdotool"))                                          \
            GTEST_SKIP() << "xvfb-run or xdotool is not installed: window tests skipped";               \
    } while (0)

struct Folder {
    std::string path;
    Folder() {
        char name[] = "/tmp/velto_menu_XXXXXX";
        path = mkdtemp(name);
        std::filesystem::create_directories(path + "/home");
        std::filesystem::create_directories(path + "/games/Alpha");
        std::filesystem::create_directories(path + "/empty");
        for (const char* g : {"apple.nes", "Banana.nes", "Super Mario Bros.nes"})
            std::filesystem::copy_file(kDemo, path + "/games/" + g);
        std::ofstream(path + "/games/readme.txt") << "not a game";
    }
    ~Folder() {
        std::error_code ec;
        if (!std::getenv("VELTO_KEEP_TEST_FILES")) std::filesystem::remove_all(path, ec);
    }
    xvfb::Picture shot(const std::string& name) const {
        xvfb::Picture p;
        EXPECT_TRUE(xvfb::read_ppm(path + "/" + name + ".ppm", p)) << name;
        return p;
    }
};

// Whether the window shows `text` drawn by the menu font at (x, y) in
// `colour` on `back`, pixel for pixel.
::testing::AssertionResult shows_text(const xvfb::Picture& p, int x, int y, const std::string& text, uint32_t colour,
                                      uint32_t back, bool mnemonic = false) {
    int w = text_width(mnemonic ? text.c_str() : std::string(text.size(), 'x').c_str());
    std::vector<uint32_t> px(static_cast<size_t>(w) * 11, 0xFF000000 | back);
    Canvas c{px.data(), w, 11};
    if (mnemonic)
        draw_text(c, 0, 0, text, 0xFF000000 | colour);
    else
        draw_plain_text(c, 0, 0, text, 0xFF000000 | colour);
    int wrong = 0;
    for (int yy = 0; yy < 11; yy++)
        for (int xx = 0; xx < w; xx++)
            if ((px[static_cast<size_t>(yy) * w + xx] & 0xFFFFFF) != p.at(x + xx, y + yy)) wrong++;
    if (wrong == 0) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << wrong << " pixels differ from \"" << text << "\" at " << x << "," << y;
}

}  // namespace

// The bar over a running game at 768 x 720: its colours and places, the
// hint on the right, and the picture dimmed under it.
TEST(MenuWindow, BarOverTheDimmedGameAt768x720) {
    NEED_DISPLAY();
    Folder f;
    std::string out = xvfb::run(f.path, "start '" + kDemo + "'\nshot game\nxdotool key F11\nshot bar\n"
                                        "xdotool mousemove --window $W 100 10 click 1\nshot display\n"
                                        "xdotool mousemove --window $W 600 600 click 1\nshot closed\n"
                                        "xdotool key F11 Return; sleep 0.5\n"
                                        "echo \"grown=$(xdotool getwindowgeometry $W | grep Geometry)\"\n"
                                        "xdotool key Escape Escape; sleep 0.5\n"
                                        "echo \"back=$(xdotool getwindowgeometry $W | grep Geometry)\"\nfinish\n");
    ASSERT_NE(out.find("exit=0"), std::string::npos) << out;
    xvfb::Picture game = f.shot("game"), bar = f.shot("bar");
    ASSERT_EQ(bar.w, 768);
    ASSERT_EQ(bar.h, 720);
    EXPECT_EQ(bar.at(700, 2), 0x2B2B30u);
    EXPECT_EQ(bar.at(700, 23), 0x5C5C66u);
    EXPECT_EQ(bar.at(5, 2), 0x3C6EA8u);    // the open title's box
    EXPECT_EQ(bar.at(5, 23), 0x5C5C66u);
    EXPECT_TRUE(shows_text(bar, 16, 5, "_Game", 0xF0F0F0, 0x3C6EA8, true));
    EXPECT_TRUE(shows_text(bar, 768 - 10 - 23 * 9, 5, "Esc: back   F11: resume", 0x85858C, 0x2B2B30));
    // The drop-down: the first item highlighted, Reset enabled with a game.
    EXPECT_TRUE(shows_text(bar, 32, 31, "_Load game...", 0xF0F0F0, 0x3C6EA8, true));
    EXPECT_TRUE(shows_text(bar, 32, 88, "_Reset", 0xF0F0F0, 0x34343A, true));
    // Below: the picture under black at alpha 120 keeps 135/255 of each
    // channel. The game cycles its colours until the menu pauses it, so
    // the check is on the brightest channel: near white before, at most
    // 135 after, and not black.
    auto brightest = [](const xvfb::Picture& p) {
        int top = 0;
        for (int y = 400; y < 670; y++)
            for (int x = 300; x < 760; x++)
                for (int shift = 0; shift <= 16; shift += 8) top = std::max(top, static_cast<int>((p.at(x, y) >> shift) & 0xFF));
        return top;
    };
    int before = brightest(game), after = brightest(bar);
    EXPECT_GE(before, 230);
    EXPECT_LE(after, before * 135 / 255 + 2);
    EXPECT_GE(after, before * 135 / 255 - 2);
    // A click on a title opens it; a click outside the menu closes it.
    xvfb::Picture display = f.shot("display"), closed = f.shot("closed");
    EXPECT_EQ(display.at(70, 2), 0x3C6EA8u);
    EXPECT_EQ(display.at(5, 2), 0x2B2B30u);
    EXPECT_TRUE(shows_text(display, 64 + 12, 5, "_Display", 0xF0F0F0, 0x3C6EA8, true));
    EXPECT_NE(closed.at(700, 2), 0x2B2B30u);
    EXPECT_NE(closed.at(700, 23), 0x5C5C66u);
    // A page grows the window to 1440 x 720; closing the menu gives the size back.
    EXPECT_NE(out.find("grown=  Geometry: 1440x720"), std::string::npos) << out;
    EXPECT_NE(out.find("back=  Geometry: 768x720"), std::string::npos) << out;
}

// Without a game the program opens on the game list; Escape leads to the
// bar, where the items that need a game are grey.
TEST(MenuWindow, WithoutAGameTheListOpensAndGameItemsAreGrey) {
    NEED_DISPLAY();
    Folder f;
    std::ofstream(f.path + "/broken.nes") << "not a game at all";
    std::string out = xvfb::run(f.path, "start\nshot list\nxdotool key Escape\nshot bar\nfinish\n"
                                        "start \"$D/broken.nes\"\nshot broken\nfinish\n");
    ASSERT_NE(out.find("exit=0"), std::string::npos) << out;
    xvfb::Picture list = f.shot("list"), bar = f.shot("bar");
    ASSERT_EQ(list.w, 1440);  // the window grew for the page
    ASSERT_EQ(list.h, 720);
    // The empty home folder says so.
    EXPECT_TRUE(shows_text(list, page_x(20), page_y(row_y(5)), "(no .nes / .fds / .raw games or archives here)",
                           0x7F93A6, 0x27272C));
    EXPECT_TRUE(shows_text(list, 32, 700, "All saved.  No game loaded", 0x85858C, 0x27272C));
    EXPECT_TRUE(shows_text(bar, 32, 55, "Random game", 0xF0F0F0, 0x34343A));
    EXPECT_TRUE(shows_text(bar, 32, 88, "_Reset", 0x85858C, 0x34343A, true));
    EXPECT_TRUE(shows_text(bar, 32, 112, "_Power cycle", 0x85858C, 0x34343A, true));
    // A game that does not load says why in the window, over the list.
    xvfb::Picture broken = f.shot("broken");
    std::string why = "load: not an NES / Famicom / Disk System game";
    int w = static_cast<int>(why.size()) * 9 + 32;
    EXPECT_TRUE(shows_text(broken, 12 + (936 - w) / 2 + 16, 720 - 36 - 36 + 10, why, 0xF0F0F0, 0x202024));
    EXPECT_NE(out.find("is not an iNES ROM"), std::string::npos) << out;
}

// The page frame at 1440 x 720 and the list of a folder: rows, counter,
// the search with its counter and its "No matches" line, an empty folder.
TEST(MenuWindow, PageFrameAndGameListRows) {
    NEED_DISPLAY();
    Folder f;
    std::string out = xvfb::run(f.path, "start --dir \"$D/games\"\nshot list\nxdotool type mario\nshot mario\n"
                                        "xdotool key ctrl+u\nxdotool type zzz\nshot none\nfinish\n"
                                        "start --dir \"$D/empty\"\nshot empty\nfinish\n");
    ASSERT_NE(out.find("exit=0"), std::string::npos) << out;
    xvfb::Picture list = f.shot("list");
    ASSERT_EQ(list.w, 1440);
    ASSERT_EQ(list.h, 720);
    // Frame (the clock at the top right is left out).
    EXPECT_EQ(list.at(600, 20), 0x2B2B30u);
    EXPECT_EQ(list.at(600, 40), 0x4A4A52u);
    EXPECT_EQ(list.at(954, 300), 0x202024u);
    EXPECT_EQ(list.at(500, 660), 0x27272Cu);
    EXPECT_EQ(list.at(1200, 650), 0x27272Cu);
    EXPECT_EQ(list.at(975, 200), 0x5C5C66u);
    EXPECT_EQ(list.at(1350, 10), 0x30475Du);
    EXPECT_TRUE(shows_text(list, 16, 13, "Game > Load game", 0x85858C, 0x2B2B30));
    EXPECT_TRUE(shows_text(list, 976, 62, "Live preview", 0x85858C, 0x27272C));
    // Rows: parent (selected), Alpha/, apple.nes, Banana.nes, Super Mario Bros.nes.
    const uint32_t kRows[] = {0x285C80, 0x182B3B, 0x182B3B, 0x182B3B, 0x182B3B, 0x27272C};
    for (int r = 0; r < 6; r++) EXPECT_EQ(list.at(page_x(400), page_y(90 + 19 * r) + 2), kRows[r]) << "row " << r;
    EXPECT_TRUE(shows_text(list, page_x(24), page_y(90 + 3), "../   (parent folder)", 0xF0F0F0, 0x285C80));
    EXPECT_TRUE(shows_text(list, page_x(24), page_y(90 + 19 + 3), "Alpha/", 0xF0F0F0, 0x182B3B));
    EXPECT_TRUE(shows_text(list, page_x(24), page_y(90 + 57 + 3), "Banana.nes", 0xF0F0F0, 0x182B3B));
    EXPECT_TRUE(shows_text(list, page_x(20), page_y(row_y(22)), "1 of 5 entries", 0x85858C, 0x27272C));

    xvfb::Picture mario = f.shot("mario");
    EXPECT_EQ(mario.at(page_x(400), page_y(90 + 19) + 2), 0x285C80u);  // the match is highlighted
    EXPECT_EQ(mario.at(page_x(400), page_y(90 + 38) + 2), 0x27272Cu);
    EXPECT_TRUE(shows_text(mario, page_x(24), page_y(90 + 19 + 3), "Super Mario Bros.nes", 0xF0F0F0, 0x285C80));
    EXPECT_TRUE(shows_text(mario, page_x(20), page_y(row_y(22)), "1 of 4 entries match", 0x85858C, 0x27272C));

    xvfb::Picture none = f.shot("none");
    EXPECT_TRUE(shows_text(none, page_x(20), page_y(row_y(5)),
                           "No matches for \"zzz\"   (Backspace or Esc clears the search)", 0x7F93A6, 0x27272C));
    EXPECT_TRUE(shows_text(none, page_x(20), page_y(row_y(22)), "0 of 4 entries match", 0x85858C, 0x27272C));

    xvfb::Picture empty = f.shot("empty");
    EXPECT_TRUE(shows_text(empty, page_x(20), page_y(row_y(5)), "(no .nes / .fds / .raw games or archives here)",
                           0x7F93A6, 0x27272C));
}

// --random starts a game of the --dir folder; --menu-page opens a page
// once the game runs; --no-menu-grow keeps the window's size.
TEST(MenuWindow, MenuOptionsAct) {
    NEED_DISPLAY();
    Folder f;
    std::filesystem::create_directories(f.path + "/one");
    std::filesystem::copy_file(kDemo, f.path + "/one/only.nes");
    std::string out = xvfb::run(
        f.path, "start --dir \"$D/one\" --random\nsleep 0.5\necho \"title=$(xdotool getwindowname $W)\"\nfinish\n"
                "echo \"dirline=$(grep '^dir' \"$D/v.cfg\")\"\n"
                "start --menu-page controls '" + kDemo + "'\nshot controls\nfinish\n"
                "start --no-menu-grow --menu-page load '" + kDemo + "'\nshot small\nfinish\n"
                "rm -f \"$D/v.cfg\"\nstart games/apple.nes\nxdotool key F11 Return\nshot relative\nfinish\n");
    EXPECT_NE(out.find("title=VeltoNES 1.1 - only.nes"), std::string::npos) << out;
    EXPECT_NE(out.find("dirline=\n"), std::string::npos) << out;  // --dir is not saved
    xvfb::Picture controls = f.shot("controls"), small = f.shot("small");
    EXPECT_EQ(controls.w, 1440);
    EXPECT_TRUE(shows_text(controls, 16, 13, "Input > Controller setup", 0x85858C, 0x2B2B30));
    EXPECT_EQ(small.w, 768);
    EXPECT_EQ(small.h, 720);
    // A game given by a relative path: the list opens on its full folder
    // with the game highlighted and marked as running.
    xvfb::Picture relative = f.shot("relative");
    EXPECT_TRUE(shows_text(relative, page_x(20 + 8 * 6), page_y(row_y(1)), f.path + "/games", 0xF0F0F0, 0x27272C));
    EXPECT_TRUE(shows_text(relative, page_x(20 + 86 * 6), page_y(90 + 38 + 3), "running", 0x85858C, 0x285C80));
}

// A whole session with no command-line option but the settings and saves
// places: the list opens, a typed search and Enter start the game, the
// palette and the volume change, the Quick state is saved and loaded, a
// key is redefined and the quit question closes the program. A restart
// keeps every change and the kept line, and remembers the picked game.
TEST(MenuWindow, AUserSessionWithoutOptionsAndItsSettingsAfterARestart) {
    NEED_DISPLAY();
    Folder f;
    std::filesystem::remove_all(f.path + "/home");
    std::filesystem::create_directory_symlink(f.path + "/games", f.path + "/home");
    // A line kept for a feature this build does not have.
    std::ofstream(f.path + "/v.cfg") << "volume 100\nview 0\nframeskip 0\nfskipamt 1\ndrive-sounds 0 1\n";
    std::string out = xvfb::run(
        f.path,
        "start\n"
        "xdotool type banana; xdotool key Return; sleep 1\n"
        // Display > Palette > the fourth palette.
        "xdotool key F11 Right Down Down Right Down Down Down Return Escape Escape\n"
        // Sound > Volume > 50 %.
        "xdotool key F11 Next Next Right Down Down Return Escape Escape\n"
        // Game > Save state > Quick slot, then Game > Load state > Quick slot.
        "xdotool key F11 Down Down Down Down Right Return; sleep 0.5\n"
        "xdotool key F11 Down Down Down Down Down Right Return; sleep 0.5\n"
        // Input > Controller setup: player 1's Up key becomes W.
        "xdotool key F11 Next Next Next Return; sleep 0.3; xdotool key Return w Escape Escape\n"
        // Game > Quit VeltoNES, then "Quit without saving" on the Or: row.
        "xdotool key F11 End Return; sleep 0.3; xdotool key Up Return\n"
        "wait $pid; echo \"exit=$?\"\n"
        "cp \"$D/v.cfg\" \"$D/first.cfg\"\n"
        "start\nxdotool key Return; sleep 0.8\necho \"title=$(xdotool getwindowname $W)\"\n"
        "xdotool key F11 End Return; sleep 0.3; xdotool key Up Return\nwait $pid\n");
    EXPECT_NE(out.find("exit=0"), std::string::npos) << out;
    EXPECT_NE(out.find("VeltoNES: state saved"), std::string::npos) << out;
    EXPECT_NE(out.find("VeltoNES: state loaded"), std::string::npos) << out;
    EXPECT_TRUE(std::filesystem::exists(f.path + "/saves/states/Banana.st0"));
    std::string first = xvfb::slurp(f.path + "/first.cfg"), last = xvfb::slurp(f.path + "/v.cfg");
    for (const std::string* cfg : {&first, &last}) {
        EXPECT_NE(cfg->find("volume 50\n"), std::string::npos) << *cfg;
        EXPECT_NE(cfg->find("palette 3\n"), std::string::npos) << *cfg;
        EXPECT_NE(cfg->find("drive-sounds 0 1\n"), std::string::npos) << *cfg;
        EXPECT_NE(cfg->find("turbo6 2\n26 81 80 79 "), std::string::npos) << *cfg;
        EXPECT_NE(cfg->find("pick Banana.nes\n"), std::string::npos) << *cfg;
    }
    // The folder as the list had it, stored relative to the program's
    // folder; read back, its links are resolved.
    std::string program_folder = std::filesystem::canonical(VELTO_PROGRAM).parent_path().string() + "/";
    EXPECT_NE(first.find("dir " + stored_folder(f.path + "/home", program_folder) + "\n"), std::string::npos) << first;
    EXPECT_NE(last.find("dir " + stored_folder(f.path + "/games", program_folder) + "\n"), std::string::npos) << last;
    // After the restart the list highlights the game picked last time.
    EXPECT_NE(out.find("title=VeltoNES 1.1 - Banana.nes"), std::string::npos) << out;
}

// The controller picture lights the buttons held on the keyboard.
TEST(MenuWindow, ControllerPictureShowsHeldButtons) {
    NEED_DISPLAY();
    Folder f;
    std::string out = xvfb::run(f.path, "start --menu-page controls '" + kDemo + "'\nxdotool key Tab\nshot idle\n"
                                        "xdotool keydown x\nshot held\nxdotool keyup x\nfinish\n");
    ASSERT_NE(out.find("exit=0"), std::string::npos) << out;
    xvfb::Picture idle = f.shot("idle"), held = f.shot("held");
    int ax = page_x(457), ay = page_y(187), bx = page_x(397);  // the middles of A and B
    EXPECT_EQ(idle.at(ax, ay), 0x101014u);
    EXPECT_EQ(held.at(ax, ay), 0xE04040u);
    EXPECT_EQ(held.at(bx, ay), 0x101014u);
}
