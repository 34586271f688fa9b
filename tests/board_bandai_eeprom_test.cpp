// The serial EEPROMs of the Bandai LZ93D50 boards, driven the way a game
// drives them: SCL, SDA and the SDA release bit through register D
// ($800D), the chip's answer in bit 4 of $6000. The bytes end up in the
// battery save file and come back after a restart.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "board_test_util.h"
#include "core/bus.h"
#include "loader_fixture.h"

namespace {

// The game's side of the two-wire bus.
struct I2cMaster {
    Console& c;
    bool lsb_first;  // X24C01 bit order

    void lines(bool scl, bool sda, bool release = false) {
        clock_tick(c);
        cpu_write(c, 0x800D, static_cast<uint8_t>((release ? 0x80 : 0) | (sda ? 0x40 : 0) | (scl ? 0x20 : 0)));
    }
    bool sda_in() {
        clock_tick(c);
        return cpu_read(c, 0x6000) & 0x10;
    }
    void start() {
        lines(0, 1);
        lines(1, 1);
        lines(1, 0);
        lines(0, 0);
    }
    void stop() {
        lines(0, 0);
        lines(1, 0);
        lines(1, 1);
    }
    void send_bit(bool b) {
        lines(0, b);
        lines(1, b);
        lines(0, b);
    }
    // True when the chip acknowledged.
    bool send_byte(uint8_t v) {
        for (int i = 0; i < 8; i++) send_bit(lsb_first ? (v >> i) & 1 : (v >> (7 - i)) & 1);
        lines(0, 1, true);
        lines(1, 1, true);
        bool ack = !sda_in();
        lines(0, 1, true);
        return ack;
    }
    uint8_t read_byte(bool ack) {
        uint8_t v = 0;
        for (int i = 0; i < 8; i++) {
            lines(1, 1, true);
            bool b = sda_in();
            lines(0, 1, true);
            if (lsb_first)
                v = static_cast<uint8_t>(v | (b << i));
            else
                v = static_cast<uint8_t>((v << 1) | b);
        }
        send_bit(!ack);
        return v;
    }

    // 24C02 transfers.
    bool write_24c02(uint8_t address, const std::vector<uint8_t>& bytes) {
        start();
        bool ok = send_byte(0xA0) && send_byte(address);
        for (uint8_t b : bytes) ok = send_byte(b) && ok;
        stop();
        return ok;
    }
    std::vector<uint8_t> read_24c02(uint8_t address, int n) {
        start();
        EXPECT_TRUE(send_byte(0xA0));
        EXPECT_TRUE(send_byte(address));
        start();  // repeated START, then the read
        EXPECT_TRUE(send_byte(0xA1));
        std::vector<uint8_t> out;
        for (int i = 0; i < n; i++) out.push_back(read_byte(i + 1 < n));
        stop();
        return out;
    }

    // X24C01 transfers: address and R/W in one byte.
    bool write_x24c01(uint8_t address, const std::vector<uint8_t>& bytes) {
        start();
        bool ok = send_byte(address & 0x7F);
        for (uint8_t b : bytes) ok = send_byte(b) && ok;
        stop();
        return ok;
    }
    std::vector<uint8_t> read_x24c01(uint8_t address, int n) {
        start();
        EXPECT_TRUE(send_byte(static_cast<uint8_t>(0x80 | address)));
        std::vector<uint8_t> out;
        for (int i = 0; i < n; i++) out.push_back(read_byte(i + 1 < n));
        stop();
        return out;
    }
};

using Bytes = std::vector<uint8_t>;

}  // namespace

TEST(BandaiEeprom, Chip24C02WritesAndReadsBack) {
    BoardRig rig(16, 256, 256);
    rig.t.cart.has_battery = true;  // iNES 1.0 mapper 16 with a battery: 24C02
    rig.power();
    I2cMaster bus{rig.c, false};
    ASSERT_TRUE(bus.write_24c02(0x10, {0x11, 0x22, 0x33}));
    EXPECT_EQ(bus.read_24c02(0x10, 3), (Bytes{0x11, 0x22, 0x33}));
    EXPECT_EQ(Bytes(rig.c.m.cart.prg_ram + 0x10, rig.c.m.cart.prg_ram + 0x13), (Bytes{0x11, 0x22, 0x33}));
    // Sequential reads run through the whole chip and wrap at its end.
    ASSERT_TRUE(bus.write_24c02(0xFF, {0x99}));
    ASSERT_TRUE(bus.write_24c02(0x00, {0x98}));
    EXPECT_EQ(bus.read_24c02(0xFF, 2), (Bytes{0x99, 0x98}));
}

TEST(BandaiEeprom, Chip24C02PageWriteWrapsInsideEightBytes) {
    BoardRig rig(16, 256, 256);
    rig.t.cart.has_battery = true;
    rig.power();
    I2cMaster bus{rig.c, false};
    ASSERT_TRUE(bus.write_24c02(0x1E, {1, 2, 3, 4}));
    EXPECT_EQ(bus.read_24c02(0x18, 8), (Bytes{3, 4, 0, 0, 0, 0, 1, 2}));
}

TEST(BandaiEeprom, Chip24C02IgnoresOtherDevices) {
    BoardRig rig(16, 256, 256);
    rig.t.cart.has_battery = true;
    rig.power();
    I2cMaster bus{rig.c, false};
    bus.start();
    EXPECT_FALSE(bus.send_byte(0x50));
    bus.stop();
    EXPECT_TRUE(bus.write_24c02(0x00, {0x42}));
}

TEST(BandaiEeprom, X24C01TakesAddressAndDataLsbFirst) {
    BoardRig rig(159, 256, 256);
    rig.power();
    I2cMaster bus{rig.c, true};
    ASSERT_TRUE(bus.write_x24c01(0x05, {0xA5, 0x0F}));
    EXPECT_EQ(rig.c.m.cart.prg_ram[0x05], 0xA5);
    EXPECT_EQ(rig.c.m.cart.prg_ram[0x06], 0x0F);
    EXPECT_EQ(bus.read_x24c01(0x05, 2), (Bytes{0xA5, 0x0F}));
    // Four-byte pages.
    ASSERT_TRUE(bus.write_x24c01(0x7E, {1, 2, 3}));
    EXPECT_EQ(bus.read_x24c01(0x7C, 4), (Bytes{3, 0, 1, 2}));
}

TEST(BandaiEeprom, BoardsWithoutAChipKeepPlainReads) {
    // NES 2.0 submapper 4 (FCG-1/2) has no EEPROM: $800D does nothing and
    // $6000 reads are the default ones.
    BoardRig rig(16, 256, 256, 4);
    rig.t.cart.is_nes2 = true;
    rig.t.cart.has_battery = true;
    rig.power();
    rig.c.m.cart.prg_ram[0] = 0x10;
    EXPECT_EQ(rig.read(0x6000), 0x10);
    I2cMaster bus{rig.c, false};
    EXPECT_FALSE(bus.write_24c02(0, {1}));
}

namespace {

using loader_test::LoaderTest;

class BandaiEepromSave : public LoaderTest {};

// An iNES file for mapper 159 or 16 with a battery.
loader_test::Bytes bandai_game(int mapper) {
    auto h = loader_test::ines_header(2, 1, static_cast<uint8_t>(0x02 | ((mapper & 0x0F) << 4)),
                                      static_cast<uint8_t>(mapper & 0xF0));
    return loader_test::ines_image(h, 32 * 1024 + 8 * 1024, static_cast<uint8_t>(mapper));
}

}  // namespace

TEST_F(BandaiEepromSave, BytesSurviveARestartThroughTheSaveFile) {
    struct Chip {
        int mapper;
        bool lsb_first;
    };
    for (Chip chip : {Chip{159, true}, Chip{16, false}}) {
        const std::string path = dir / ("Eeprom " + std::to_string(chip.mapper) + ".nes");
        loader_test::write_file(path, bandai_game(chip.mapper));
        bool ok = false;
        load(path, &ok);
        ASSERT_TRUE(ok);
        {
            I2cMaster bus{c, chip.lsb_first};
            const Bytes data{0xDE, 0xAD, 0xBE, 0xEF};
            ASSERT_TRUE(chip.lsb_first ? bus.write_x24c01(0x20, data) : bus.write_24c02(0x20, data));
        }
        std::string out = save();
        const std::string sav = save_path_for("Eeprom " + std::to_string(chip.mapper));
        EXPECT_NE(out.find("saved"), std::string::npos) << out;
        ASSERT_TRUE(std::filesystem::exists(sav));

        // A new run: a fresh machine loads the game and its save.
        game.reset();
        std::memset(&c.m, 0, sizeof c.m);
        console_init(c);
        load(path, &ok);
        ASSERT_TRUE(ok);
        I2cMaster bus{c, chip.lsb_first};
        EXPECT_EQ(chip.lsb_first ? bus.read_x24c01(0x20, 4) : bus.read_24c02(0x20, 4), (Bytes{0xDE, 0xAD, 0xBE, 0xEF}))
            << chip.mapper;
        game.reset();
    }
}
