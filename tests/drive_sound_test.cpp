// Drive and tape sound effects on their deterministic output: decays to
// silence, one click per event, the switches and their settings line.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdlib>

#include "frontend/drive_sound.h"

namespace {

// Samples until the output has been 0 for a whole second; the count of
// samples it took, or -1 when it never fell silent within `limit`.
int samples_to_silence(DriveSoundState& s, const DriveSoundInputs& in, bool disk, bool tape, int limit) {
    int quiet = 0;
    for (int i = 0; i < limit; i++) {
        quiet = drive_sound_sample(s, in, disk, tape) == 0 ? quiet + 1 : 0;
        if (quiet == 48000) return i - 48000 + 1;
    }
    return -1;
}

// Largest |output| over n samples.
int peak(DriveSoundState& s, const DriveSoundInputs& in, bool disk, bool tape, int n) {
    int p = 0;
    for (int i = 0; i < n; i++) p = std::max(p, std::abs(drive_sound_sample(s, in, disk, tape)));
    return p;
}

// Peaks of the click level: how many times the click was set back to 1.
int clicks(DriveSoundState& s, const DriveSoundInputs* frames, int count, int per_frame, bool disk, bool tape) {
    int n = 0;
    for (int f = 0; f < count; f++)
        for (int i = 0; i < per_frame; i++) {
            float before_disk = s.disk_click, before_tape = s.tape_click;
            drive_sound_sample(s, frames[f], disk, tape);
            if (s.disk_click > before_disk || s.tape_click > before_tape) n++;
        }
    return n;
}

}  // namespace

TEST(DriveSound, TriangleCoversMinusOneToOneWithoutOverflow) {
    EXPECT_FLOAT_EQ(drive_sound_tri(0), -1.0f);
    EXPECT_NEAR(drive_sound_tri(0x40000000u), 0.0f, 1e-6);
    EXPECT_NEAR(drive_sound_tri(0x7FFFFFFFu), 1.0f, 1e-6);
    // The most negative phase: |INT_MIN| does not exist, the XOR form gives
    // 2^31 - 1.
    EXPECT_NEAR(drive_sound_tri(0x80000000u), 1.0f, 1e-6);
    EXPECT_NEAR(drive_sound_tri(0xC0000000u), 0.0f, 1e-6);
}

TEST(DriveSound, AGameWithoutDiskOrTapeIsSilentFromTheStart) {
    DriveSoundState s;
    DriveSoundInputs none;
    EXPECT_EQ(peak(s, none, true, true, 48000), 0);
}

TEST(DriveSound, EveryLevelDecaysToSilenceAfterTheDriveAndTapeStop) {
    DriveSoundState s;
    DriveSoundInputs busy;
    busy.disk_game = busy.disk_inserted = busy.motor_on = busy.drive_ready = true;
    busy.head_pos = 100;
    busy.tape_mode = 1;
    EXPECT_GT(peak(s, busy, true, true, 48000), 1000);
    DriveSoundInputs idle;
    idle.disk_game = true;
    idle.disk_inserted = true;
    idle.head_pos = 100;
    int n = samples_to_silence(s, idle, true, true, 48000 * 20);
    ASSERT_GT(n, 0) << "never fell silent";
    // The motor's time constant (0.26 s) rules: well under 10 s.
    EXPECT_LT(n, 48000 * 10);
    EXPECT_EQ(s.disk_click, 0.0f);
    EXPECT_EQ(s.tape_click, 0.0f);
    EXPECT_LT(s.motor_env + s.head_env + s.tape_env, 0.0005f);
}

TEST(DriveSound, OneClickPerInsertEjectHeadReturnAndTapeKey) {
    DriveSoundState s;
    DriveSoundInputs f[6];
    for (auto& in : f) in.disk_game = true;
    f[1].disk_inserted = true;                                     // insert
    f[2].disk_inserted = f[2].motor_on = true, f[2].head_pos = 5000;
    f[3].disk_inserted = f[3].motor_on = true, f[3].head_pos = 0;  // head back to the start
    f[4].disk_inserted = false;                                    // eject
    f[5].tape_mode = 1;                                            // Play pressed
    // The head moving forward (f[2]) is no event; each of the others is one.
    EXPECT_EQ(clicks(s, f, 6, 4800, true, true), 4);
    // A click is loud and dies away within 28 ms x a few.
    DriveSoundState c;
    DriveSoundInputs in;
    in.disk_game = true;
    in.disk_inserted = true;
    EXPECT_GT(peak(c, in, true, true, 480), 1500);
    EXPECT_LT(c.disk_click, 0.7f);
}

TEST(DriveSound, DiskSwitchOffSilencesDiskEventsAndFadesTheHumButLeavesTheTape) {
    DriveSoundInputs in;
    in.disk_game = in.disk_inserted = in.motor_on = true;
    in.head_pos = 10;
    // Off from the start: an insert gives no click, the motor no hum.
    DriveSoundState off;
    EXPECT_EQ(peak(off, in, false, true, 48000), 0);
    // The tape still sounds with the disk sounds off.
    DriveSoundInputs tape = in;
    tape.tape_mode = 2;
    EXPECT_GT(peak(off, tape, false, true, 9600), 500);

    // On until the motor hums, then off: the level follows the motor's time
    // constant (x 0.99992 a sample) instead of stopping at once.
    DriveSoundState s;
    for (int i = 0; i < 48000 * 3; i++) drive_sound_sample(s, in, true, true);
    float start = s.motor_env;
    ASSERT_GT(start, 0.99f);
    for (int i = 0; i < 12000; i++) drive_sound_sample(s, in, false, true);
    float expected = start * std::pow(1.0f - 0.00008f, 12000.0f);
    EXPECT_NEAR(s.motor_env, expected, 0.01f);   // about 0.38 after a quarter second
    EXPECT_GT(peak(s, in, false, true, 480), 100);
    // Tape off: no tape key click, no motor.
    DriveSoundState t;
    DriveSoundInputs playing;
    playing.tape_mode = 1;
    EXPECT_EQ(peak(t, playing, true, false, 9600), 0);
}

TEST(DriveSound, SettingsLineCarriesBothSwitches) {
    DriveSoundSwitches& sw = drive_sound_switches();
    drive_sound_read_setting("0 1");
    EXPECT_EQ(sw.disk.load(), 0);
    EXPECT_EQ(sw.tape.load(), 1);
    EXPECT_EQ(drive_sound_setting_text(), "0 1");
    drive_sound_read_setting("7 0");
    EXPECT_EQ(drive_sound_setting_text(), "1 0");
    drive_sound_read_setting("junk");   // nothing readable: unchanged
    EXPECT_EQ(drive_sound_setting_text(), "1 0");
    drive_sound_read_setting("1 1");
}
