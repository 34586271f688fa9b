// Set-up routines of every board, named board_init_<name>.
#pragma once

struct Console;

void board_init_vs_99(Console& c);
void board_init_nrom(Console& c);
