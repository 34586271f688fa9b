// Disk System part of the machine record. The adapter's 32 KB of work RAM
// is the cartridge PRG RAM (CartState::prg_ram); this holds the drive,
// timer and sound registers. Its size stays 1024 bytes so the record's
// layout does not move.
//
// Read by the drive sounds and the lights (plain fields, emulation thread):
// disk_inserted, motor_on, drive_ready (the head is scanning), head_pos
// (byte index in the side), changing (a disk change is under way) and
// side_in_drive.
#pragma once
#include <cstdint>

struct FdsEnvelope {
    uint8_t speed;      // 6 bits
    uint8_t increase;
    uint8_t off;
    uint8_t gain;       // 0-63
    uint32_t count;
};

struct FdsSound {
    uint8_t wave_ram[64];    // 6-bit samples
    uint8_t mod_table[64];   // 3-bit steps
    uint16_t wave_freq;      // 12 bits
    uint16_t mod_freq;       // 12 bits
    uint16_t wave_acc;
    uint16_t mod_acc;
    uint8_t wave_pos;        // 0-63
    uint8_t mod_pos;         // 0-63
    int8_t mod_counter;      // 7-bit signed
    uint8_t env_multiplier;
    int32_t pitch_offset;
    FdsEnvelope volume;
    FdsEnvelope mod;
    uint8_t wave_halt, env_halt, mod_halt, wave_write;
    uint8_t master_volume;   // 0-3
    uint8_t latched_volume;
    uint8_t reserved[2];
};

struct FdsDrive {
    uint16_t timer_reload;
    uint8_t timer_enabled, timer_repeat;
    uint32_t timer_counter;
    uint8_t disk_regs_on, sound_regs_on;
    uint8_t motor_on, transfer_reset, read_mode, crc_control, data_start, disk_irq_on;
    uint8_t write_byte, read_byte;
    uint8_t byte_ready;
    uint8_t timer_irq, disk_irq;
    uint8_t at_start;
    uint8_t drive_ready;
    uint8_t gap_ended;
    uint32_t head_pos;
    uint32_t byte_delay;
    uint8_t side_in_drive;
    uint8_t disk_inserted;
    uint8_t next_side;
    uint8_t changing;
    uint8_t polled_since_eject;
    uint8_t side_was_read;
    uint16_t first_poll_pc;
    uint64_t insert_at;
    uint32_t poll_reads_this_frame;
    uint32_t busy_poll_frames;
    uint64_t frame_number;
    int32_t idle_frames_left;
    uint8_t auto_inserted, auto_pending, auto_retry_armed;
    uint8_t end_passes;
    uint8_t auto_off;
    uint8_t disk_activity;   // a byte passed since the frame loop last looked
    uint8_t reserved[2];
    uint32_t write_generation;  // write phases begun since the disk was loaded
    uint32_t reserved2;
};

struct FdsState {
    alignas(8) FdsDrive drive;
    FdsSound sound;
    uint8_t reserved[1024 - sizeof(FdsDrive) - sizeof(FdsSound)];
};
static_assert(sizeof(FdsState) == 1024, "the Disk System part keeps its place in the record");
