// Preparation tables of the edge-directed scalers, made from the colour
// table: canonical indices (one per distinct RGB), the hq and xBR colour
// spaces, the hq difference bits and the xBR distances, and the hq rules
// expanded into per-channel weights.
#pragma once
#include <cstdint>

#include "video/hq_tables.h"

struct ColourTable;

constexpr int kPaddedWidth = 260;   // 256 + 2 repeated columns each side
constexpr int kPaddedHeight = 244;  // 240 + 2 repeated rows top and bottom

struct ScalerPrep {
    uint16_t canonical_index[512];
    uint32_t colour[512];             // ARGB, alpha 255, as the table was when prepared
    uint32_t hq_yuv[512];
    uint32_t xbr_yuv[512];
    uint64_t hq_differs[512][8];      // bit j of row i: i and j differ for hq
    uint16_t xbr_distance[512 * 512];
    HqTables hq;                      // rules and the three pattern tables
    const ColourTable* table = nullptr; // the colour table prepared, and its generation
    uint32_t generation = 0;
    bool built = false;
};

// The program's preparation, rebuilt when the colour table changed since
// the last call.
const ScalerPrep& scaler_prepare(const ColourTable& table);
// Builds the tables for a colour table (tests).
void scaler_build(ScalerPrep& prep, const ColourTable& table);

inline bool hq_differ(const ScalerPrep& p, unsigned a, unsigned b) { return (p.hq_differs[a][b >> 6] >> (b & 63)) & 1; }
