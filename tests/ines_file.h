// Test helpers: a scratch folder, a small 6502 assembler and iNES files
// written from its output, for tests that go through the real loader.
#pragma once
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

struct TempDir {
    std::string path;
    TempDir() {
        char name[] = "/tmp/veltones-test-XXXXXX";
        // mkdtemp fills in the XXXXXX and creates the folder. If it fails, path falls back to
        // "/tmp", which the destructor then leaves alone.
        path = mkdtemp(name) ? name : "/tmp";
    }
    ~TempDir() {
        std::error_code ec;
        // remove_all with an error_code reports failures without throwing, so the destructor never
        // throws.
        if (path != "/tmp") std::filesystem::remove_all(path, ec);
    }
    std::string file(const std::string& name) const { return path + "/" + name; }
};

// Assembles at $C000 (a 16 KB PRG bank mirrored at $8000).
struct Asm {
    std::vector<uint8_t> code;
    std::map<std::string, uint16_t> labels;
    // Fixups store an index into code and a label name and are resolved in bank(), so code may
    // refer to labels defined later.
    std::vector<std::pair<size_t, std::string>> branch_fixups;   // offset byte, label
    std::vector<std::pair<size_t, std::string>> absolute_fixups;  // low byte, label

    uint16_t here() const { return static_cast<uint16_t>(0xC000 + code.size()); }
    Asm& label(const std::string& name) {
        // Defining a name again moves it to the newer address.
        labels[name] = here();
        return *this;
    }
    Asm& op(std::initializer_list<uint8_t> bytes) {
        code.insert(code.end(), bytes);
        return *this;
    }
    Asm& lda_imm(uint8_t v) { return op({0xA9, v}); }
    Asm& lda_abs(uint16_t a) { return op({0xAD, uint8_t(a), uint8_t(a >> 8)}); }
    Asm& lda_zp(uint8_t a) { return op({0xA5, a}); }
    Asm& sta_abs(uint16_t a) { return op({0x8D, uint8_t(a), uint8_t(a >> 8)}); }
    Asm& cmp_imm(uint8_t v) { return op({0xC9, v}); }
    Asm& inc_zp(uint8_t a) { return op({0xE6, a}); }
    Asm& branch(uint8_t opcode, const std::string& target) {
        op({opcode, 0});
        // The operand byte is the last one pushed, at code.size() - 1.
        branch_fixups.emplace_back(code.size() - 1, target);
        return *this;
    }
    Asm& bne(const std::string& t) { return branch(0xD0, t); }
    Asm& beq(const std::string& t) { return branch(0xF0, t); }
    Asm& jmp(const std::string& target) {
        op({0x4C, 0, 0});
        // The low byte of the operand is at code.size() - 2, with the high byte right after it.
        absolute_fixups.emplace_back(code.size() - 2, target);
        return *this;
    }
    Asm& init() { return op({0x78, 0xD8, 0xA2, 0xFF, 0x9A}); }  // SEI CLD LDX #$FF TXS
    Asm& signature() {
        return lda_imm(0xDE).sta_abs(0x6001).lda_imm(0xB0).sta_abs(0x6002).lda_imm(0x61).sta_abs(0x6003);
    }
    Asm& text_at(uint16_t address, const std::string& text) {
        // Each character costs an LDA #/STA abs pair, 5 bytes, and a zero byte ends the text.
        for (size_t i = 0; i < text.size(); i++) lda_imm(uint8_t(text[i])).sta_abs(uint16_t(address + i));
        return lda_imm(0).sta_abs(uint16_t(address + text.size()));
    }

    // The 16 KB bank with the vectors pointing at the labels "reset", "nmi" and "irq" (when present).
    std::vector<uint8_t> bank() {
        // Resolving the fixups writes the same bytes every time, so bank() can be called more than
        // once. labels.at throws std::out_of_range for an undefined label.
        for (auto& [at, name] : branch_fixups) {
            // The offset is measured from the byte after the operand. For example, an operand at
            // $C011 targeting $C00A gives $C00A - $C012 = -8, stored as $F8.
            int offset = int(labels.at(name)) - int(0xC000 + at + 1);
            code[at] = uint8_t(int8_t(offset));
        }
        for (auto& [at, name] : absolute_fixups) {
            code[at] = uint8_t(labels.at(name));
            code[at + 1] = uint8_t(labels.at(name) >> 8);
        }
        // Unused space is filled with $EA (NOP).
        std::vector<uint8_t> prg(16384, 0xEA);
        std::copy(code.begin(), code.end(), prg.begin());
        auto vector = [&](uint16_t at, const char* name) {
            // A vector without its own label points at reset, so the reset label must exist.
            uint16_t target = labels.count(name) ? labels[name] : labels.at("reset");
            // Vectors are stored low byte first, at bank offsets $3FFA, $3FFC and $3FFE.
            prg[at - 0xC000] = uint8_t(target);
            prg[at - 0xC000 + 1] = uint8_t(target >> 8);
        };
        vector(0xFFFA, "nmi");
        vector(0xFFFC, "reset");
        vector(0xFFFE, "irq");
        return prg;
    }
};

// Writes a mapper 0 iNES file: the PRG bank(s), 8 KB of zeroed CHR ROM.
inline bool write_ines(const std::string& path, const std::vector<uint8_t>& prg, uint8_t flags6 = 0,
                       size_t chr_size = 8192) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    // The sizes are counted in 16 KB PRG units and 8 KB CHR units, and flags6 bit 0 selects
    // vertical mirroring. The remaining header bytes are zero.
    uint8_t header[16] = {'N', 'E', 'S', 0x1A, uint8_t(prg.size() / 16384), uint8_t(chr_size / 8192), flags6};
    std::vector<uint8_t> chr(chr_size, 0);
    bool ok = std::fwrite(header, 1, 16, f) == 16 && std::fwrite(prg.data(), 1, prg.size(), f) == prg.size() &&
              std::fwrite(chr.data(), 1, chr.size(), f) == chr.size();
    // The file is always closed, and the result is false if any write or the close failed.
    return std::fclose(f) == 0 && ok;
}
