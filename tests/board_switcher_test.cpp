// The 14/116 switcher boards beyond the bank table in board_latch_test.cpp:
// a chip comes back with the registers it had, mapper 14 keeps the chip's
// $8000-$FFFF handler aside as a hook identifier, and a state saved in one
// mode continues identically in a fresh emulator.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "board_test_util.h"
#include "cart/boards/mmc3.h"
#include "cart/hooks.h"
#include "core/cpu.h"
#include "services/save_state.h"
#include "services/state_check.h"

namespace {

std::vector<int> run_of(int first, int n) {
    std::vector<int> v;
    for (int i = 0; i < n; i++) v.push_back(first + i);
    return v;
}

// $A131 = 02 enters the MMC3 at its power-on registers the first time; after
// 00 (VRC2) and 02 again it has the registers it was left with.
TEST(Switcher, Mapper14MmcReturnsWithItsRegisters) {
    BoardRig rig(14, 256, 512);
    rig.power();
    rig.write(0x8000, 4);  // VRC2 PRG 0
    rig.write(0xA131, 0x02);
    EXPECT_EQ(rig.prg_banks(), (std::vector<int>{0, 1, 30, 31}));
    EXPECT_EQ(rig.chr_banks(), run_of(0, 8));
    EXPECT_TRUE(mmc3_counter_hook_installed(rig.c));
    rig.write(0x8000, 0x46);
    rig.write(0x8001, 9);
    rig.write(0x8000, 0x82);
    rig.write(0x8001, 17);
    const std::vector<int> mmc3_prg{30, 1, 9, 31};
    const std::vector<int> mmc3_chr{17, 5, 6, 7, 0, 1, 2, 3};
    EXPECT_EQ(rig.prg_banks(), (std::vector<int>{9, 1, 30, 31}));

    rig.write(0x8000, 0xC2);
    EXPECT_EQ(rig.prg_banks(), mmc3_prg);
    rig.write(0xA131, 0x00);
    EXPECT_EQ(rig.prg_banks(), (std::vector<int>{4, 1, 30, 31}));
    EXPECT_FALSE(mmc3_counter_hook_installed(rig.c));
    rig.write(0xA131, 0x02);
    EXPECT_EQ(rig.prg_banks(), mmc3_prg);
    EXPECT_EQ(rig.chr_banks(), mmc3_chr);
    EXPECT_TRUE(mmc3_counter_hook_installed(rig.c));
    // The board's own handler stays in front of the chip's.
    EXPECT_STREQ(hook_name(rig.c.m.cart.hooks[HOOK_WRITE_HIGH]), "switcher14_write_high");
}

// Mapper 116's MMC1 keeps its half-loaded shift register and its registers
// while another chip is in charge.
TEST(Switcher, Mapper116Mmc1KeepsItsShiftRegister) {
    BoardRig rig(116, 256, 256);
    rig.power();
    rig.write(0x4100, 2);
    rig.write(0xE000, 1);
    rig.write(0xE000, 1);
    rig.write(0x4100, 1);
    rig.write(0x8000, 6);  // MMC3 R6 = 3
    rig.write(0x8001, 3);
    EXPECT_EQ(rig.prg_banks(), (std::vector<int>{3, 1, 30, 31}));
    rig.write(0x4100, 2);
    EXPECT_EQ(rig.prg_banks(), (std::vector<int>{0, 1, 30, 31}));
    rig.write(0xE000, 0);
    rig.write(0xE000, 0);
    rig.write(0xE000, 0);  // fifth bit: PRG = 3
    EXPECT_EQ(rig.prg_banks(), (std::vector<int>{6, 7, 30, 31}));
}

// A set-aside handler identifier that names the board's own handler (a
// damaged state) is not followed into endless recursion.
TEST(Switcher, SetAsideNamingItselfIsIgnored) {
    BoardRig rig(14, 256, 512);
    rig.power();
    uint16_t& set_aside = *reinterpret_cast<uint16_t*>(rig.c.m.cart.board_area + 4);
    ASSERT_EQ(hook_name(set_aside), std::string("vrc24_write_high"));
    set_aside = rig.c.m.cart.hooks[HOOK_WRITE_HIGH];
    rig.write(0x8000, 4);
    EXPECT_EQ(rig.prg_banks(), (std::vector<int>{0, 1, 30, 31}));
}

// A loaded state may point the registers only at a record its board has:
// the switcher's three chip records, and no other board away from 0.
TEST(Switcher, SavedRecordOffsetIsCheckedAgainstTheBoard) {
    BoardRig rig(14, 256, 512);
    rig.power();
    auto m = std::make_unique<Machine>(rig.c.m);
    const struct {
        uint16_t offset;
        bool valid;
    } cases[] = {{0, true}, {0x400, true}, {0x800, true}, {0xC00, true}, {0x408, false}, {0x1FF8, false}};
    for (const auto& k : cases) {
        m->cart.board_regs_offset = k.offset;
        EXPECT_EQ(machine_block_valid(rig.c, *m), k.valid) << k.offset;
    }
    BoardRig mmc3(4, 256, 256);
    mmc3.power();
    auto other = std::make_unique<Machine>(mmc3.c.m);
    other->cart.board_regs_offset = 0x400;
    EXPECT_FALSE(machine_block_valid(mmc3.c, *other));
}

// A program that renders with sprites at $1000 (the MMC3 counter runs) and
// loops; its copy in every 8 KB bank keeps it running whatever is mapped.
std::vector<uint8_t> looping_bank() {
    std::vector<uint8_t> bank(0x2000, 0xEA);
    const uint8_t code[] = {
        0x78, 0xD8, 0xA2, 0xFF, 0x9A,  // SEI CLD LDX #$FF TXS
        0xA9, 0x08, 0x8D, 0x00, 0x20,  // LDA #$08 STA $2000
        0xA9, 0x18, 0x8D, 0x01, 0x20,  // LDA #$18 STA $2001
        0xE6, 0x10, 0x4C, 0x0F, 0xE0,  // loop: INC $10 JMP loop
    };
    std::copy(std::begin(code), std::end(code), bank.begin());
    for (uint16_t v : {0x1FFA, 0x1FFC, 0x1FFE}) {
        bank[v] = 0x00;
        bank[v + 1] = 0xE0;
    }
    return bank;
}

struct StateCase {
    int mapper;
    std::vector<std::pair<uint16_t, uint8_t>> before_save;  // leaves the board in the mode under test
    std::vector<std::pair<uint16_t, uint8_t>> after_load;
};

class SwitcherSaveState : public ::testing::TestWithParam<StateCase> {};

// Saved in one mode, loaded into a fresh emulator: the same writes and
// frames give the same machine record as in the emulator that saved.
TEST_P(SwitcherSaveState, FreshEmulatorContinuesIdentically) {
    const StateCase& k = GetParam();
    auto make = [&]() {
        auto t = std::make_unique<TestMachine>(256, 256, k.mapper);
        const std::vector<uint8_t> bank = looping_bank();
        for (uint32_t i = 0; i < t->cart.prg_size; i += 0x2000)
            std::copy(bank.begin(), bank.end(), t->cart.image.begin() + t->cart.prg_offset + i);
        for (uint32_t i = 0; i < t->cart.chr_size; i++)
            t->cart.image[t->cart.chr_offset + i] = static_cast<uint8_t>(i * 37 + (i >> 10));
        t->cart.loaded = true;
        t->cart.game_crc = 0x53570000u + static_cast<uint32_t>(k.mapper);
        t->power();
        return t;
    };
    auto frames = [](TestMachine& t, int n) {
        for (int i = 0; i < n; i++) {
            t.c.m.frame_done = 0;
            run_cpu(t.c);
        }
    };
    auto writes = [](TestMachine& t, const std::vector<std::pair<uint16_t, uint8_t>>& list) {
        for (const auto& [address, value] : list) {
            clock_tick(t.c);  // never on the cycle after the previous write (the MMC1 ignores those)
            cpu_write(t.c, address, value);
        }
    };

    auto first = make();
    frames(*first, 3);
    writes(*first, k.before_save);
    frames(*first, 3);
    const std::string saved = state_bytes(first->c, first->cart);
    writes(*first, k.after_load);
    frames(*first, 5);

    auto second = make();
    ASSERT_TRUE(load_state_bytes(second->c, second->cart, reinterpret_cast<const uint8_t*>(saved.data()),
                                 saved.size()));
    writes(*second, k.after_load);
    frames(*second, 5);
    EXPECT_EQ(std::memcmp(&first->c.m, &second->c.m, sizeof(Machine)), 0);
    for (int i = 0; i < 4; i++)
        EXPECT_EQ(first->c.links.prg[i] - first->cart.image.data(), second->c.links.prg[i] - second->cart.image.data());
    for (int i = 0; i < 8; i++)
        EXPECT_EQ(first->c.links.chr[i] - first->cart.image.data(), second->c.links.chr[i] - second->cart.image.data());
    EXPECT_EQ(first->c.m.ram[0x10], second->c.m.ram[0x10]);
}

const StateCase kStateCases[] = {
    // 14 saved in the MMC3 with the counter on, then back to the kept VRC2 and again to the MMC3.
    {14,
     {{0x8000, 5}, {0xA131, 0x0A}, {0x8000, 0x46}, {0x8001, 3}, {0xC000, 4}, {0xC001, 0}, {0xE001, 0}},
     {{0x8001, 7}, {0xA131, 0x00}, {0x8000, 2}, {0xA131, 0xA2}, {0x8000, 0x82}, {0x8001, 9}}},
    // 14 saved in the VRC2 after a visit to the MMC3.
    {14,
     {{0xA131, 0x02}, {0x8000, 6}, {0x8001, 12}, {0xA131, 0x00}, {0xB000, 3}, {0x9000, 1}},
     {{0xA000, 5}, {0xA131, 0x02}, {0x8000, 7}, {0x8001, 2}}},
    // 116 saved in the MMC1 with a half-loaded shift register.
    {116,
     {{0x8000, 6}, {0x8001, 3}, {0x4100, 2}, {0xE000, 1}, {0xE000, 0}},
     {{0xE000, 1}, {0xE000, 0}, {0xE000, 0}, {0x4100, 1}, {0x8001, 11}, {0x4100, 0}, {0x8000, 4}}},
};

INSTANTIATE_TEST_SUITE_P(Modes, SwitcherSaveState, ::testing::ValuesIn(kStateCases));

}  // namespace
