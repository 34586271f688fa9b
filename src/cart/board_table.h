// The board table: mapper numbers and their set-up routines.
#pragma once
#include <cstddef>
#include <cstdint>

#include "cart/cartridge.h"

struct BoardEntry {
    uint16_t mapper;
    BoardInitFn init;  // nullptr: number reserved, board not built yet
};

const BoardEntry* board_table(size_t* count);
// First entry for the mapper, or nullptr when the number is not in the table.
const BoardEntry* find_board(int mapper);
