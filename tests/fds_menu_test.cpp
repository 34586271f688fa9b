// The Disk System in the menu: the Disk side submenu shows the sides the
// disk has and sends a side request; the Disk & tape page lists the sides,
// puts one in, changes the drive light and saves it.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/emu_thread.h"
#include "fds/disk_drive.h"
#include "fds/disk_lights.h"
#include "fds/tape.h"
#include "input/accessories.h"
#include "frontend/settings.h"
#include "frontend/osd.h"
#include "ines_file.h"
#include "menu/disk_tape_page.h"
#include "menu/menu.h"
#include "menu/menu_keys.h"

namespace {

int g_writes = 0;

class DiskMenuTest : public testing::Test {
protected:
    std::unique_ptr<Emulator> e = make_emulator();
    Menu m;
    Settings saved_settings = program_settings();

    void SetUp() override {
        g_writes = 0;
        m.emu = e.get();
        m.write_settings = [] { return ++g_writes > 0; };
        e->requests.game_running.store(true);
        disk_status().side_count.store(3);
        disk_status().side_in_drive.store(1);
        disk_status().inserted.store(true);
        disk_status().changing.store(false);
        disk_status().head_percent.store(40);
        disk_side_request().store(0);
    }
    void TearDown() override {
        disk_status().side_count.store(0);
        disk_side_request().store(0);
        program_settings() = saved_settings;
    }
    static int find(const char* label) {
        int n = 0;
        const MenuItem* t = menu_items(&n);
        for (int i = 0; i < n; i++)
            if (t[i].label && std::strcmp(t[i].label, label) == 0) return i;
        return -1;
    }
    int row(const std::string& label) {
        const auto& rows = disk_tape_page_rows();
        for (size_t i = 0; i < rows.size(); i++)
            if (rows[i].label == label) return static_cast<int>(i);
        return -1;
    }
};

}  // namespace

TEST_F(DiskMenuTest, DiskSideSubmenuFollowsTheDisk) {
    EXPECT_TRUE(menu_item_visible(m, find("_Disk side")));
    EXPECT_TRUE(menu_item_visible(m, find("Disk 2 side A")));
    EXPECT_FALSE(menu_item_visible(m, find("Disk 2 side B")));
    menu_activate(m, find("Disk 2 side A"));
    EXPECT_EQ(disk_side_request().load(), 0x82);
    disk_status().side_count.store(0);  // a cartridge game
    EXPECT_FALSE(menu_item_visible(m, find("_Disk side")));
}

TEST_F(DiskMenuTest, PageListsSidesAndChangesTheLight) {
    menu_open_page(m, PAGE_DISK_TAPE);
    ASSERT_EQ(m.page, PAGE_DISK_TAPE);
    const auto& rows = disk_tape_page_rows();
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(rows[0].label.rfind("In the drive: Disk 1 side B  head at 40%", 0), 0u) << rows[0].label;
    EXPECT_GE(row("Disk 1 side A"), 0);
    EXPECT_GE(row("Disk 1 side B (in)"), 0);
    EXPECT_GE(row("Disk 2 side A"), 0);
    EXPECT_LT(row("Disk 2 side B"), 0);
    EXPECT_GE(row("Create a blank disk"), 0);

    // The light: Right steps the mode, saved at once.
    change_setting(program_settings().disk_lights, LIGHT_OFF);
    int light = row("Disk drive lights: Off");
    ASSERT_GE(light, 0);
    for (int i = 0; i < 40 && program_settings().disk_lights.value == LIGHT_OFF; i++) {
        menu_key(m, SC_DOWN, 0, false);
        menu_key(m, SC_RIGHT, 0, false);
    }
    EXPECT_EQ(program_settings().disk_lights.value, LIGHT_TITLE);
    EXPECT_GT(g_writes, 0);
    EXPECT_GE(row("Disk drive lights: Title bar"), 0);

    // Enter on a side puts it in and goes back to the game.
    menu_open_page(m, PAGE_DISK_TAPE);
    menu_key(m, SC_RETURN, 0, false);  // the first selectable row: disk 1 side A
    EXPECT_EQ(disk_side_request().load(), 0x80);
    EXPECT_FALSE(m.open);
}

// With the keyboard plugged in, the page carries the data recorder's rows:
// Record sends its command and goes back to the game, the tape light's row
// steps its setting.
TEST_F(DiskMenuTest, PageCarriesTheDataRecorderWithTheKeyboard) {
    menu_open_page(m, PAGE_DISK_TAPE);
    EXPECT_LT(row("Record"), 0);   // no keyboard, no recorder
    e->input.acc.plugged.store(ACC_KEYBOARD);
    change_setting(program_settings().tape_lights, LIGHT_OFF);
    menu_open_page(m, PAGE_DISK_TAPE);
    EXPECT_GE(row("DATA RECORDER  -  the cassette for the Family BASIC keyboard"), 0);
    int light = row("Tape lights: Off");
    ASSERT_GE(light, 0);
    const DiskTapeRow lights = disk_tape_page_rows()[static_cast<size_t>(light)];
    lights.act(m, lights.argument, 1, 0);
    EXPECT_EQ(program_settings().tape_lights.value, LIGHT_TITLE);
    int record = row("Record");
    ASSERT_GE(record, 0);
    const DiskTapeRow r = disk_tape_page_rows()[static_cast<size_t>(record)];
    r.act(m, r.argument, 0, 0);
    EXPECT_EQ(e->tape.command.load(), TAPE_CMD_RECORD);
    EXPECT_FALSE(m.open);
    e->input.acc.plugged.store(ACC_PAD);
}
