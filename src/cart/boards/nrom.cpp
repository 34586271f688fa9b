// Mapper 0 (NROM): no registers; board reset's default layout is the board.
#include "cart/board_inits.h"

void board_init_nrom(Console&) {}
