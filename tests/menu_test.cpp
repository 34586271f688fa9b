// The menu without a window: the item tree's enabled and hidden items,
// keyboard and mouse navigation, radio, check and press-twice items, the
// requests that reach the emulation thread, the quit question, the bar's
// scale, the window growth for pages, the controller set-up page and the
// font's blending.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "video/video_presets.h"
#include "core/emu_thread.h"
#include "frontend/settings.h"
#include "ines_file.h"
#include "input/accessories.h"
#include "input/bindings.h"
#include "menu/canvas.h"
#include "menu/font.h"
#include "menu/menu.h"
#include "menu/menu_geometry.h"
#include "menu/menu_keys.h"
#include "menu/menu_layout.h"
#include "video/palette.h"

namespace {

int g_writes = 0;
int g_writes_at_swap = -1;  // g_writes when the platform swapped the ports
int g_volume_applied = -1;
int g_view_applied = -1;
bool g_bezel = false;

class MenuTest : public testing::Test {
protected:
    std::unique_ptr<Emulator> e = make_emulator();
    Menu m;
    Settings saved = program_settings();
    Bindings saved_bindings = input_settings().bindings;
    TempDir games;  // the game list's folder: empty

    void SetUp() override {
        g_writes = 0;
        g_volume_applied = g_view_applied = -1;
        g_bezel = false;
        program_settings() = Settings{};
        m.emu = e.get();
        m.list.folder = games.path;
        m.write_settings = [] { return ++g_writes > 0; };
        m.platform.apply_volume = [](int v) { g_volume_applied = v; };
        m.platform.apply_view = [](int v) { g_view_applied = v; };
        m.platform.bezel_shown = [] { return g_bezel; };
    }
    void TearDown() override {
        program_settings() = saved;
        input_settings().bindings = saved_bindings;
        palette_reset_all();
    }
    void game(bool loaded) { e->requests.game_running.store(loaded); }
    static int find(const char* label, int after = 0) {
        int n = 0;
        const MenuItem* t = menu_items(&n);
        for (int i = after; i < n; i++)
            if (t[i].label && std::strcmp(t[i].label, label) == 0) return i;
        ADD_FAILURE() << "no item " << label;
        return 0;
    }
    std::string highlighted() const {
        int n = 0;
        const MenuItem* t = menu_items(&n);
        int h = m.level[m.depth - 1].highlighted;
        return h < 0 ? "" : menu_item_label(t[h]);
    }
    // The labels met going Down through the innermost drop-down.
    std::vector<std::string> walk(int steps) {
        std::vector<std::string> seen{highlighted()};
        for (int i = 1; i < steps; i++) {
            menu_key(m, SC_DOWN, 0, false);
            seen.push_back(highlighted());
        }
        return seen;
    }
};

}  // namespace

TEST_F(MenuTest, WithoutAGameTheGameItemsAreSkipped) {
    game(false);
    menu_open_bar(m);
    EXPECT_TRUE(m.open);
    EXPECT_TRUE(e->requests.paused.load());
    EXPECT_TRUE(e->requests.menu_open.load());
    EXPECT_EQ(walk(7), (std::vector<std::string>{"_Load game...", "Random game", "As_k to save on quit",
                                                  "Disk and _tape...", "Resume (F11)", "_Quit VeltoNES",
                                                  "_Load game..."}));
    for (const char* label : {"_Reset", "_Power cycle", "_Save state", "L_oad state", "Save states...", "Re_wind...",
                              "_Cheats..."})
        EXPECT_FALSE(menu_item_enabled(m, find(label))) << label;
    // With a game they act; the disk side never shows for a cartridge.
    game(true);
    EXPECT_TRUE(menu_item_enabled(m, find("_Fast")));
    EXPECT_FALSE(menu_item_visible(m, find("_Disk side")));
    EXPECT_TRUE(menu_item_enabled(m, find("_Reset")));
    EXPECT_TRUE(menu_item_enabled(m, find("_Save state")));
    EXPECT_TRUE(menu_item_enabled(m, find("Video _filters...")));
    EXPECT_TRUE(menu_item_enabled(m, find("Re_wind...")));
    EXPECT_TRUE(menu_item_enabled(m, find("_Cheats...")));
}

// Emulation > Fast / Exact is written at once and reaches the emulation
// thread, which switches the picture unit's mode at its next turn.
TEST_F(MenuTest, PictureModeItemsSwitchTheRendererAndAreSaved) {
    game(true);
    const int writes = g_writes;
    menu_activate(m, find("_Fast"));
    EXPECT_EQ(program_settings().fast_ppu.value, 1);
    EXPECT_EQ(g_writes, writes + 1);
    EXPECT_EQ(e->requests.fast_ppu_request.load(), 1);
    menu_activate(m, find("_Exact"));
    EXPECT_EQ(program_settings().fast_ppu.value, 0);
    EXPECT_EQ(e->requests.fast_ppu_request.load(), 0);
    e->requests.fast_ppu_request.store(1);
    e->console.fast_ppu = false;
    emu_thread_turn(*e, false);
    EXPECT_TRUE(e->console.fast_ppu);
    EXPECT_EQ(e->requests.fast_ppu_request.load(), -1);
    change_setting(program_settings().fast_ppu, 0);
}

// Display > Bezel switches the frame and is written at once.
TEST_F(MenuTest, BezelItemSwitchesTheFrameAndIsSaved) {
    const VideoPresetState saved = video_presets();
    video_presets().bezel_enabled = true;
    const int writes = g_writes;
    menu_activate(m, find("Be_zel"));
    EXPECT_FALSE(video_presets().bezel_enabled);
    EXPECT_EQ(g_writes, writes + 1);
    menu_activate(m, find("Be_zel"));
    EXPECT_TRUE(video_presets().bezel_enabled);
    video_presets() = saved;
}

TEST_F(MenuTest, KeysMoveBetweenTitlesAndLevels) {
    game(true);
    menu_open_bar(m);
    int n = 0;
    const MenuItem* t = menu_items(&n);
    EXPECT_STREQ(t[m.title].label, "_Game");
    menu_key(m, SC_LEFT, 0, false);  // wraps round to the last title
    EXPECT_STREQ(t[m.title].label, "_Emulation");
    menu_key(m, SC_PAGEDOWN, 0, false);
    EXPECT_STREQ(t[m.title].label, "_Game");
    menu_key(m, SC_END, 0, false);
    EXPECT_EQ(highlighted(), "_Quit VeltoNES");
    menu_key(m, SC_HOME, 0, false);
    EXPECT_EQ(highlighted(), "_Load game...");
    // Into Save state and back out with Left and Escape.
    while (highlighted() != "_Save state") menu_key(m, SC_DOWN, 0, false);
    menu_key(m, SC_RIGHT, 0, false);
    EXPECT_EQ(m.depth, 2);
    EXPECT_EQ(highlighted(), "Quick slot");
    menu_key(m, SC_DOWN, 0, false);  // over the separator
    EXPECT_EQ(highlighted(), "Slot 1");
    menu_key(m, SC_LEFT, 0, false);
    EXPECT_EQ(m.depth, 1);
    menu_key(m, SC_RIGHT, 0, false);
    menu_key(m, SC_ESCAPE, 0, false);
    EXPECT_EQ(m.depth, 1);
    menu_key(m, SC_ESCAPE, 0, false);
    EXPECT_FALSE(m.open);
    EXPECT_FALSE(e->requests.paused.load());
    EXPECT_FALSE(e->requests.menu_open.load());
}

TEST_F(MenuTest, SavingTheQuickSlotAsksTheEmulationThreadAndCloses) {
    game(true);
    menu_open_bar(m);
    while (highlighted() != "_Save state") menu_key(m, SC_DOWN, 0, false);
    menu_key(m, SC_RETURN, 0, false);
    menu_key(m, SC_RETURN, 0, false);
    EXPECT_EQ(e->requests.state_request.load(), STATE_SAVE);
    EXPECT_EQ(e->requests.state_slot.load(), 0);
    EXPECT_FALSE(m.open);
    // A second request while one waits is not posted.
    EXPECT_FALSE(menu_state_request(m, 3, STATE_LOAD));
    // The result shows as a notice with the menu closed.
    m.now_ms = 1000;
    menu_state_result(m, STATE_SAVED);
    EXPECT_EQ(notice_text(m), "State saved");
    m.now_ms = 1000 + 1800;
    EXPECT_EQ(notice_text(m), "");
    menu_state_result(m, STATE_FAILED);
    EXPECT_EQ(notice_text(m), "State not saved");
    m.last_state_kind = STATE_LOAD;
    menu_state_result(m, STATE_FAILED);
    EXPECT_EQ(notice_text(m), "No saved state for this game yet");
    // A load that arrives with the menu open closes it.
    menu_open_bar(m);
    menu_state_result(m, STATE_LOADED);
    EXPECT_FALSE(m.open);
}

// The GPU fallback's notice names the reason and shows for 4 seconds.
TEST_F(MenuTest, GpuFallbackNoticeGivesTheReasonForFourSeconds) {
    m.now_ms = 500;
    show_notice(m, NOTICE_GPU, "forced by VELTO_GPU_FAIL");
    m.now_ms = 500 + 3999;
    EXPECT_EQ(notice_text(m), "GPU off (forced by VELTO_GPU_FAIL) - CPU filters in use");
    m.now_ms = 500 + 4000;
    EXPECT_EQ(notice_text(m), "");
}

TEST_F(MenuTest, RadioAndCheckItemsChangeAndWriteTheSettings) {
    game(false);
    menu_open_bar(m);
    menu_activate(m, find("_Sound"));
    menu_activate(m, find("_Volume"));
    menu_activate(m, find("50 %", find("_Volume")));
    EXPECT_EQ(program_settings().volume.value, 50);
    EXPECT_EQ(g_volume_applied, 50);
    EXPECT_EQ(g_writes, 1);
    menu_activate(m, find("50 %", find("_Volume")));  // already so: nothing runs
    EXPECT_EQ(g_writes, 1);
    EXPECT_TRUE(m.open);  // radio items keep the menu
    menu_activate(m, find("P_ause when not focused"));
    EXPECT_TRUE(program_settings().focus_pause);
    EXPECT_EQ(g_writes, 2);
    menu_activate(m, find("P_ause when not focused"));
    EXPECT_FALSE(program_settings().focus_pause);
    // Palette by name, and a run-ahead request for the emulation thread.
    int n = 0;
    const MenuItem* t = menu_items(&n);
    int first_palette = find("_Palette") + 1;
    menu_activate(m, first_palette + 3);
    EXPECT_EQ(palette_state().palette_index, 3);
    EXPECT_EQ(menu_item_label(t[first_palette + 3]), palette_name(3));
    menu_activate(m, find("2 frames", find("_Run-ahead")));
    EXPECT_EQ(program_settings().run_ahead.value, 2);
    EXPECT_EQ(e->requests.run_ahead_request.load(), 2);
    EXPECT_FALSE(program_settings().run_ahead.overridden);
}

TEST_F(MenuTest, ResetAllSettingsNeedsTwoPressesInARow) {
    game(false);
    change_setting(program_settings().volume, 50);
    change_setting(program_settings().game_speed, 200);
    program_settings().kept[KEPT_VIDEO] = " 1 2 3";
    menu_open_bar(m);
    int reset = find("Reset all settings");
    menu_activate(m, reset);
    EXPECT_EQ(m.confirm_state, 1);
    EXPECT_STREQ(confirm_suffix(m, reset), " - again to confirm");
    EXPECT_EQ(program_settings().volume.value, 50);
    // Another action in between disarms it.
    menu_activate(m, find("_Load game..."));
    EXPECT_EQ(m.confirm_state, 0);
    menu_back_to_bar(m);
    menu_activate(m, reset);
    EXPECT_EQ(program_settings().volume.value, 50);
    menu_activate(m, reset);
    EXPECT_EQ(m.confirm_state, 2);
    EXPECT_STREQ(confirm_suffix(m, reset), " - done");
    EXPECT_TRUE(m.open);  // keep open
    EXPECT_EQ(program_settings().volume.value, 100);
    EXPECT_EQ(program_settings().game_speed.value, 100);
    EXPECT_EQ(e->requests.game_speed.load(), 100);
    EXPECT_TRUE(program_settings().kept[KEPT_VIDEO].empty());
    EXPECT_EQ(g_volume_applied, 100);
    EXPECT_GE(g_writes, 1);
}

TEST_F(MenuTest, PadButtonsActAsKeys) {
    game(true);
    menu_open_bar(m);
    int n = 0;
    const MenuItem* t = menu_items(&n);
    menu_pad_button(m, BUTTON_RB);
    EXPECT_STREQ(t[m.title].label, "_Display");
    menu_pad_button(m, BUTTON_LB);
    EXPECT_STREQ(t[m.title].label, "_Game");
    menu_pad_button(m, BUTTON_DPAD_DOWN);
    EXPECT_EQ(highlighted(), "Random game");
    menu_pad_button(m, BUTTON_A);  // Random game with no games in the folder: the bar stays
    EXPECT_EQ(m.page, PAGE_NONE);
    EXPECT_TRUE(m.open);
    menu_pad_button(m, BUTTON_B);
    EXPECT_FALSE(m.open);
}

TEST_F(MenuTest, AGameThatDoesNotLoadFromTheListBringsTheListBack) {
    game(false);
    menu_open_page(m, PAGE_LOAD_GAME);
    std::string path = games.path + "/broken.nes";
    ASSERT_TRUE(menu_start_game(m, path));
    EXPECT_FALSE(m.open);
    char taken[kLoadPathSize];
    ASSERT_TRUE(take_load_request(e->requests, taken));
    EXPECT_EQ(path, taken);
    menu_check_list_load(m);  // not ended yet
    EXPECT_FALSE(m.open);
    e->requests.slots_changed.store(true);  // ended, and no game runs
    menu_check_list_load(m);
    EXPECT_TRUE(m.open);
    EXPECT_EQ(m.page, PAGE_LOAD_GAME);
    // A load that works leaves the menu closed.
    ASSERT_TRUE(menu_start_game(m, path));
    take_load_request(e->requests, taken);
    game(true);
    e->requests.slots_changed.store(true);
    menu_check_list_load(m);
    EXPECT_FALSE(m.open);
}

TEST_F(MenuTest, ResetAndPowerCycleAskTheEmulationThreadAndClose) {
    game(true);
    struct Case {
        const char* label;
        std::atomic<bool>* flag;
    } cases[] = {{"_Reset", &e->requests.reset}, {"_Power cycle", &e->requests.power_cycle}};
    for (const Case& c : cases) {
        menu_open_bar(m);
        menu_activate(m, find(c.label));
        EXPECT_TRUE(c.flag->exchange(false)) << c.label;
        EXPECT_FALSE(m.open) << c.label;
        EXPECT_FALSE(e->requests.paused.load()) << c.label;
    }
    // The same items do nothing without a game.
    game(false);
    menu_open_bar(m);
    menu_activate(m, find("_Reset"));
    EXPECT_FALSE(e->requests.reset.load());
    EXPECT_TRUE(m.open);
}

TEST_F(MenuTest, StretchedViewsAreNotPossibleWithABezel) {
    g_bezel = true;
    int stretched = find("Full screen, stretched");
    EXPECT_FALSE(menu_item_enabled(m, stretched));
    EXPECT_TRUE(menu_item_enabled(m, find("Full screen, TV shape")));
    g_bezel = false;
    EXPECT_TRUE(menu_item_enabled(m, stretched));
    menu_open_bar(m);
    menu_activate(m, stretched);
    EXPECT_EQ(g_view_applied, 3);
    EXPECT_EQ(program_settings().view.value, 3);
}

TEST_F(MenuTest, QuitAsksOnlyWithAGameAndAskingOn) {
    game(false);
    quit_request(m);
    EXPECT_TRUE(m.quit);
    m.quit = false;
    game(true);
    program_settings().quit_ask = false;
    quit_request(m);
    EXPECT_TRUE(m.quit);
    m.quit = false;
    program_settings().quit_ask = true;
    quit_request(m);
    EXPECT_FALSE(m.quit);
    EXPECT_TRUE(m.open);
    EXPECT_EQ(m.page, PAGE_SAVE_STATES);
    EXPECT_TRUE(m.states.quit_mode);
    // Up from the first slot reaches the "Or:" row; Right then Enter is Cancel.
    menu_key(m, SC_UP, 0, false);
    EXPECT_EQ(m.states.slot_row, 11);
    menu_key(m, SC_RIGHT, 0, false);
    menu_key(m, SC_RETURN, 0, false);
    EXPECT_FALSE(m.open);
    EXPECT_FALSE(m.quit);
    // Saving in the question ends the program once the state is written.
    quit_request(m);
    menu_key(m, SC_RETURN, 0, false);
    EXPECT_EQ(e->requests.state_request.load(), STATE_SAVE);
    menu_state_result(m, STATE_SAVED);
    EXPECT_TRUE(m.quit);
    // A second quit request while the question shows quits at once.
    m.quit = false;
    menu_resume(m);
    quit_request(m);
    quit_request(m);
    EXPECT_TRUE(m.quit);
}

TEST_F(MenuTest, MouseOpensTitlesActivatesItemsAndClosesOutside) {
    game(false);
    menu_open_bar(m);
    m.bar_w = 768;
    m.bar_h = 720;
    TitleLayout tl;
    layout_titles(tl);
    int n = 0;
    const MenuItem* t = menu_items(&n);
    menu_mouse(m, MOUSE_DOWN, tl.x[2] + 5, 10, MOUSE_LEFT);
    EXPECT_STREQ(t[m.title].label, "_Sound");
    menu_mouse(m, MOUSE_MOVE, tl.x[1] + 5, 10, 0);  // moving over another title switches
    EXPECT_STREQ(t[m.title].label, "_Display");
    DropLayout d;
    ASSERT_TRUE(layout_drop(m, 0, m.bar_w, m.bar_h, d));
    int pause_row = -1;
    for (int r = 0; r < d.count; r++)
        if (d.rows[r].item == find("P_ause when not focused")) pause_row = r;
    ASSERT_GE(pause_row, 0);
    menu_mouse(m, MOUSE_DOWN, d.x + 30, d.rows[pause_row].y + 5, MOUSE_LEFT);
    EXPECT_TRUE(program_settings().focus_pause);
    menu_mouse(m, MOUSE_DOWN, 700, 600, MOUSE_LEFT);
    EXPECT_FALSE(m.open);
}

TEST_F(MenuTest, BarScaleAndCanvasSizes) {
    EXPECT_EQ(menu_bar_scale(500), 1);
    EXPECT_EQ(menu_bar_scale(1300), 2);
    int w = 0, h = 0;
    menu_bar_canvas_size(768, 720, &w, &h);
    EXPECT_EQ(w, 768);
    EXPECT_EQ(h, 720);
    menu_bar_canvas_size(2600, 1300, &w, &h);
    EXPECT_EQ(w, 1300);
    EXPECT_EQ(h, 650);
    menu_bar_canvas_size(40, 40, &w, &h);
    EXPECT_EQ(w, 64);
    EXPECT_EQ(page_canvas_height(1440, 720), 720);
    EXPECT_EQ(page_canvas_height(1000, 1000), 1440);
    EXPECT_EQ(page_canvas_height(0, 500), 720);
}

TEST(MenuGrow, WindowGrowsForPagesWithinTheUsableArea) {
    WindowBox grown;
    // 768 x 720 on 1920 x 1080: 1440 x 720 around the old centre.
    ASSERT_TRUE(menu_grow_rect({576, 180, 768, 720}, {0, 0, 1920, 1080}, grown));
    EXPECT_EQ(grown.w, 1440);
    EXPECT_EQ(grown.h, 720);
    EXPECT_EQ(grown.x, 576 - 336);
    EXPECT_EQ(grown.y, 180);
    // A smaller usable area: 1264 x 632, kept inside and 32 below its top.
    ASSERT_TRUE(menu_grow_rect({0, 0, 768, 600}, {0, 0, 1280, 800}, grown));
    EXPECT_EQ(grown.w, 1264);
    EXPECT_EQ(grown.h, 632);
    EXPECT_EQ(grown.x, 0);
    EXPECT_EQ(grown.y, 32);
    EXPECT_FALSE(menu_grow_rect({0, 0, 1600, 900}, {0, 0, 1920, 1080}, grown));
}

TEST_F(MenuTest, ControllerPageCapturesKeysAndButtons) {
    game(false);
    menu_open_bar(m);
    menu_open_page(m, PAGE_CONTROLS);
    ASSERT_EQ(m.page, PAGE_CONTROLS);
    Bindings& b = input_settings().bindings;
    // Enter on "Up" captures a key for player 1.
    menu_key(m, SC_RETURN, 0, false);
    EXPECT_TRUE(m.controls.capturing);
    menu_key(m, SC_A + 7, 0, true);  // repeats are ignored
    EXPECT_TRUE(m.controls.capturing);
    menu_key(m, SC_A + 7, 0, false);
    EXPECT_EQ(b.key[0][ACTION_UP], SC_A + 7);
    EXPECT_FALSE(m.controls.capturing);
    EXPECT_EQ(g_writes, 1);
    // A pad cell takes a button; Escape leaves a cell unchanged.
    menu_key(m, SC_RIGHT, 0, false);
    menu_key(m, SC_RETURN, 0, false);
    menu_pad_button(m, BUTTON_X);
    EXPECT_EQ(b.pad[0][ACTION_UP], BUTTON_X);
    menu_key(m, SC_RETURN, 0, false);
    menu_key(m, SC_ESCAPE, 0, false);
    EXPECT_EQ(b.pad[0][ACTION_UP], BUTTON_X);
    EXPECT_EQ(m.page, PAGE_CONTROLS);
    // Delete unbinds the cell under the cursor.
    menu_key(m, SC_DELETE, 0, false);
    EXPECT_EQ(b.pad[0][ACTION_UP], kUnbound);
    // Define all (keyboard) walks the sixteen actions of player 1's keys.
    for (int i = 0; i < 17; i++) menu_key(m, SC_DOWN, 0, false);
    menu_key(m, SC_RETURN, 0, false);
    EXPECT_TRUE(m.controls.define_all);
    for (int a = 0; a < kActionCount; a++) menu_key(m, SC_A + a, 0, false);
    EXPECT_FALSE(m.controls.define_all);
    for (int a = 0; a < kActionCount; a++) EXPECT_EQ(b.key[0][a], SC_A + a);
    EXPECT_EQ(m.controls.row, 17);
    // The swap row swaps through the platform, then writes the settings.
    g_writes_at_swap = -1;
    m.platform.swap_ports = [](Emulator&) { g_writes_at_swap = g_writes; };
    const int writes = g_writes;
    menu_key(m, SC_UP, 0, false);
    menu_key(m, SC_RETURN, 0, false);
    EXPECT_EQ(g_writes_at_swap, writes);
    EXPECT_EQ(g_writes, writes + 1);
    menu_key(m, SC_DOWN, 0, false);
    // Restore default controls.
    menu_key(m, SC_DOWN, 0, false);
    menu_key(m, SC_DOWN, 0, false);
    menu_key(m, SC_DOWN, 0, false);
    menu_key(m, SC_RETURN, 0, false);
    EXPECT_EQ(b.key[0][ACTION_UP], default_bindings().key[0][ACTION_UP]);
    // Escape goes back to the bar.
    menu_key(m, SC_ESCAPE, 0, false);
    EXPECT_EQ(m.page, PAGE_NONE);
    EXPECT_TRUE(m.open);
}

TEST(MenuFont, GlyphsFitTheirCellsAndBlendPerChannel) {
    const MenuFont& f = menu_font();
    for (int g = 0; g < kGlyphCount; g++) {
        const GlyphBox& box = f.glyph[g];
        EXPECT_LE(box.x_offset + box.w, 9) << g;
        EXPECT_LE(box.y_offset + box.h, 11) << g;
        int ink = 0;
        for (int y = 0; y < box.h; y++)
            for (int x = 0; x < box.w; x++) ink += f.atlas[(box.atlas_y + y) * kFontAtlasSize + box.atlas_x + x] == 255;
        EXPECT_EQ(ink == 0, g == 0) << "character " << char(g + 32);
    }
    EXPECT_EQ(blend_glyph_pixel(0x00000000, 0xFFFFFFFF, 255), 0xFFFFFFFFu);
    EXPECT_EQ(blend_glyph_pixel(0xFF000000, 0xFFFFFFFF, 128), 0xFF808080u);
    // (0 - 10) x 1 / 255 truncates toward zero: the pixel stays 10.
    EXPECT_EQ(blend_glyph_pixel(0xFF0A0A0A, 0xFF000000, 1), 0xFF0A0A0Au);
    EXPECT_EQ(text_width("_Game"), 36);
    // The underscore is not drawn; the letter after it is underlined.
    std::vector<uint32_t> px(40 * 12, 0xFF000000);
    Canvas c{px.data(), 40, 12};
    EXPECT_EQ(draw_text(c, 0, 0, "_A", 0xFFFFFFFF), 9);
    int lit_row9 = 0;
    for (int x = 0; x < 9; x++) lit_row9 += px[9 * 40 + x] == 0xFFFFFFFF;
    EXPECT_GT(lit_row9, 3);
}

// Every drop-down level, page and notice draws within canvases of any size
// the window can ask for (a sanitizer build checks the bounds).
TEST_F(MenuTest, DrawingStaysInsideTheCanvas) {
    game(true);
    m.now_ms = 10000;
    show_notice(m, NOTICE_MESSAGE, std::string(300, 'n'));
    for (auto [w, h] : {std::pair{64, 64}, std::pair{300, 200}, std::pair{768, 720}, std::pair{2048, 1280}}) {
        std::vector<uint32_t> px(static_cast<size_t>(w) * h, 0x12345678);
        Canvas c{px.data(), w, h};
        menu_open_bar(m);
        // Game > Save state: two levels open, with the help of the slot shown.
        while (highlighted() != "_Save state") menu_key(m, SC_DOWN, 0, false);
        menu_key(m, SC_RIGHT, 0, false);
        m.hovered = m.level[m.depth - 1].highlighted;
        m.hovered_since = 0;
        m.bar_w = w;
        m.bar_h = h;
        draw_menu_bar(m, c);
        EXPECT_EQ(px[0], 0xFF2B2B30u) << w;
        draw_notice(m, c);
        EXPECT_EQ(m.depth, 2);
    }
    for (int page : {PAGE_LOAD_GAME, PAGE_CONTROLS, PAGE_SAVE_STATES}) {
        for (int h : {720, 1440}) {
            std::vector<uint32_t> px(static_cast<size_t>(1440) * h, 0);
            Canvas c{px.data(), 1440, h};
            menu_open_page(m, page);
            ASSERT_EQ(m.page, page);
            m.mouse_x = 1350;  // over Back, still for long enough: its help shows
            m.mouse_y = 12;
            m.mouse_still_since = 0;
            draw_menu_page(m, c);
            draw_notice(m, c);
            EXPECT_EQ(px[20 * 1440 + 600], 0xFF2B2B30u);
            EXPECT_EQ(px[static_cast<size_t>(h - 30) * 1440 + 600], 0xFF27272Cu);
            if (page == PAGE_CONTROLS) {
                m.controls.picture = true;
                draw_menu_page(m, c);
            }
            menu_resume(m);
        }
    }
}

// The on-screen info's choices: each figure off, on the screen or in the
// title, the lights with their own numbering, and the panel size; a choice
// ends a command-line override and is written at once.
TEST_F(MenuTest, OnScreenInfoChoicesChangeAndWriteTheSettings) {
    game(true);
    menu_open_bar(m);
    EXPECT_TRUE(menu_item_enabled(m, find("_On-screen info")));
    override_setting(program_settings().fps, 2);
    const struct {
        const char* sub;
        const char* choice;
        OverridableSetting Settings::*field;
        int value;
    } cases[] = {
        {"_FPS (frames per second)", "On the screen", &Settings::fps, 1},
        {"Audio _underruns (UR)", "Off", &Settings::osd_underruns, 0},
        {"Audio o_verruns (OR)", "In the title bar", &Settings::osd_overruns, 2},
        {"Running s_peed (SP)", "On the screen", &Settings::osd_speed, 1},
        {"_Disk drive (floppy)", "On the screen", &Settings::disk_lights, 2},
        {"_Tape (cassette)", "In the title bar", &Settings::tape_lights, 1},
        {"Overlay _size", "300 %", &Settings::osd_size, 300},
    };
    int writes = g_writes;
    for (const auto& c : cases) {
        menu_activate(m, find(c.choice, find(c.sub)));
        EXPECT_EQ((program_settings().*c.field).value, c.value) << c.sub;
        EXPECT_FALSE((program_settings().*c.field).overridden) << c.sub;
        EXPECT_EQ(g_writes, ++writes) << c.sub;
    }
    // The lights' choices read back in the menu's numbering.
    int n = 0;
    const MenuItem* t = menu_items(&n);
    int disk_screen = find("On the screen", find("_Disk drive (floppy)"));
    EXPECT_EQ(t[disk_screen].state(m), 1);
}

// The accessory page: Up / Down step over Auto and the 23 devices with
// wrap-around, Left / Right jump between the columns, Enter plugs the
// highlighted one in; the Input > Accessory radio items do the same.
TEST_F(MenuTest, AccessoryPageAndItemsPlugInTheChosenDevice) {
    e->input.acc.automatic = ACC_ZAPPER;
    plug_in(e->input);
    menu_open_bar(m);
    menu_open_page(m, PAGE_ACCESSORY_NOTES);
    ASSERT_EQ(m.page, PAGE_ACCESSORY_NOTES);
    EXPECT_EQ(m.accessories.row, 0);   // Auto, the choice in force
    menu_key(m, SC_UP, 0, false);
    EXPECT_EQ(m.accessories.row, kAccessoryCount);   // wrapped to the last device
    menu_key(m, SC_RIGHT, 0, false);
    EXPECT_EQ(m.accessories.row, 11);
    menu_key(m, SC_LEFT, 0, false);
    EXPECT_EQ(m.accessories.row, 23);
    for (int i = 0; i < 4; i++) menu_key(m, SC_DOWN, 0, false);   // Auto, pads, Zapper, Four Score
    menu_key(m, SC_RETURN, 0, false);
    EXPECT_EQ(e->input.acc.manual, ACC_FOUR_SCORE + 1);
    EXPECT_EQ(e->input.acc.plugged.load(), ACC_FOUR_SCORE);
    // The page draws its two columns with the highlighted row marked.
    std::vector<uint32_t> px(1440 * 720, 0);
    Canvas canvas{px.data(), 1440, 720};
    draw_menu_page(m, canvas);
    EXPECT_GT(std::count(px.begin(), px.end(), 0xFF285C80u), 1000);
    menu_key(m, SC_ESCAPE, 0, false);
    menu_activate(m, find("Auto (per game)"));
    EXPECT_EQ(e->input.acc.plugged.load(), ACC_ZAPPER);
    menu_activate(m, find("Auto (per game)") + 2 + ACC_ARKANOID);   // after Auto and the separator
    EXPECT_EQ(e->input.acc.plugged.load(), ACC_ARKANOID);
}
