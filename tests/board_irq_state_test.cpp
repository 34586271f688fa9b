// Save states over the boards with interrupt counters: a small program sets
// up each board's counter and acknowledges and re-arms it from its IRQ
// handler while the picture unit renders. A state saved in the middle and
// loaded again (into the same machine and into a second one on its own copy
// of the game) continues byte for byte as the first run did.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/cpu.h"
#include "services/save_state.h"
#include "test_machine.h"

namespace {

using Writes = std::vector<std::pair<uint16_t, uint8_t>>;

struct StateCase {
    int mapper;
    Writes init;  // run once at reset
    Writes ack;   // run by the IRQ handler
    uint32_t prg_kb = 256;
    uint32_t chr_kb = 256;  // 0: CHR RAM of chr_ram_kb
    uint32_t chr_ram_kb = 8;
};

// The program, the same in every 8 KB bank so that any banking keeps it at
// $F000: walk the init table at $F100, turn on rendering (sprites from
// $1000 so A12 rises every line), then loop counting $10. The IRQ handler
// counts $11 and walks the acknowledge table at $F180. A table holds
// (address low, address high, value) triples and ends with address high 0.
const std::vector<std::pair<uint16_t, std::vector<uint8_t>>> kProgram = {
    {0xF000, {0x78, 0xA2, 0xFF, 0x9A,                    // SEI; LDX #$FF; TXS
              0xA9, 0x00, 0x85, 0x02, 0xA9, 0xF1, 0x85, 0x03,  // ($02) = $F100
              0x20, 0x40, 0xF0,                          // JSR walk
              0xA9, 0x08, 0x8D, 0x00, 0x20,              // LDA #$08; STA $2000
              0x58,                                      // CLI
              0xA9, 0x1E, 0x8D, 0x01, 0x20,              // loop: LDA #$1E; STA $2001
              0xE6, 0x10,                                // INC $10
              0x4C, 0x15, 0xF0}},                        // JMP loop
    {0xF040, {0xA0, 0x00,                                // walk: LDY #0
              0xC8, 0xB1, 0x02, 0xF0, 0x14,              // next: INY; LDA ($02),Y; BEQ done
              0x85, 0x01, 0x88, 0xB1, 0x02, 0x85, 0x00,  // STA $01; DEY; LDA ($02),Y; STA $00
              0xC8, 0xC8, 0xB1, 0x02,                    // INY; INY; LDA ($02),Y
              0xA2, 0x00, 0x81, 0x00,                    // LDX #0; STA ($00,X)
              0xC8, 0x4C, 0x42, 0xF0,                    // INY; JMP next
              0xEA, 0x60}},                              // done: RTS
    {0xF080, {0x48, 0x8A, 0x48, 0x98, 0x48,              // save A, X, Y
              0xE6, 0x11,                                // INC $11
              0xA9, 0x80, 0x85, 0x02, 0xA9, 0xF1, 0x85, 0x03,  // ($02) = $F180
              0x20, 0x40, 0xF0,                          // JSR walk
              0x68, 0xA8, 0x68, 0xAA, 0x68, 0x40}},      // restore; RTI
    {0xF098, {0x40}},                                    // NMI: RTI
    {0xFFFA, {0x98, 0xF0, 0x00, 0xF0, 0x80, 0xF0}},
};

std::vector<uint8_t> table_bytes(const Writes& writes) {
    std::vector<uint8_t> t;
    for (const auto& w : writes) {
        t.push_back(static_cast<uint8_t>(w.first));
        t.push_back(static_cast<uint8_t>(w.first >> 8));
        t.push_back(w.second);
    }
    t.insert(t.end(), {0, 0, 0});
    return t;
}

std::unique_ptr<TestMachine> make_machine(const StateCase& k) {
    auto t = std::make_unique<TestMachine>(k.prg_kb, k.chr_kb, k.mapper);
    Cartridge& cart = t->cart;
    if (k.chr_kb == 0) cart.chr_size = k.chr_ram_kb * 1024;
    uint8_t* prg = cart.image.data() + cart.prg_offset;
    const auto init = table_bytes(k.init), ack = table_bytes(k.ack);
    for (uint32_t bank = 0; bank < cart.prg_size / 0x2000; bank++) {
        uint8_t* b = prg + bank * 0x2000;
        for (const auto& [address, bytes] : kProgram) std::memcpy(b + (address & 0x1FFF), bytes.data(), bytes.size());
        std::memcpy(b + 0x1100, init.data(), init.size());
        std::memcpy(b + 0x1180, ack.data(), ack.size());
    }
    if (!cart.chr_is_ram)
        for (uint32_t i = 0; i < cart.chr_size; i++)
            cart.image[cart.chr_offset + i] = static_cast<uint8_t>(i * 7 + (i >> 10));
    cart.loaded = true;
    cart.game_crc = 0x5EED0000u + static_cast<uint32_t>(k.mapper);
    t->power();
    return t;
}

void frames(TestMachine& t, int n) {
    for (int i = 0; i < n; i++) {
        t.c.m.frame_done = 0;
        run_cpu(t.c);
    }
}

class IrqBoardStates : public ::testing::TestWithParam<StateCase> {};

}  // namespace

TEST_P(IrqBoardStates, LoadedStateContinuesIdentically) {
    const StateCase& k = GetParam();
    auto a = make_machine(k);
    frames(*a, 12);
    const std::string saved = state_bytes(a->c, a->cart);
    frames(*a, 12);
    auto first = std::make_unique<Machine>(a->c.m);
    if (!k.ack.empty()) {
        EXPECT_GT(first->ram[0x11], 0) << "the program saw no IRQ on mapper " << k.mapper;
    }

    const auto* data = reinterpret_cast<const uint8_t*>(saved.data());
    ASSERT_TRUE(load_state_bytes(a->c, a->cart, data, saved.size()));
    frames(*a, 12);
    EXPECT_EQ(std::memcmp(&a->c.m, first.get(), sizeof(Machine)), 0) << "mapper " << k.mapper;

    auto b = make_machine(k);  // another run with its own copy of the game
    ASSERT_TRUE(load_state_bytes(b->c, b->cart, data, saved.size()));
    frames(*b, 12);
    EXPECT_EQ(std::memcmp(&b->c.m, first.get(), sizeof(Machine)), 0) << "mapper " << k.mapper;
}

INSTANTIATE_TEST_SUITE_P(
    Boards, IrqBoardStates,
    ::testing::Values(
        StateCase{16, {{0x8008, 2}, {0x8001, 3}, {0x800B, 0x00}, {0x800C, 0x10}, {0x800A, 1}}, {{0x800A, 1}}},
        StateCase{153, {{0x8008, 2}, {0x800B, 0x00}, {0x800C, 0x10}, {0x800A, 1}}, {{0x800A, 1}}, 512, 0},
        StateCase{157, {{0x800B, 0x00}, {0x800C, 0x10}, {0x800A, 1}}, {{0x800A, 1}}},
        StateCase{159, {{0x6005, 7}, {0x800B, 0x00}, {0x800C, 0x10}, {0x800A, 1}, {0x800D, 0x60}, {0x800D, 0x40}},
                  {{0x800A, 1}}},
        StateCase{18, {{0xA000, 5}, {0xE000, 0}, {0xE001, 0}, {0xE002, 1}, {0xE003, 0}, {0xF000, 0}, {0xF001, 1}},
                  {{0xF000, 0}}},
        StateCase{33, {{0x8000, 2}, {0x8002, 1}, {0xA000, 3}}, {}},
        StateCase{48, {{0x8002, 1}, {0xC000, 0xF0}, {0xC001, 0}, {0xC002, 0}}, {{0xC003, 0}, {0xC002, 0}}},
        StateCase{64, {{0x8000, 0}, {0x8001, 4}, {0xC000, 20}, {0xC001, 0}, {0xE001, 0}}, {{0xE000, 0}, {0xE001, 0}}},
        StateCase{158, {{0x8000, 0}, {0x8001, 0x84}, {0xC000, 20}, {0xC001, 1}, {0xE001, 0}},
                  {{0xE000, 0}, {0xE001, 0}}},
        StateCase{65, {{0x9005, 0x10}, {0x9006, 0}, {0x9004, 0}, {0x9003, 0x80}}, {{0x9004, 0}, {0x9003, 0x80}}},
        StateCase{67, {{0xC800, 0x10}, {0xC800, 0}, {0xD800, 0x10}}, {{0xC800, 0x10}, {0xC800, 0}, {0xD800, 0x10}}},
        StateCase{6, {{0x4502, 0}, {0x4503, 0xF0}}, {{0x4502, 0}, {0x4503, 0xF0}}, 256, 0, 32},
        StateCase{8, {{0x8000, 0x09}}, {}, 256, 64},
        StateCase{17, {{0x4510, 3}, {0x4502, 0}, {0x4503, 0xF0}}, {{0x4502, 0}, {0x4503, 0xF0}}},
        StateCase{90, {{0xD000, 0}, {0xC001, 0x44}, {0xC005, 0xF0}, {0xC003, 0}},
                  {{0xC002, 0}, {0xC005, 0xF0}, {0xC003, 0}}},
        StateCase{209, {{0xD000, 0x20}, {0xC001, 0x84}, {0xC005, 0x10}, {0xC003, 0}},
                  {{0xC002, 0}, {0xC005, 0x10}, {0xC003, 0}}},
        StateCase{211, {{0xB000, 3}, {0xC001, 0x40}, {0xC005, 0xFE}, {0xC003, 0}},
                  {{0xC002, 0}, {0xC005, 0xFE}, {0xC003, 0}}},
        StateCase{35, {{0xC001, 0x44}, {0xC005, 0xF0}, {0xC003, 0}}, {{0xC002, 0}, {0xC005, 0xF0}, {0xC003, 0}}},
        StateCase{83, {{0x8100, 0x80}, {0x8200, 0}, {0x8201, 0xF0}}, {{0x8200, 0}, {0x8201, 0xF0}}},
        StateCase{264, {{0x8C18, 1}, {0x8400, 0x80}, {0x8800, 0xF0}, {0x8801, 0xFF}}, {{0x8800, 0xF0}, {0x8801, 0xFF}}},
        StateCase{142, {{0x8000, 0}, {0x9000, 0}, {0xA000, 0}, {0xB000, 0xF}, {0xC000, 1}}, {{0xD000, 0}}},
        StateCase{56, {{0xE000, 1}, {0xF000, 3}, {0x8000, 0}, {0x9000, 0}, {0xA000, 0}, {0xB000, 0xF}, {0xC000, 1}},
                  {{0xD000, 0}}},
        StateCase{40, {{0xE000, 2}, {0x8000, 0}, {0xA000, 0}}, {{0x8000, 0}, {0xA000, 0}}, 64, 8},
        StateCase{42, {{0xE002, 2}}, {{0xE002, 0}, {0xE002, 2}}, 128, 64},
        StateCase{50, {{0x4120, 1}}, {{0x4120, 0}, {0x4120, 1}}, 128, 8},
        StateCase{303, {{0x4020, 0}, {0x4021, 0x10}}, {{0x4020, 0}, {0x4021, 0x10}}, 128, 8},
        StateCase{304, {{0x4068, 1}}, {{0x4068, 1}}, 64, 8},
        StateCase{91, {{0x7003, 0}}, {{0x7002, 0}, {0x7003, 0}}, 128},
        StateCase{106, {{0x800E, 0}, {0x800F, 0xF0}}, {{0x800D, 0}, {0x800E, 0}, {0x800F, 0xF0}}, 256, 128},
        StateCase{117, {{0xC001, 0x10}, {0xC003, 0}, {0xE000, 1}}, {{0xE000, 1}, {0xC003, 0}}},
        StateCase{168, {{0xC000, 0}}, {{0xC000, 4}, {0xC000, 0}}, 64, 0, 64},
        StateCase{183, {{0xF000, 0}, {0xF004, 0xE}, {0xF008, 1}}, {{0xF008, 0}, {0xF004, 0xE}, {0xF008, 1}}},
        StateCase{222, {{0xF000, 0xF0}, {0xF001, 0}, {0xF002, 0}}, {{0xF001, 0}, {0xF002, 0}}},
        StateCase{266, {{0xF004, 0xF}, {0xF008, 2}}, {{0xF008, 0}, {0xF004, 0xF}, {0xF008, 2}}},
        StateCase{284, {{0xC000, 1}, {0x800A, 0x04}, {0x8008, 0}, {0x8009, 0x90}}, {{0x8009, 0x90}}, 128, 32},
        StateCase{298, {{0xF000, 0}, {0xF002, 8}, {0xF001, 2}}, {{0xF003, 0}, {0xF001, 2}}},
        StateCase{529, {{0xF000, 0}, {0xF001, 8}, {0xF002, 2}}, {{0xF003, 1}}},
        StateCase{163, {{0x5000, 0x80}, {0x5200, 0}}, {}, 1024, 0}),
    [](const ::testing::TestParamInfo<StateCase>& i) { return "mapper_" + std::to_string(i.param.mapper); });
