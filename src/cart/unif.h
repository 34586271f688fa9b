// UNIF images: a chunked format that names the board by text. The converter
// turns one into an NES 2.0 image (header, PRG, CHR) whose mapper and
// submapper come from the board-name table; the loader then treats it like
// any other NES 2.0 file.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

struct UnifBoard {
    const char* name;
    uint16_t mapper;
    uint8_t submapper;
};

// The board-name table, in lookup order.
const UnifBoard* unif_board_table(size_t* count);
// First entry whose name matches exactly (case-sensitive), or nullptr.
const UnifBoard* find_unif_board(const char* name);

// Converts a UNIF file. False for an unknown board or under 8 KB of PRG (the
// console line "UNIF board ... is not supported yet" is printed) or when the
// image would be too large; `out` is then empty.
bool convert_unif(const uint8_t* data, size_t size, std::vector<uint8_t>& out);
