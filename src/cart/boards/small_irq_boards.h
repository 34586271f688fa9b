// Registers of the small interrupt-counter boards (mappers 91, 106, 117,
// 168, 183, 222, 266 and 284), one layout for all of them.
#pragma once
#include <cstdint>

#include "cart/board.h"

struct SmallIrqRegs {
    uint8_t irq_enabled;
    uint8_t irq_latch;
    uint8_t irq_control;   // 117
    uint8_t irq_stopped;   // 168
    uint8_t prg;           // 266
    uint8_t prg_c000_off;  // 266
    uint8_t mirror_index;  // 266
    uint8_t control;       // 284
    uint8_t chr[8];        // 183, 266
    uint8_t regs[16];      // 106
    uint16_t prescaler;    // 183, 222
    uint16_t reserved;
    int32_t irq_counter;   // the widest counter of these boards (266 is signed)
    uint8_t attr_ram[2048];  // 284: extended attribute bits
};

inline SmallIrqRegs& small_irq_regs(Console& c) { return board_regs<SmallIrqRegs>(c); }
