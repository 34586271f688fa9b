// Cheat code notations: our own R: / P: / W: codes, the cheat device's six-
// and eight-letter codes, and the short AAAA:VV form.
#include <cctype>
#include <cstdio>
#include <cstring>

#include "services/cheats.h"

namespace {

// Each of parse_cheat's two copies keeps at most this many characters; anything longer is dropped
// silently.
constexpr int kMaxText = 40;

// Only upper-case digits count, which is enough because parse_cheat upper-cases the text first.
int hex_value(char ch) {
    if (ch >= '0' && ch <= '9') return ch - '0';
    if (ch >= 'A' && ch <= 'F') return ch - 'A' + 10;
    return -1;
}

bool is_hex(char ch) { return hex_value(ch) >= 0; }

// Reads up to `max` hex digits at text[i]; returns how many were read.
int read_hex(const char* text, int& i, int max, uint32_t& out) {
    int n = 0;
    out = 0;
    while (text[i] && is_hex(text[i])) {
        if (n == max) return max + 1;  // too many digits
        out = out * 16 + static_cast<uint32_t>(hex_value(text[i]));
        i++;
        n++;
    }
    return n;
}

// Steps over separators such as ':', '=' and '?', and also over any letter from G upward.
void skip_non_hex(const char* text, int& i) {
    while (text[i] && !is_hex(text[i])) i++;
}

// RAM codes accept $0000-$1FFF and $6000-$7FFF, plus $8000-$DFFF for disk games; cartridge-RAM
// codes need the letter W and a bank of 0-3.
bool valid_address(const Cheat& c, bool disk_game) {
    switch (c.kind) {
    case CHEAT_ROM:
    case CHEAT_ROM_BANK: return c.address >= 0x8000 && c.address <= 0xFFFF;
    case CHEAT_RAM:
        if (c.address <= 0x1FFF) return true;
        if (c.address >= 0x6000 && c.address <= 0x7FFF) return true;
        return disk_game && c.address >= 0x8000 && c.address <= 0xDFFF;
    case CHEAT_CART_RAM: return c.letter == 'W' && c.bank <= 3 && c.address >= 0x6000 && c.address <= 0x7FFF;
    default: return false;
    }
}

// R:AAAA=VV, P:AAAA=VV?CC, W1:AAAA=VV, P3:AAAA=VV on the spaced copy.
bool parse_own(const char* s, Cheat& c, bool disk_game) {
    // Hex digits right after the letter form the bank. Example: "W1:6000=05" gives letter W, bank
    // 1, address $6000, value 5, size 1, kind CHEAT_CART_RAM, which passes valid_address.
    c.letter = static_cast<uint8_t>(s[0]);
    int i = 1;
    bool has_bank = false;
    uint32_t number = 0;
    if (is_hex(s[i])) {
        int n = read_hex(s, i, 8, number);
        // A bank is one byte: a larger number is refused, not cut.
        if (n > 8 || number > 0xFF) return false;
        c.bank = static_cast<uint8_t>(number);
        has_bank = true;
    }
    skip_non_hex(s, i);
    int n = read_hex(s, i, 8, number);
    if (n < 4 || n > 8) return false;
    c.address = number;
    skip_non_hex(s, i);
    n = read_hex(s, i, 4, number);
    // The digit count sets the width: 2 digits a byte, 4 a 16-bit word; 1, 3 or more than 4 digits
    // refuse the code.
    if (n == 2)
        c.size = 1;
    else if (n == 4)
        c.size = 2;
    else
        return false;
    c.value = static_cast<uint16_t>(number);
    // Patch codes are byte-only; text left after the value must be exactly two hex digits of
    // compare value.
    if (c.letter == 'P') {
        if (c.size != 1) return false;
        skip_non_hex(s, i);
        if (s[i]) {
            if (read_hex(s, i, 2, number) != 2) return false;
            c.compare = static_cast<uint16_t>(number);
        }
        c.kind = has_bank ? CHEAT_ROM_BANK : CHEAT_ROM;
    } else if (c.letter == 'R') {
        c.kind = CHEAT_RAM;
    } else {
        c.kind = CHEAT_CART_RAM;
    }
    return valid_address(c, disk_game);
}

// AAAA:VV or a cheat-device code, on the compact copy.
bool parse_device(const char* s, Cheat& c, bool disk_game) {
    size_t length = std::strlen(s);
    // The AAAA:VV form: seven characters with ':' or '-' fifth. Addresses from $8000 become ROM
    // patches, lower ones RAM codes.
    if (length == 7 && (s[4] == ':' || s[4] == '-')) {
        bool all_hex = true;
        for (int k = 0; k < 7; k++)
            if (k != 4 && !is_hex(s[k])) all_hex = false;
        if (all_hex) {
            uint32_t address = 0, value = 0;
            for (int k = 0; k < 4; k++) address = address * 16 + static_cast<uint32_t>(hex_value(s[k]));
            for (int k = 5; k < 7; k++) value = value * 16 + static_cast<uint32_t>(hex_value(s[k]));
            c.address = address;
            c.value = static_cast<uint16_t>(value);
            c.kind = address >= 0x8000 ? CHEAT_ROM : CHEAT_RAM;
            c.letter = address >= 0x8000 ? 'P' : 'R';
            return valid_address(c, disk_game);
        }
    }
    // A letter's position in kLetters is its 4-bit value; dashes are ignored and any other
    // character, or a ninth letter, refuses the code.
    static const char kLetters[] = "APZLGITYEOXUKSVN";
    int v[8] = {};
    int count = 0;
    for (const char* p = s; *p; p++) {
        if (*p == '-') continue;
        const char* hit = std::strchr(kLetters, *p);
        if (!hit || !*p) return false;
        if (count == 8) return false;
        v[count++] = static_cast<int>(hit - kLetters);
    }
    if (count != 6 && count != 8) return false;
    int a = v[0], b = v[1], cc = v[2], d = v[3], e = v[4], f = v[5], g = v[6], h = v[7];
    // The address is $8000 plus at most $7FFF of scattered bits, so it always lies in $8000-$FFFF
    // and needs no valid_address check. Example: "AAAAAA" gives every value 0, so address $8000,
    // value 0.
    c.address = 0x8000u + static_cast<uint32_t>(((d & 7) << 12) | ((f & 7) << 8) | ((e & 8) << 8) |
                                                ((cc & 7) << 4) | ((b & 8) << 4) | (e & 7) | (d & 8));
    // Six letters take the value's bit 3 from f; eight take it from h, and f's bit then goes into
    // the compare byte.
    int top = count == 6 ? (f & 8) : (h & 8);
    c.value = static_cast<uint16_t>(((b & 7) << 4) + ((a & 8) << 4) + (a & 7) + top);
    if (count == 8) c.compare = static_cast<uint16_t>(((h & 7) << 4) + ((g & 8) << 4) + (g & 7) + (f & 8));
    c.kind = CHEAT_ROM;
    c.letter = 'P';
    return true;
}

void reset_fields(Cheat& c) {
    c.size = 1;
    // 0xFFFF marks "no compare": format_cheat then prints no ?CC part.
    c.compare = 0xFFFF;
    c.bank = 0;
    c.value = 0;
    c.address = 0;
    c.kind = 0;
    c.letter = 0;
}

}  // namespace

bool parse_cheat(const char* text, Cheat& out, bool disk_game) {
    if (!text) return false;
    // The compact copy drops spaces; the spaced copy turns each run of spaces into one ':' unless
    // it opens the text or follows a ':'. Example: "r 0300 05" gives spaced "R:0300:05" and
    // compact "R030005".
    char compact[kMaxText + 1];
    char spaced[kMaxText + 1];
    int nc = 0, ns = 0;
    for (const char* p = text; *p; p++) {
        char ch = static_cast<char>(std::toupper(static_cast<unsigned char>(*p)));
        if (ch == ' ') {
            if (ns > 0 && spaced[ns - 1] != ':' && ns < kMaxText) spaced[ns++] = ':';
            continue;
        }
        if (nc < kMaxText) compact[nc++] = ch;
        if (ns < kMaxText) spaced[ns++] = ch;
    }
    compact[nc] = 0;
    spaced[ns] = 0;
    if (nc == 0) return false;

    // Work on a copy so that out keeps its other fields, and stays untouched when parsing fails.
    Cheat c = out;
    reset_fields(c);
    char first = spaced[0];
    // Letters G-Z also start cheat-device codes, so a failed own parse resets the fields and falls
    // through to parse_device.
    bool own = (first >= 'G' && first <= 'Z') || (first >= 'A' && first <= 'F' && spaced[1] == ':');
    bool ok = false;
    if (own) ok = parse_own(spaced, c, disk_game);
    if (!ok) {
        reset_fields(c);
        ok = parse_device(compact, c, disk_game);
    }
    if (!ok) return false;
    if (c.kind == CHEAT_RAM) c.letter = 'R';
    if (c.kind == CHEAT_ROM || c.kind == CHEAT_ROM_BANK) c.letter = 'P';
    out.kind = c.kind;
    out.size = c.size;
    out.bank = c.bank;
    out.value = c.value;
    out.compare = c.compare;
    out.letter = c.letter;
    out.address = c.address;
    return true;
}

// Writes the canonical text into c.code, cut to its size by snprintf; an unknown kind leaves it
// empty. Example: a RAM byte at $0300 with value 5 gives "R:0300=05".
void format_cheat(Cheat& c) {
    char* s = c.code;
    size_t n = sizeof c.code;
    bool wide = c.size == 2;
    switch (c.kind) {
    case CHEAT_RAM:
        std::snprintf(s, n, wide ? "R:%04X=%04X" : "R:%04X=%02X", static_cast<unsigned>(c.address), c.value);
        break;
    case CHEAT_CART_RAM:
        std::snprintf(s, n, wide ? "%c%X:%04X=%04X" : "%c%X:%04X=%02X", c.letter, c.bank,
                      static_cast<unsigned>(c.address), c.value);
        break;
    case CHEAT_ROM:
        if (c.compare == 0xFFFF)
            std::snprintf(s, n, "P:%04X=%02X", static_cast<unsigned>(c.address), c.value & 0xFF);
        else
            std::snprintf(s, n, "P:%04X=%02X?%02X", static_cast<unsigned>(c.address), c.value & 0xFF,
                          c.compare & 0xFF);
        break;
    case CHEAT_ROM_BANK:
        if (c.compare == 0xFFFF)
            std::snprintf(s, n, "P%X:%04X=%02X", c.bank, static_cast<unsigned>(c.address), c.value & 0xFF);
        else
            std::snprintf(s, n, "P%X:%04X=%02X?%02X", c.bank, static_cast<unsigned>(c.address), c.value & 0xFF,
                          c.compare & 0xFF);
        break;
    default: s[0] = 0; break;
    }
}
