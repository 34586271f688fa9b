#include <gtest/gtest.h>

#include "frontend/view_geometry.h"

TEST(ViewGeometry, PictureRectangle) {
    struct Case {
        Rect area;
        bool stretch;
        Rect want;
    };
    const Case cases[] = {
        {{0, 0, 1000, 1000}, false, {0, 90, 1000, 820}},
        {{0, 0, 1000, 1000}, true, {0, 0, 1000, 1000}},
        {{0, 0, 768, 720}, false, {0, 45, 768, 630}},
        {{0, 0, 1920, 1080}, false, {302, 0, 1316, 1080}},
        {{10, 20, 200, 100}, false, {49, 20, 121, 100}},
    };
    for (const Case& k : cases) {
        Rect r = picture_rect(k.area, k.stretch);
        EXPECT_EQ(r, k.want) << r.x << "," << r.y << " " << r.w << "x" << r.h;
    }
}

TEST(ViewGeometry, MenuGrowth) {
    Rect grown;
    // 768 x 720 centred on a 1920 x 1080 display: grows to 1440 x 720 around its centre.
    ASSERT_TRUE(menu_grow_rect({576, 180, 768, 720}, {0, 0, 1920, 1080}, grown));
    EXPECT_EQ(grown, (Rect{240, 180, 1440, 720}));
    // A 1280 x 800 usable area gives a 1264 x 632 target; the window keeps its height.
    ASSERT_TRUE(menu_grow_rect({256, 40, 768, 720}, {0, 0, 1280, 800}, grown));
    EXPECT_EQ(grown.w, 1264);
    EXPECT_EQ(grown.h, 720);
    EXPECT_EQ(grown.x, 8);
    EXPECT_EQ(grown.y, 40);
    // Already big enough: nothing happens.
    EXPECT_FALSE(menu_grow_rect({0, 0, 1500, 800}, {0, 0, 1920, 1080}, grown));
}

TEST(ViewGeometry, CanvasHeightAndVolume) {
    EXPECT_EQ(canvas_height(0, 500), 720);
    EXPECT_EQ(canvas_height(1440, 720), 720);
    EXPECT_EQ(canvas_height(1000, 1000), 1440);
    EXPECT_EQ(canvas_height(1000, 700), 1008);
    EXPECT_EQ(scale_volume(32767, 100), 32767);  // 32774 before the clamp
    EXPECT_EQ(scale_volume(16384, 100), 16387);
    EXPECT_EQ(scale_volume(32767, 200), 32767);
    EXPECT_EQ(scale_volume(-32768, 200), -32768);
    EXPECT_EQ(scale_volume(1000, 50), (1000 * 50 * 1311) >> 17);
}
