// The "Display > Video filters" page without a window: lists that preview
// the highlighted value and restore the old one on Escape, choosing writes,
// the Preset row's stepping, tick boxes, "All filters off", typing a
// preset's name, and drawing inside the canvas.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/emu_thread.h"
#include "ines_file.h"
#include "menu/canvas.h"
#include "menu/menu.h"
#include "menu/menu_keys.h"
#include "video/palette.h"
#include "video/video_presets.h"

namespace {

class FiltersPage : public testing::Test {
protected:
    std::unique_ptr<Emulator> e = make_emulator();
    Menu m;
    TempDir dir;
    VideoSettings saved_settings = video_settings();
    VideoPresetState saved_presets = video_presets();

    void SetUp() override {
        m.emu = e.get();
        video_settings() = VideoSettings{};
        video_presets() = VideoPresetState{};
        video_presets().presets_path = dir.file("veltones-presets.cfg");
        written();
        menu_open_bar(m);
        int n = 0;
        const MenuItem* items = menu_items(&n);
        for (int i = 0; i < n; i++)
            if (items[i].label && std::strcmp(items[i].label, "Video _filters...") == 0) menu_activate(m, i);
    }
    void TearDown() override {
        video_settings() = saved_settings;
        video_presets() = saved_presets;
    }
    // Whether the settings file was asked to be written since the last call.
    static bool written() { return palette_state().settings_changed.exchange(false); }
    void keys(std::initializer_list<int> scancodes, int mods = 0) {
        for (int sc : scancodes) menu_key(m, sc, mods, false);
    }
};

}  // namespace

// Hovering (keys here) over the Filter list changes the preview at once and
// writes nothing; Escape restores the filter that was set and the page stays.
TEST_F(FiltersPage, ListPreviewsAndEscapeRestores) {
    ASSERT_EQ(m.page, PAGE_VIDEO_FILTERS);
    video_settings().filter = 3;
    keys({SC_DOWN, SC_RETURN});
    ASSERT_TRUE(m.filters.list_open);
    keys({SC_DOWN});
    EXPECT_EQ(video_settings().filter, 4);
    keys({SC_DOWN, SC_DOWN});
    EXPECT_EQ(video_settings().filter, 6);
    keys({SC_DOWN});
    EXPECT_EQ(video_settings().filter, 10);  // the menu order: the signal filters last
    EXPECT_FALSE(written());
    keys({SC_ESCAPE});
    EXPECT_FALSE(m.filters.list_open);
    EXPECT_EQ(video_settings().filter, 3);
    EXPECT_EQ(m.page, PAGE_VIDEO_FILTERS);
    // Chosen with Enter, the value stays and the settings are written.
    keys({SC_RETURN, SC_END, SC_RETURN});
    EXPECT_EQ(video_settings().filter, 9);
    EXPECT_TRUE(written());
    // A preset hovered in the Preset list, then cancelled: every setting is back.
    keys({SC_UP, SC_RETURN, SC_DOWN, SC_DOWN});
    EXPECT_EQ(current_preset(), 2);
    keys({SC_ESCAPE});
    EXPECT_EQ(video_settings().filter, 9);
    EXPECT_EQ(current_preset(), -1);
    // The menu closed (F11) with a preview showing: the old look comes back.
    keys({SC_RETURN, SC_DOWN, SC_DOWN});
    EXPECT_EQ(current_preset(), 2);
    menu_toggle(m);
    EXPECT_FALSE(m.open);
    EXPECT_EQ(video_settings().filter, 9);
    EXPECT_FALSE(m.filters.list_open);
}

// Left / Right: the Preset row steps presets (from Custom it starts at the
// first), sliders step, tick boxes toggle on Enter, "All filters off" clears.
TEST_F(FiltersPage, RowsStepTickAndClear) {
    video_settings().glow = 7;  // Custom
    keys({SC_RIGHT});
    EXPECT_EQ(current_preset(), 0);
    keys({SC_RIGHT, SC_RIGHT});
    EXPECT_EQ(current_preset(), 2);
    keys({SC_LEFT, SC_LEFT, SC_LEFT});
    EXPECT_EQ(current_preset(), kReadyPresetCount - 1);
    m.filters.row = 3;  // Scanlines
    keys({SC_RIGHT});
    EXPECT_EQ(video_settings().scanlines, 1);
    m.filters.row = 8;  // Vignette, a tick box
    int before = video_settings().vignette;
    keys({SC_RETURN});
    EXPECT_EQ(video_settings().vignette, 1 - before);
    EXPECT_FALSE(m.filters.list_open);
    m.filters.row = 14;
    keys({SC_RETURN});
    EXPECT_EQ(current_preset(), 0);
    m.filters.row = 15;
    keys({SC_RETURN});
    EXPECT_EQ(m.page, PAGE_NONE);
}

// My presets: "Save as a new preset" saves and starts typing its name; the
// typed name (Shift and Caps Lock for capitals) is stored on Enter, and
// Escape leaves the name as it was.
TEST_F(FiltersPage, SaveAsNewAndTypeAName) {
    preset_apply(13);
    m.filters.row = 13;
    keys({SC_RETURN, SC_RETURN});
    ASSERT_EQ(video_presets().user_count, 1);
    ASSERT_TRUE(m.filters.typing);
    EXPECT_EQ(m.filters.typed, "My preset 1");
    for (int i = 0; i < 11; i++) keys({SC_BACKSPACE});
    keys({SC_A + ('g' - 'a')}, MOD_SHIFT);
    keys({SC_A + ('r' - 'a'), SC_A + ('e' - 'a')});
    keys({SC_A + ('e' - 'a')}, MOD_CAPS);
    keys({SC_A + ('n' - 'a')}, MOD_CAPS | MOD_SHIFT);
    keys({SC_SPACE, SC_2, SC_SPACE, SC_RETURN});
    EXPECT_FALSE(m.filters.typing);
    EXPECT_STREQ(video_presets().user[0].name, "GreEn 2");
    EXPECT_EQ(current_preset(), kReadyPresetCount);
    // Rename, typed and dropped with Escape.
    keys({SC_RETURN, SC_DOWN, SC_DOWN, SC_RETURN});
    ASSERT_TRUE(m.filters.typing);
    keys({SC_BACKSPACE, SC_ESCAPE});
    EXPECT_STREQ(video_presets().user[0].name, "GreEn 2");
    // The file holds it.
    video_presets().user_count = 0;
    user_presets_load();
    EXPECT_EQ(video_presets().user_count, 1);
    EXPECT_STREQ(video_presets().user[0].name, "GreEn 2");
}

// The page with a list open, drawn on the canvas sizes the menu uses.
TEST_F(FiltersPage, DrawingStaysInsideTheCanvas) {
    keys({SC_RETURN});  // the Preset list: more items than fit
    ASSERT_TRUE(m.filters.list_open);
    keys({SC_END});
    for (int h : {720, 1440}) {
        std::vector<uint32_t> px(static_cast<size_t>(1440) * h, 0);
        Canvas c{px.data(), 1440, h};
        m.mouse_x = 100;
        m.mouse_y = 200;
        m.mouse_still_since = 0;
        draw_menu_page(m, c);
        EXPECT_EQ(px[0], 0xFF2B2B30u);
    }
}
