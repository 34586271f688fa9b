// VRC7: banking and register pairs, and the FM chip's key-on / key-off
// behaviour and release rates.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "board_test_util.h"
#include "cart/boards/vrc7_audio.h"

namespace {

TEST(Vrc7, BankingThroughEitherAddressLine) {
    for (uint16_t second : {0x08, 0x10}) {
        BoardRig rig(85, 256, 256);
        rig.power();
        rig.write(0x8000, 3);
        rig.write(0x8000 | second, 0x44);
        rig.write(0x9000, 5);
        EXPECT_EQ(rig.prg_banks(), (std::vector<int>{3, 4, 5, 31})) << second;
        for (int i = 0; i < 8; i++)
            rig.write(static_cast<uint16_t>(0xA000 + (i / 2) * 0x1000 + (i & 1) * second), static_cast<uint8_t>(0x20 + i));
        EXPECT_EQ(rig.chr_banks(), (std::vector<int>{0x20, 0x21, 0x22, 0x23, 0x24, 0x25, 0x26, 0x27})) << second;
        rig.write(0xE000, 0x03);
        EXPECT_EQ(rig.nametable_pages(), kSingleBPages);
        EXPECT_EQ(rig.c.m.cart.prg_ram_enabled, 0);
        rig.write(0xE000, 0x81);
        EXPECT_EQ(rig.nametable_pages(), kHorizontalPages);
        EXPECT_EQ(rig.c.m.cart.prg_ram_enabled, 1);
        // IRQ: latch FE, cycle mode.
        rig.write(0xE000 | second, 0xFE);
        rig.write(0xF000, 0x06);
        rig.c.links.cpu_cycle(rig.c);
        rig.c.links.cpu_cycle(rig.c);
        EXPECT_TRUE(rig.c.m.irq_lines & IRQ_CART);
        rig.write(0xF000 | second, 0);
        EXPECT_FALSE(rig.c.m.irq_lines & IRQ_CART);
    }
}

void reg(Vrc7Audio& a, uint8_t r, uint8_t v) {
    vrc7_write(a, 0, r);
    vrc7_write(a, 1, v);
}

// Peak output level over `n` CPU cycles.
float peak(Vrc7Audio& a, int n) {
    float p = 0.0f;
    for (int i = 0; i < n; i++) p = std::max(p, std::fabs(vrc7_audio_step(a)));
    return p;
}

TEST(Vrc7Audio, KeyOnSoundsAndKeyOffFadesToSilence) {
    Vrc7Audio a;
    vrc7_audio_reset(a);
    EXPECT_EQ(peak(a, 36 * 50), 0.0f);
    // User patch: a plain sine carrier (modulator fully attenuated) with
    // the fastest attack and release.
    const uint8_t patch[8] = {0x21, 0x21, 0x3F, 0x00, 0xFF, 0xFF, 0x0F, 0x0F};
    for (int i = 0; i < 8; i++) reg(a, static_cast<uint8_t>(i), patch[i]);
    reg(a, 0x30, 0x00);  // user instrument, full volume
    reg(a, 0x10, 0xAC);
    reg(a, 0x20, 0x14);  // key on, block 2
    EXPECT_EQ(a.ch[0].op[1].env_state, VRC7_ATTACK);
    float on = peak(a, 36 * 2000);
    EXPECT_GT(on, 0.02f);
    reg(a, 0x20, 0x04);  // key off
    EXPECT_EQ(a.ch[0].op[1].env_state, VRC7_RELEASE);
    for (int i = 0; i < 36 * 200000 && a.ch[0].op[1].env_state != VRC7_OFF; i++) vrc7_audio_step(a);
    EXPECT_EQ(a.ch[0].op[1].env_state, VRC7_OFF);
    EXPECT_LT(peak(a, 36 * 100), on * 0.01f);
    // A write that leaves the key bit alone does not restart the note.
    reg(a, 0x20, 0x06);
    EXPECT_EQ(a.ch[0].op[1].env_state, VRC7_OFF);
}

// Updates from key-off until the carrier is off.
int release_updates(bool channel_sustain) {
    Vrc7Audio a;
    vrc7_audio_reset(a);
    // User patch: sustained carrier (EG type), attack F, decay F, sustain
    // level 0 (stays at full), release F.
    const uint8_t patch[8] = {0x21, 0x21, 0x3F, 0x00, 0xFF, 0xFF, 0x0F, 0x0F};
    for (int i = 0; i < 8; i++) reg(a, static_cast<uint8_t>(i), patch[i]);
    reg(a, 0x30, 0x00);
    reg(a, 0x10, 0x80);
    const uint8_t sus = channel_sustain ? 0x20 : 0x00;
    reg(a, 0x20, static_cast<uint8_t>(0x14 | sus));  // block 2: key-scale index 4
    for (int i = 0; i < 36 * 100; i++) vrc7_audio_step(a);
    EXPECT_EQ(a.ch[0].op[1].env_state, VRC7_SUSTAIN);
    reg(a, 0x20, static_cast<uint8_t>(0x04 | sus));
    int n = 0;
    while (a.ch[0].op[1].env_state != VRC7_OFF && n < 1000000) {
        for (int i = 0; i < 36; i++) vrc7_audio_step(a);
        n++;
    }
    return n;
}

TEST(Vrc7Audio, SustainBitReleasesAtRateFive) {
    // Rate 15 with key-scale 4 / 4 = 1: step 61; rate 5: step 21. Each step
    // of 4 doubles the speed, so the release from 0 to 96 dB takes
    // 96 / (0.00004916 x 2^((r - 4) / 4)) updates.
    auto expected = [](int r) { return 96.0 / (0.00004916 * std::pow(2.0, (r - 4) / 4.0)); };
    EXPECT_NEAR(release_updates(false), expected(61), expected(61) * 0.03);
    EXPECT_NEAR(release_updates(true), expected(21), expected(21) * 0.03);
}

}  // namespace
