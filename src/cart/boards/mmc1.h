// MMC1 registers as kept in the board area (mappers 1, 105, 155).
#pragma once
#include <cstdint>

struct Console;

struct Mmc1Regs {
    uint8_t shift;    // bit 4 set marks an empty shift register
    uint8_t control;  // mirroring, PRG mode, CHR mode
    uint8_t chr0;
    uint8_t chr1;
    uint8_t prg;
    uint8_t event_board;  // mapper 105 rules
    uint8_t reserved[2];
    uint64_t last_write_cycle;  // CPU cycle of the previous $8000-$FFFF write
    uint32_t event_timer;       // mapper 105 play timer
};

constexpr uint32_t kMmc1EventTimerMask = 0x3FFFFFFF;
constexpr uint32_t kMmc1EventTimerAlarm = 0x28000000;

// Puts the chip back in charge of $8000-$FFFF with the registers it has and
// maps its banks again (a board that switches between chips).
void mmc1_resume(Console& c);
