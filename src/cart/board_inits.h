// Set-up routines of every board, named board_init_<name>.
#pragma once

struct Console;

void board_init_vs_99(Console& c);
void board_init_nrom(Console& c);

// Discrete-logic boards.
void board_init_uxrom(Console& c);            // 2
void board_init_cnrom(Console& c);            // 3
void board_init_axrom(Console& c);            // 7
void board_init_color_dreams(Console& c);     // 11
void board_init_cprom(Console& c);            // 13
void board_init_bnrom_nina001(Console& c);    // 34
void board_init_gxrom(Console& c);            // 66
void board_init_bandai_74161(Console& c);     // 70
void board_init_camerica(Console& c);         // 71
void board_init_nina03(Console& c);           // 79, 146
void board_init_jaleco_jf13(Console& c);      // 86
void board_init_jaleco_87(Console& c);        // 87
void board_init_sunsoft2_89(Console& c);      // 89
void board_init_sunsoft2_93(Console& c);      // 93
void board_init_un1rom(Console& c);           // 94
void board_init_oeka_kids(Console& c);        // 96
void board_init_jaleco_101(Console& c);       // 101
void board_init_hes(Console& c);              // 113
void board_init_jaleco_jf11(Console& c);      // 140
void board_init_agci_50282(Console& c);       // 144
void board_init_sachen_148(Console& c);       // 148
void board_init_bandai_152(Console& c);       // 152
void board_init_unrom_180(Console& c);        // 180
void board_init_sunsoft1(Console& c);         // 184
void board_init_cnrom_185(Console& c);        // 185
void board_init_camerica_232(Console& c);     // 232

// MMC1, MMC2, MMC4.
void board_init_mmc1(Console& c);             // 1, 155
void board_init_mmc1_event(Console& c);       // 105
void board_init_mmc2(Console& c);             // 9
void board_init_mmc4(Console& c);             // 10

// MMC3 and the boards that only rewire it.
void board_init_mmc3(Console& c);             // 4
void board_init_txsrom(Console& c);           // 118
void board_init_namco108(Console& c);         // 88, 95, 154, 206
void board_init_mmc3_chr_ram(Console& c);     // 74, 119, 191, 192, 194, 195, 245
void board_init_mmc3_238(Console& c);         // 238
void board_init_mmc3_outer(Console& c);       // 12, 37, 44, 45, 47, 49, 52, 134, 205, 262, 287, 348, 513, 516
void board_init_mmc3_prg_modes(Console& c);   // 114, 115, 123, 182, 187, 189, 196, 248
void board_init_mmc3_scrambled(Console& c);   // 165, 197, 198, 215, 217, 249, 250, 254, 263
void board_init_mmc3_fk(Console& c);          // 176, 199
void board_init_mmc3_licensed(Console& c);    // 121, 126, 219, 256

// Konami VRC family, Sunsoft FME-7, Namco 163 / 175 / 340, MMC5.
void board_init_vrc1(Console& c);             // 75, 151
void board_init_vrc2_vrc4(Console& c);        // 21, 22, 23, 25, 27, 252, 253
void board_init_vrc3(Console& c);             // 73
void board_init_vrc6(Console& c);             // 24, 26
void board_init_fme7(Console& c);             // 69
void board_init_namco163(Console& c);         // 19, 210
void board_init_mmc5(Console& c);             // 5
void board_init_vrc7(Console& c);             // 85
