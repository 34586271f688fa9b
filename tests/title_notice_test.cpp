// Notices in the window title: shown for their time, then the plain title
// again; the title is set again only when that changes.
#include <gtest/gtest.h>

#include "frontend/title_notice.h"

TEST(TitleNotice, ShownForItsTimeThenGone) {
    TitleNotice n;
    const std::string base = "VeltoNES 1.1 - Game.nes";
    EXPECT_FALSE(title_notice_changed(n, 100));
    EXPECT_EQ(title_with_notice(base, n, 100), base);

    title_notice_set(n, "save: could not write the battery save", 1000, kErrorNoticeMs, true);
    EXPECT_TRUE(title_notice_changed(n, 1000));
    EXPECT_TRUE(title_notice_shows_error(n, 4999));
    EXPECT_FALSE(title_notice_shows_error(n, 5000));
    EXPECT_FALSE(title_notice_changed(n, 1001));
    EXPECT_EQ(title_with_notice(base, n, 4999), base + " - save: could not write the battery save");
    EXPECT_TRUE(title_notice_changed(n, 5000));
    EXPECT_EQ(title_with_notice(base, n, 5000), base);

    // A new notice over a shown one is set again; tick counts may wrap.
    title_notice_set(n, "State saved", 0xFFFFFF00u, kStateNoticeMs);
    EXPECT_TRUE(title_notice_changed(n, 0xFFFFFF00u));
    EXPECT_FALSE(title_notice_shows_error(n, 0xFFFFFF00u));
    title_notice_set(n, "State loaded", 0xFFFFFF10u, kStateNoticeMs);
    EXPECT_TRUE(title_notice_changed(n, 0xFFFFFF10u));
    EXPECT_EQ(title_with_notice(base, n, 100), base + " - State loaded");
    EXPECT_EQ(title_with_notice(base, n, 2000), base);

    // Never longer than a title may be.
    title_notice_set(n, std::string(600, 'x'), 0, kErrorNoticeMs);
    EXPECT_EQ(title_with_notice(base, n, 1).size(), kMaxTitle);
}
