// Set-up routines of every board, named board_init_<name>.
#pragma once

#include <cstdint>

// Only a forward declaration is needed, since every routine takes the console by reference.
// Including this header therefore does not pull in the console definitions.
struct Console;

// Each routine has the void(Console&) shape that board_reset calls through c.cart->board_init. It
// runs after hooks, windows and header mirroring are reset, the NROM layout is mapped and the
// board area is zeroed, and before VS System detection. A routine therefore only has to set what
// differs from that start.
void board_init_vs_99(Console& c);
// board_reset has already mapped 16 KB bank 0, the last 16 KB bank and 8 KB CHR bank 0 before any
// routine here is reached.
void board_init_nrom(Console& c);

// Discrete-logic boards.
void board_init_uxrom(Console& c);            // 2
// The trailing numbers are the mapper numbers each routine serves. Where several are listed, one
// routine sets all of them up, so any difference between those mappers has to be settled inside
// that routine.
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
// A routine that installs hooks may only pass routines registered with VELTO_HOOK. Otherwise
// install prints the hook kind and aborts at the first reset of that mapper.
void board_init_mmc1_event(Console& c);       // 105
void board_init_mmc2(Console& c);             // 9
void board_init_mmc4(Console& c);             // 10

// MMC3 and the boards that only rewire it.
void board_init_mmc3(Console& c);             // 4
// A routine that keeps registers reaches them through board_regs<T>. T must be trivially copyable
// and fit kBoardAreaSize, and both are checked at compile time.
void board_init_txsrom(Console& c);           // 118
void board_init_namco108(Console& c);         // 88, 95, 154, 206
void board_init_mmc3_chr_ram(Console& c);     // 74, 119, 191, 192, 194, 195, 245
void board_init_mmc3_238(Console& c);         // 238
// Outer-bank selection can rely on the primitives' wrapping. A bank past the end of the image
// wraps modulo the bank count, and a negative bank counts from the end.
void board_init_mmc3_outer(Console& c);       // 12, 37, 44, 45, 47, 49, 52, 134, 205, 262, 287, 348, 513, 516
void board_init_mmc3_prg_modes(Console& c);   // 114, 115, 123, 182, 187, 189, 196, 248
void board_init_mmc3_scrambled(Console& c);   // 165, 197, 198, 215, 217, 249, 250, 254, 263
void board_init_mmc3_fk(Console& c);          // 176, 199
void board_init_mmc3_licensed(Console& c);    // 121, 126, 219, 256

// Konami VRC family, Sunsoft FME-7, Namco 163 / 175 / 340, MMC5.
void board_init_vrc1(Console& c);             // 75, 151
void board_init_vrc2_vrc4(Console& c);        // 21, 22, 23, 25, 27, 252, 253
// According to board_regs_offset_valid, only this board may point board_regs_offset away from 0,
// at one of three chip records kept side by side. Offset 0 is accepted for every mapper.
// board_reset always starts it at 0, and a loaded state's offset is checked against this rule.
void board_init_switcher_14_116(Console& c);  // 14, 116 (VRC2 / MMC3 / MMC1)
// An active-record offset the board of `mapper` can set: 0 for every board,
// and one of its three chip records' offsets for the 14/116 switcher.
bool board_regs_offset_valid(int mapper, uint16_t offset);
void board_init_vrc3(Console& c);             // 73
void board_init_vrc6(Console& c);             // 24, 26
void board_init_fme7(Console& c);             // 69
void board_init_namco163(Console& c);         // 19, 210
void board_init_mmc5(Console& c);             // 5
void board_init_vrc7(Console& c);             // 85

// Latch, register-file and multicart boards.
void board_init_contra100(Console& c);        // 15
// A board with CHR RAM gets its pattern windows as record references through chr_base, so the
// pattern data travels with the machine record.
void board_init_unrom512(Console& c);         // 30
void board_init_irem_g101(Console& c);        // 32
void board_init_txc(Console& c);              // 36, 132, 136, 172, 173
void board_init_bitcorp_38(Console& c);       // 38
void board_init_caltron(Console& c);          // 41
void board_init_rumble_station(Console& c);   // 46
void board_init_ball_games(Console& c);       // 51
void board_init_supervision(Console& c);      // 53
void board_init_gk_57(Console& c);            // 57
void board_init_gamestar_58(Console& c);      // 58
void board_init_reset_4in1(Console& c);       // 60
void board_init_multi_61(Console& c);         // 61
void board_init_super700(Console& c);         // 62
void board_init_powerful_250(Console& c);     // 63
void board_init_sunsoft4(Console& c);         // 68
void board_init_jaleco_jf17(Console& c);      // 72, 92
void board_init_namco3446(Console& c);        // 76
void board_init_irem_77(Console& c);          // 77
void board_init_irem_78(Console& c);          // 78
void board_init_taito_x1005(Console& c);      // 80, 207
void board_init_taito_x1017(Console& c);      // 82
void board_init_irem_tams1(Console& c);       // 97
void board_init_dokidoki_103(Console& c);     // 103
void board_init_golden_five(Console& c);      // 104
void board_init_magic_dragon(Console& c);     // 107
void board_init_bb_108(Console& c);           // 108
void board_init_gtrom(Console& c);            // 111
void board_init_ntdec_112(Console& c);        // 112
void board_init_tobidase(Console& c);         // 120
void board_init_lh32(Console& c);             // 125
void board_init_sachen_133(Console& c);       // 133
// Seven mappers share one set-up here. Each call still starts from the same reset layout and
// zeroed register area as every other routine.
void board_init_sachen_8259(Console& c);      // 135, 137, 138, 139, 141, 150, 243
void board_init_sachen_nrom(Console& c);      // 143
void board_init_sachen_145(Console& c);       // 145
void board_init_sachen_147(Console& c);       // 147
void board_init_sachen_149(Console& c);       // 149
void board_init_daou(Console& c);             // 156
void board_init_fs304(Console& c);            // 162
void board_init_dongda(Console& c);           // 164
void board_init_subor(Console& c);            // 167
void board_init_fujiya(Console& c);           // 170
void board_init_ks7058(Console& c);           // 171
void board_init_ks122(Console& c);            // 175
void board_init_hengedianzi(Console& c);      // 177
void board_init_edu_178(Console& c);          // 178
void board_init_study_box(Console& c);        // 186
void board_init_karaoke(Console& c);          // 188
void board_init_magic_kid(Console& c);        // 190
void board_init_ntdec_tc112(Console& c);      // 193
void board_init_multi_200(Console& c);        // 200
void board_init_novel_diamond(Console& c);    // 201
void board_init_multi_203(Console& c);        // 203
void board_init_multi_204(Console& c);        // 204
void board_init_hik300(Console& c);           // 212
void board_init_super_gun(Console& c);        // 214
void board_init_bonza(Console& c);            // 216
void board_init_magic_floor(Console& c);      // 218
void board_init_n625092(Console& c);          // 221
// Multicart routines switch whole games by remapping windows. Those writes arrive through hooks
// such as set_write_high, because board_reset only installs the default low write.
void board_init_multi_225(Console& c);        // 225, 255
void board_init_ghostbusters63(Console& c);   // 226
void board_init_multi_227(Console& c);        // 227
void board_init_action52(Console& c);         // 228
void board_init_multi_233(Console& c);        // 233
void board_init_maxi15(Console& c);           // 234
void board_init_realtec(Console& c);          // 236
void board_init_ce_240(Console& c);           // 240
void board_init_bxrom_241(Console& c);        // 241
void board_init_waixing_242(Console& c);      // 242
void board_init_decathlon(Console& c);        // 244
void board_init_fong_shen_bang(Console& c);   // 246
void board_init_bmc_810544(Console& c);       // 261
void board_init_t262(Console& c);             // 265
void board_init_gs2004(Console& c);           // 283
void board_init_bs5(Console& c);              // 286
void board_init_bmc_60311c(Console& c);       // 289
void board_init_ntd03(Console& c);            // 290
void board_init_bmc_190in1(Console& c);       // 300
void board_init_ks7057(Console& c);           // 302
void board_init_ks7013b(Console& c);          // 312
void board_init_edu2000(Console& c);          // 329
void board_init_twelve_in_one(Console& c);    // 331
void board_init_bmc_ws(Console& c);           // 332
void board_init_ks7012(Console& c);           // 346
void board_init_dreamtech(Console& c);        // 521
void board_init_lh10(Console& c);             // 522
void board_init_ax5705(Console& c);           // 530
void board_init_sachen_533(Console& c);       // 533
void board_init_malee2(Console& c);           // 4095

// Boards with interrupt counters.
void board_init_bandai_fcg(Console& c);       // 16, 153, 157, 159
// Boards with counters can drive them from the cpu-cycle, scanline or PPU-address hooks. cart_irq
// changes only the IRQ_CART bit of irq_lines, leaving other interrupt sources alone.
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
// board_reset clears every hook id before calling a routine, so hooks from an earlier run never
// carry over. Each routine must install everything it needs on every reset.
void board_init_nanjing_163(Console& c);      // 163
