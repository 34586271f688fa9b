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

// Boards with interrupt counters.
void board_init_bandai_fcg(Console& c);       // 16, 153, 157, 159
void board_init_jaleco_ss88006(Console& c);   // 18
void board_init_taito_tc0190(Console& c);     // 33, 48
void board_init_tengen_rambo1(Console& c);    // 64, 158
void board_init_irem_h3001(Console& c);       // 65
void board_init_sunsoft3(Console& c);         // 67
void board_init_ffe(Console& c);              // 6, 8, 17
void board_init_jy_company(Console& c);       // 90, 209, 35, 211
void board_init_cony(Console& c);             // 83, 264
void board_init_kaiser_ks7032(Console& c);    // 142
void board_init_kaiser_ks202(Console& c);     // 56
void board_init_disk_40(Console& c);          // 40
void board_init_disk_42(Console& c);          // 42
void board_init_disk_50(Console& c);          // 50
void board_init_disk_303(Console& c);         // 303
void board_init_disk_304(Console& c);         // 304
void board_init_board_91(Console& c);         // 91
void board_init_board_106(Console& c);        // 106
void board_init_board_117(Console& c);        // 117
void board_init_board_168(Console& c);        // 168
void board_init_board_183(Console& c);        // 183
void board_init_board_222(Console& c);        // 222
void board_init_board_266(Console& c);        // 266
void board_init_board_284(Console& c);        // 284
void board_init_vrc_like_298(Console& c);     // 298
void board_init_vrc_like_529(Console& c);     // 529
void board_init_nanjing_163(Console& c);      // 163
