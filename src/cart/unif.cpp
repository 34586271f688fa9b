/*
 * Turns a UNIF image into an NES 2.0 image in memory. convert_unif walks the chunks once with
 * ChunkWalker to collect the board name, the PRG and CHR byte totals, the mirroring byte and the
 * battery flag. It then looks the name up in kUnifBoards and rounds both sizes up to values the
 * header can state exactly. Finally it writes the 16-byte header, and copy_pieces walks the file
 * sixteen more times to place the PRG and CHR data after it. ChunkWalker copes with miscounted
 * chunk lengths by searching near each position for a known identifier.
 */
#include "cart/unif.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Chunks begin right after the 32-byte file header, and the backward search never reaches into it.
constexpr size_t kUnifHeader = 32;
constexpr size_t kChunkHeader = 8;
constexpr size_t kMaxBoardName = 63;
// Window of resync: up to 3 bytes back and 512 ahead of the expected position.
constexpr size_t kResyncBack = 3;
constexpr size_t kResyncForward = 512;
constexpr uint64_t k8K = 8 * 1024;
constexpr uint64_t k16K = 16 * 1024;
// Far above anything a 64 MB file can need; keeps a converted image sane.
constexpr uint64_t kMaxConvertedSize = 512ull * 1024 * 1024;

// Board name to mapper and submapper; find_unif_board takes the first entry whose name matches
// exactly, so a name listed twice uses its first entry.
const UnifBoard kUnifBoards[] = {
    {"NES-NROM", 0, 0}, {"UNL-43272", 227, 0}, {"UNL-T-230", 529, 0}, {"UNL-DRIPGAME", 284, 0},
    {"NES-NROM-128", 0, 0}, {"NES-NROM-256", 0, 0}, {"UNL-SA-NROM", 143, 0}, {"NES-SAROM", 1, 0},
    {"NES-SBROM", 1, 0}, {"NES-SCROM", 1, 0}, {"NES-SEROM", 1, 0}, {"NES-SGROM", 1, 0},
    {"NES-SKROM", 1, 0}, {"NES-SLROM", 1, 0}, {"NES-SL1ROM", 1, 0}, {"NES-SNROM", 1, 0},
    {"NES-SOROM", 1, 0}, {"NES-SUROM", 1, 0}, {"NES-SXROM", 1, 0}, {"NES-UNROM", 2, 0},
    {"NES-UOROM", 2, 0}, {"NES-CNROM", 3, 0}, {"NES-TBROM", 4, 0}, {"NES-TEROM", 4, 0},
    {"NES-TFROM", 4, 0}, {"NES-TGROM", 4, 0}, {"NES-TKROM", 4, 0}, {"NES-TLROM", 4, 0},
    {"NES-TR1ROM", 4, 0}, {"NES-TSROM", 4, 0}, {"NES-TVROM", 4, 0}, {"NES-B4", 4, 0},
    {"HVC-SNROM", 1, 0}, {"NES-EKROM", 5, 0}, {"NES-ELROM", 5, 0}, {"NES-ETROM", 5, 0},
    {"NES-EWROM", 5, 0}, {"NES-AMROM", 7, 0}, {"NES-ANROM", 7, 0}, {"NES-AN1ROM", 7, 0},
    {"NES-AOROM", 7, 0}, {"NES-PNROM", 9, 0}, {"NES-PEEOROM", 9, 0}, {"NES-CPROM", 13, 0},
    {"NES-BNROM", 34, 0}, {"AVE-NINA-01", 34, 1}, {"AVE-NINA-02", 34, 1}, {"NES-GNROM", 66, 0},
    {"NES-MHROM", 66, 0}, {"NES-SUNSOFT_UNROM", 93, 0}, {"NES-NTBROM", 68, 0}, {"NES-TQROM", 119, 0},
    {"NES-HKROM", 4, 1}, {"NES-DEROM", 206, 0}, {"NES-DE1ROM", 206, 0}, {"NES-DRROM", 206, 0},
    {"NES-TLSROM", 118, 0}, {"NES-TKSROM", 118, 0}, {"NES-CNROM-128", 3, 0}, {"TENGEN-800032", 64, 0},
    {"TENGEN-800037", 158, 0}, {"TENGEN-800030", 206, 0}, {"TENGEN-800008", 3, 0}, {"TENGEN-800002", 206, 0},
    {"TENGEN-800004", 206, 0}, {"TENGEN-800042", 68, 0}, {"IREM-HOLYDIVER", 78, 3}, {"IREM-G101", 32, 0},
    {"IREM-74*161/161/21/138", 77, 0}, {"KONAMI-VRC-1", 75, 0}, {"KONAMI-VRC-7", 85, 0}, {"UNL-VRC7", 85, 0},
    {"JALECO-JF-11", 140, 0}, {"JALECO-JF-14", 140, 0}, {"JALECO-JF-16", 78, 1}, {"BANDAI-74*161/02/74", 70, 0},
    {"BANDAI-FCG-1", 16, 0}, {"SUNSOFT-1", 184, 0}, {"SUNSOFT-3", 67, 0}, {"SUNSOFT-4", 68, 0},
    {"SUNSOFT-FME-7", 69, 0}, {"NAMCOT-3433", 88, 0}, {"NAMCOT-3446", 76, 0}, {"NAMCOT-3453", 154, 0},
    {"NAMCOT-163", 19, 0}, {"TAITO-TC0190FMC", 33, 0}, {"TAITO-TC0190FMC+PAL16R4", 48, 0}, {"TAITO-X1-005", 80, 0},
    {"TAITO-X1-017", 82, 0}, {"COLORDREAMS-74*377", 11, 0}, {"AGCI-47516", 11, 0}, {"AGCI-50282", 144, 0},
    {"CAMERICA-BF9093", 71, 0}, {"CAMERICA-BF9097", 71, 0}, {"CAMERICA-ALGNV11", 71, 0}, {"CAMERICA-GOLDENFIVE", 104, 0},
    {"MLT-ACTION52", 228, 0}, {"MLT-CALTRON6IN1", 41, 0}, {"MLT-MAXI15", 234, 0}, {"UNL-Sachen-8259A", 141, 0},
    {"UNL-Sachen-8259B", 138, 0}, {"UNL-Sachen-8259C", 139, 0}, {"UNL-Sachen-8259D", 137, 0}, {"UNL-Sachen-74LS374N", 150, 0},
    {"UNL-Sachen-74LS374NA", 243, 0}, {"UNL-SA-016-1M", 146, 0}, {"UNL-SA-0036", 149, 0}, {"UNL-SA-0037", 148, 0},
    {"UNL-SA-72007", 145, 0}, {"UNL-SA-72008", 133, 0}, {"UNL-SA-NROM", 143, 0}, {"UNL-TC-U01-1.5M", 147, 0},
    {"UNL-22211", 132, 0}, {"UNL-H2288", 123, 0}, {"UNL-8237", 215, 0}, {"UNL-AC08", 42, 0},
    {"BTL-MARIO1-MALEE2", 4095, 0}, {"UNL-SHERO", 262, 0}, {"DREAMTECH01", 521, 0}, {"BMC-NTD-03", 290, 0},
    {"BMC-N625092", 221, 0}, {"BMC-SuperHIK8in1", 45, 0}, {"BMC-Supervision16in1", 53, 1}, {"BMC-NovelDiamond9999999in1", 201, 0},
    {"BMC-Ghostbusters63in1", 226, 0}, {"BMC-70in1", 236, 0}, {"BMC-70in1B", 236, 0}, {"UNL-FS304", 162, 0},
    {"UNL-KS7032", 142, 0}, {"UNL-603-5052", 238, 0}, {"CHINA_ER_SAN2", 19, 0}, {"WAIXING-FW01", 227, 0},
    {"UNL-TEK90", 90, 0}, {"BMC-FK23C", 176, 0}, {"BMC-FK23CA", 176, 0}, {"WAIXING-FS005", 176, 0},
    {"BMC-Super24in1SC03", 176, 0}, {"BMC-WS", 332, 0}, {"UNL-YOKO", 264, 0}, {"UNL-CC-21", 27, 0},
    {"UNL-BB", 108, 0}, {"UNL-SL1632", 14, 0}, {"UNL-KOF97", 263, 0}, {"UNL-OneBus", 256, 0},
    {"BMC-OneBus", 256, 0}, {"BMC-BS-5", 286, 0}, {"UNL-DRIPGAME", 284, 0}, {"UNL-EDU2000", 329, 0},
    {"UNL-SMB2J", 304, 0}, {"UNL-TF1201", 298, 0}, {"UNL-KS7017", 303, 0}, {"UNL-KS7057", 302, 0},
    {"UNL-KS7013B", 312, 0}, {"UNL-KS7012", 346, 0}, {"UNL-LH10", 522, 0}, {"UNL-LH32", 125, 0},
    {"UNL-CITYFIGHT", 266, 0}, {"UNL-SA-9602B", 513, 0}, {"UNL-AX5705", 530, 0}, {"UNL-8237A", 215, 1},
    {"BMC-T-262", 265, 0}, {"BMC-GS-2013", 283, 0}, {"BMC-GS-2004", 283, 0}, {"BMC-12-IN-1", 331, 0},
    {"BMC-190in1", 300, 0}, {"BMC-60311C", 289, 0}, {"BMC-810544-C-A1", 261, 0}, {"BMC-411120-C", 287, 0},
    {"BMC-830118C", 348, 0},
};

// id holds four bytes with no terminating NUL, so it is compared with memcmp, never as a string.
struct Chunk {
    char id[4];
    size_t data;    // offset of the chunk's data in the file
    uint64_t size;  // data bytes, cut to the end of the file
};

uint32_t read_le32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}

// A chunk header (identifier and length) that fits in the file at `pos` and
// begins with one of the identifiers the format defines.
bool recognised_at(const uint8_t* data, size_t size, size_t pos) {
    static const char* const kKnown[] = {"PRG", "CHR", "PCK", "CCK", "MIR", "BAT", "DIN",
                                         "TVC", "CTR", "NAM", "MAP", "REA", "WRT", "VRO"};
    // pos > size is tested first so that size - pos cannot wrap around.
    if (pos > size || size - pos < kChunkHeader) return false;
    // Only three bytes are compared because the fourth varies (PRG0 to PRGF, MAPR, MIRR, BATR and
    // so on).
    for (const char* id : kKnown)
        if (std::memcmp(data + pos, id, 3) == 0) return true;
    return false;
}

// Walks the chunks from offset 32. Before each chunk the position is
// checked: when no known identifier starts there, the nearest one up to 3
// bytes back or 512 bytes ahead is taken instead (dumps with a miscounted
// length); without one the walk goes on where it was. Positions found empty
// are remembered, so a file of many bad chunks is still walked in linear time.
class ChunkWalker {
public:
    ChunkWalker(const uint8_t* data, size_t size) : data_(data), size_(size) {}

    bool next(Chunk& ch) {
        // The position must already leave room for a header; resync only returns positions that
        // fit, or pos itself, which passed this test.
        if (pos_ > size_ || size_ - pos_ < kChunkHeader) return false;
        pos_ = resync(pos_);
        std::memcpy(ch.id, data_ + pos_, 4);
        ch.data = pos_ + kChunkHeader;
        ch.size = read_le32(data_ + pos_ + 4);
        // ch.data is at most size_ here, so the subtraction cannot wrap; a length running past the
        // file is clipped to the bytes present.
        if (ch.size > size_ - ch.data) ch.size = size_ - ch.data;
        // Cannot pass size_ because ch.size was clipped, so the next call's test stays valid.
        pos_ = ch.data + static_cast<size_t>(ch.size);
        return true;
    }

private:
    // The initial range [1, 0] is empty, so nothing counts as known-empty until a search fails.
    bool known_empty(size_t p) const { return p >= clear_lo_ && p <= clear_hi_; }
    bool recognised(size_t p) const { return !known_empty(p) && recognised_at(data_, size_, p); }

    size_t resync(size_t pos) {
        if (recognised(pos)) return pos;
        // pos is at least 32 here, so pos - back cannot wrap.
        for (size_t back = 1; back <= kResyncBack && pos - back >= kUnifHeader; back++)
            if (recognised(pos - back)) return pos - back;
        size_t first = pos + 1;
        // When the forward window starts inside a range already searched, scanning resumes just
        // past it: with [100, 612] recorded, a failed search at pos 200 scans only 613 to 712.
        const bool joined = known_empty(first);
        if (joined) first = clear_hi_ + 1;
        // Positions past the end are rejected by recognised_at, so the window may run beyond the
        // file.
        for (size_t p = first; p <= pos + kResyncForward; p++)
            if (recognised_at(data_, size_, p)) return p;
        // A failed search records [pos, pos + 512] as empty, merged with the old range when they
        // touch, so each byte is scanned about once over the whole walk.
        if (!joined || clear_lo_ > pos) clear_lo_ = pos;
        clear_hi_ = pos + kResyncForward;
        // No identifier nearby: the chunk at pos is read with whatever id it has and skipped by
        // its stated length.
        return pos;
    }

    const uint8_t* data_;
    size_t size_;
    size_t pos_ = kUnifHeader;
    size_t clear_lo_ = 1;  // [clear_lo_, clear_hi_]: no identifier there
    size_t clear_hi_ = 0;
};

// Zero is not a power of two.
bool is_power_of_two(uint64_t v) { return v && (v & (v - 1)) == 0; }

uint64_t next_power_of_two(uint64_t v) {
    uint64_t p = 1;
    while (p < v) p <<= 1;
    return p;
}

// The header's size fields for a ROM of `bytes`: a count of `unit`s when it
// is a whole count that fits 12 bits below F00, else exponent and multiplier.
// True when the fields give back exactly `bytes`.
bool size_fields(uint64_t bytes, uint64_t unit, uint8_t& lsb, uint8_t& msb) {
    // Whole-unit form: 48 KB of PRG is 3 units of 16 KB, so lsb 3 and msb 0.
    if (bytes % unit == 0 && bytes / unit <= 0xEFF) {
        lsb = static_cast<uint8_t>((bytes / unit) & 0xFF);
        msb = static_cast<uint8_t>((bytes / unit) >> 8);
        return true;
    }
    // Exponent form, size = 2^e * (2m + 1): 40 KB is 5 * 2^13, giving e 13, m 2, lsb 54 and msb
    // 0x0F; the result is false when the odd part is above 7.
    int e = 0;
    while (e < 63 && !((bytes >> e) & 1)) e++;
    const uint64_t odd = bytes >> e;
    const uint64_t m = ((odd - 1) / 2) & 3;
    lsb = static_cast<uint8_t>((e << 2) | m);
    msb = 0x0F;
    return e <= 30 && odd == 2 * m + 1 && bytes <= 0x7FFFFFFF;
}

// The smallest size of at least `bytes` that the header can state exactly.
uint64_t expressible_size(uint64_t bytes, uint64_t unit) {
    uint8_t lsb, msb;
    if (bytes == 0 || size_fields(bytes, unit, lsb, msb)) return bytes;
    // Starts from the next whole multiple of the unit (UINT64_MAX when the count no longer fits),
    // then takes any smaller exponent form: 72 KB with 16 KB units gives 80 KB.
    uint64_t best = (bytes + unit - 1) / unit * unit;
    if (best / unit > 0xEFF) best = UINT64_MAX;
    for (int e = 0; e <= 30; e++)
        for (uint64_t m = 0; m < 4; m++) {
            const uint64_t v = (2 * m + 1) << e;
            if (v >= bytes && v < best && v <= 0x7FFFFFFF) best = v;
        }
    return best;
}

// The board name as it may be printed: control characters left out.
std::string printable(const std::string& name) {
    std::string out;
    for (char ch : name) {
        const auto u = static_cast<unsigned char>(ch);
        if (u >= 0x20 && u != 0x7F) out.push_back(ch);
    }
    return out;
}

// The PRG and CHR pieces in the order 0-9, A-F; each digit walks the whole
// file again, so a piece that stands twice is copied twice.
void copy_pieces(const uint8_t* data, size_t size, uint8_t* prg, uint64_t prg_size, uint8_t* chr, uint64_t chr_size) {
    static const char kOrder[] = "0123456789ABCDEF";
    uint64_t prg_at = 0, chr_at = 0;
    for (int i = 0; i < 16; i++) {
        ChunkWalker walk(data, size);
        Chunk ch;
        while (walk.next(ch)) {
            // Only chunks whose fourth byte is this digit or capital letter are taken, so a piece
            // named with a lowercase letter is never copied.
            if (ch.id[3] != kOrder[i]) continue;
            uint8_t* area;
            uint64_t room, *at;
            if (std::memcmp(ch.id, "PRG", 3) == 0) {
                area = prg;
                room = prg_size;
                at = &prg_at;
            } else if (std::memcmp(ch.id, "CHR", 3) == 0) {
                area = chr;
                room = chr_size;
                at = &chr_at;
            } else {
                continue;
            }
            // Copies are clipped to the room left; room holds at least the totals counted in
            // convert_unif, so normally everything fits and the rest stays zero.
            const uint64_t n = ch.size < room - *at ? ch.size : room - *at;
            std::memcpy(area + *at, data + ch.data, static_cast<size_t>(n));
            *at += n;
        }
    }
}

}  // namespace

// count must point to writable storage; it receives the number of table entries.
const UnifBoard* unif_board_table(size_t* count) {
    *count = sizeof kUnifBoards / sizeof kUnifBoards[0];
    return kUnifBoards;
}

const UnifBoard* find_unif_board(const char* name) {
    for (const UnifBoard& b : kUnifBoards)
        if (std::strcmp(b.name, name) == 0) return &b;
    return nullptr;
}

bool convert_unif(const uint8_t* data, size_t size, std::vector<uint8_t>& out) {
    out.clear();
    // Only the magic is checked here; a file shorter than its 32-byte header simply yields no
    // chunks, and the board lookup then fails.
    if (!data || size < 4 || std::memcmp(data, "UNIF", 4) != 0) return false;

    std::string name;
    uint64_t prg_total = 0;
    uint64_t chr_total = 0;
    int mirroring = -1;
    bool battery = false;
    ChunkWalker walk(data, size);
    Chunk ch;
    while (walk.next(ch)) {
        if (std::memcmp(ch.id, "MAPR", 4) == 0) {
            const char* text = reinterpret_cast<const char*>(data + ch.data);
            size_t n = 0;
            while (n < ch.size && n < kMaxBoardName && text[n]) n++;
            name.assign(text, n);
        } else if (std::memcmp(ch.id, "PRG", 3) == 0) {
            prg_total += ch.size;
        } else if (std::memcmp(ch.id, "CHR", 3) == 0) {
            chr_total += ch.size;
        } else if (std::memcmp(ch.id, "MIRR", 4) == 0) {
            // Of several MIRR chunks, the last one with data wins.
            if (ch.size > 0) mirroring = data[ch.data];
        } else if (std::memcmp(ch.id, "BATR", 4) == 0) {
            battery = true;
        }
    }

    const UnifBoard* board = find_unif_board(name.c_str());
    // An unknown board name, including an empty one when there is no MAPR chunk, or under 8 KB of
    // PRG is refused with a printed line.
    if (!board || prg_total < k8K) {
        std::printf("VeltoNES: UNIF board %s is not supported yet\n", printable(name).c_str());
        std::fflush(stdout);
        return false;
    }

    uint64_t prg_size = prg_total;
    // PRG that is neither a whole number of 16 KB banks nor a power of two goes up to the next
    // power: 24 KB becomes 32 KB.
    if (prg_size % k16K != 0 && !is_power_of_two(prg_size)) prg_size = next_power_of_two(prg_size);
    prg_size = expressible_size(prg_size, k16K);
    const uint64_t chr_size = expressible_size(chr_total, k8K);
    if (prg_size > kMaxConvertedSize || chr_size > kMaxConvertedSize) {
        std::printf("VeltoNES: UNIF board %s: the image is too large\n", printable(name).c_str());
        std::fflush(stdout);
        return false;
    }

    // Zero-filled, so header bytes not set below and the padding after short pieces are zero.
    out.assign(16 + prg_size + chr_size, 0);
    uint8_t* h = out.data();
    std::memcpy(h, "NES\x1A", 4);
    uint8_t lsb = 0, msb = 0;
    size_fields(prg_size, k16K, lsb, msb);
    h[4] = lsb;
    // Byte 9 keeps the PRG size's high nibble in its low half and the CHR size's in its high half.
    h[9] = msb & 0x0F;
    if (chr_size > 0) {
        size_fields(chr_size, k8K, lsb, msb);
        h[5] = lsb;
        h[9] |= static_cast<uint8_t>(msb << 4);
    } else {
        // No CHR ROM: byte 11 requests 8 KB of CHR RAM (64 << 7).
        h[11] = 0x07;
    }
    // The mapper number is split into nibbles across bytes 6, 7 and 8, and the submapper fills the
    // high half of byte 8; the 0x08 in byte 7 marks the header as NES 2.0.
    h[6] = static_cast<uint8_t>((board->mapper & 0x0F) << 4);
    if (mirroring == 1) h[6] |= 1;
    if (mirroring == 4) h[6] |= 8;
    if (battery) h[6] |= 2;
    h[7] = static_cast<uint8_t>((board->mapper & 0xF0) | 0x08);
    h[8] = static_cast<uint8_t>(((board->mapper >> 8) & 0x0F) | (board->submapper << 4));
    // 8 KB of PRG RAM either way: battery-backed in the high nibble, volatile in the low one.
    h[10] = battery ? 0x70 : 0x07;

    // PRG follows the 16-byte header directly, and CHR follows the padded PRG.
    copy_pieces(data, size, out.data() + 16, prg_size, out.data() + 16 + prg_size, chr_size);
    return true;
}
