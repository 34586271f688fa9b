// When the running game's battery RAM is written: a few seconds after it
// last changed, at the latest a while after the first unsaved change, and
// again later after a failed write.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "services/battery_watch.h"

namespace {

constexpr int64_t kSecond = 1'000'000'000;

}  // namespace

TEST(BatteryWatch, WritesAfterQuietOrAtTheLatest) {
    std::vector<uint8_t> ram(8192, 0);
    BatteryWatch w;
    battery_watch_reset(w, ram.data(), ram.size());
    EXPECT_FALSE(battery_watch_due(w, ram.data(), ram.size(), 0));
    EXPECT_FALSE(battery_watch_due(w, ram.data(), ram.size(), 100 * kSecond));  // unchanged: never

    // One change, then quiet: due two seconds after it.
    ram[10] = 1;
    EXPECT_FALSE(battery_watch_due(w, ram.data(), ram.size(), 100 * kSecond));
    EXPECT_FALSE(battery_watch_due(w, ram.data(), ram.size(), 101 * kSecond));
    EXPECT_TRUE(battery_watch_due(w, ram.data(), ram.size(), 102 * kSecond));
    battery_watch_written(w, true, 102 * kSecond);
    EXPECT_FALSE(battery_watch_due(w, ram.data(), ram.size(), 200 * kSecond));

    // Changing every frame: due ten seconds after the first change.
    int64_t t = 300 * kSecond;
    int writes = 0;
    for (int frame = 0; frame < 60 * 25; frame++, t += kSecond / 60) {
        ram[frame % 100]++;
        if (battery_watch_due(w, ram.data(), ram.size(), t)) {
            battery_watch_written(w, true, t);
            writes++;
        }
    }
    EXPECT_EQ(writes, 2);  // at 10 s and 20 s of the 25

    // A failed write is tried again later, not on every frame.
    ram[0]++;
    t += 3 * kSecond;
    EXPECT_FALSE(battery_watch_due(w, ram.data(), ram.size(), t));
    t += 2 * kSecond;
    ASSERT_TRUE(battery_watch_due(w, ram.data(), ram.size(), t));
    battery_watch_written(w, false, t);
    EXPECT_FALSE(battery_watch_due(w, ram.data(), ram.size(), t + kSecond));
    EXPECT_FALSE(battery_watch_due(w, ram.data(), ram.size(), t + 9 * kSecond));
    EXPECT_TRUE(battery_watch_due(w, ram.data(), ram.size(), t + 10 * kSecond));
}
