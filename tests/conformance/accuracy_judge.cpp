/*
 * Turns a run's printed report into an AccuracyCoin verdict. read_ram rebuilds the 2 KiB of work
 * RAM from the report's "ram" rows, then judge_accuracy checks that the results table was reached
 * and reads one result byte per entry of kTests. The low two bits of each byte decide pass (01) or
 * fail (10, with the error code in the upper six bits); any other pattern is reported with its raw
 * value. Each test name is matched against kExpectedFailures, so a failure off that list lands in
 * unexpected and a listed test that passes lands in now_passing.
 */
#include "accuracy_judge.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

struct AccuracyTest {
    // An index into the 2048-byte RAM copy; every entry of kTests lies between $0403 and $0492,
    // inside it.
    unsigned address;  // result byte in work RAM
    const char* name;
};

// The scored tests and their result bytes, from the program's harness note.
const AccuracyTest kTests[] = {
    {0x0405, "ROM is not writable"},
    {0x0403, "RAM Mirroring"},
    {0x044D, "PC Wraparound"},
    {0x0474, "The Decimal Flag"},
    {0x0475, "The B Flag"},
    {0x0406, "Dummy read cycles"},
    {0x0407, "Dummy write cycles"},
    {0x0408, "Open Bus"},
    {0x047D, "All NOP instructions"},
    {0x046E, "Absolute Indexed"},
    {0x046F, "Zero Page Indexed"},
    {0x0470, "Indirect"},
    {0x0471, "Indirect, X"},
    {0x0472, "Indirect, Y"},
    {0x0473, "Relative"},
    {0x0409, "$03 SLO indirect,X"},
    {0x040A, "$07 SLO zeropage"},
    {0x040B, "$0F SLO absolute"},
    {0x040C, "$13 SLO indirect,Y"},
    {0x040D, "$17 SLO zeropage,X"},
    {0x040E, "$1B SLO absolute,Y"},
    {0x040F, "$1F SLO absolute,X"},
    {0x0419, "$23 RLA indirect,X"},
    {0x041A, "$27 RLA zeropage"},
    {0x041B, "$2F RLA absolute"},
    {0x041C, "$33 RLA indirect,Y"},
    {0x041D, "$37 RLA zeropage,X"},
    {0x041E, "$3B RLA absolute,Y"},
    {0x041F, "$3F RLA absolute,X"},
    {0x0420, "$43 SRE indirect,X"},
    {0x047F, "$47 SRE zeropage"},
    {0x0422, "$4F SRE absolute"},
    {0x0423, "$53 SRE indirect,Y"},
    {0x0424, "$57 SRE zeropage,X"},
    {0x0425, "$5B SRE absolute,Y"},
    {0x0426, "$5F SRE absolute,X"},
    {0x0427, "$63 RRA indirect,X"},
    {0x0428, "$67 RRA zeropage"},
    {0x0429, "$6F RRA absolute"},
    {0x042A, "$73 RRA indirect,Y"},
    {0x042B, "$77 RRA zeropage,X"},
    {0x042C, "$7B RRA absolute,Y"},
    {0x042D, "$7F RRA absolute,X"},
    {0x042E, "$83 SAX indirect,X"},
    {0x042F, "$87 SAX zeropage"},
    {0x0430, "$8F SAX absolute"},
    {0x0431, "$97 SAX zeropage,Y"},
    {0x0432, "$A3 LAX indirect,X"},
    {0x0433, "$A7 LAX zeropage"},
    {0x0434, "$AF LAX absolute"},
    {0x0435, "$B3 LAX indirect,Y"},
    {0x0436, "$B7 LAX zeropage,Y"},
    {0x0437, "$BF LAX absolute,Y"},
    {0x0438, "$C3 DCP indirect,X"},
    {0x0439, "$C7 DCP zeropage"},
    {0x043A, "$CF DCP absolute"},
    {0x043B, "$D3 DCP indirect,Y"},
    {0x043C, "$D7 DCP zeropage,X"},
    {0x043D, "$DB DCP absolute,Y"},
    {0x043E, "$DF DCP absolute,X"},
    {0x043F, "$E3 ISC indirect,X"},
    {0x0440, "$E7 ISC zeropage"},
    {0x0441, "$EF ISC absolute"},
    {0x0442, "$F3 ISC indirect,Y"},
    {0x0443, "$F7 ISC zeropage,X"},
    {0x0444, "$FB ISC absolute,Y"},
    {0x0445, "$FF ISC absolute,X"},
    {0x0446, "$93 SHA indirect,Y"},
    {0x0447, "$9F SHA absolute,Y"},
    {0x0448, "$9B SHS absolute,Y"},
    {0x0449, "$9C SHY absolute,X"},
    {0x044A, "$9E SHX absolute,Y"},
    {0x044B, "$BB LAE absolute,Y"},
    {0x0410, "$0B ANC Immediate"},
    {0x0411, "$2B ANC Immediate"},
    {0x0412, "$4B ASR Immediate"},
    {0x0413, "$6B ARR Immediate"},
    {0x0414, "$8B ANE Immediate"},
    {0x0415, "$AB LXA Immediate"},
    {0x0416, "$CB AXS Immediate"},
    {0x0417, "$EB SBC Immediate"},
    {0x0461, "Interrupt flag latency"},
    {0x0462, "NMI Overlap BRK"},
    {0x0463, "NMI Overlap IRQ"},
    {0x046C, "DMA + Open Bus"},
    {0x0488, "DMA + $2002 Read"},
    {0x044C, "DMA + $2007 Read"},
    {0x044F, "DMA + $2007 Write"},
    {0x045D, "DMA + $4015 Read"},
    {0x045E, "DMA + $4016 Read"},
    {0x046B, "DMC DMA Bus Conflicts"},
    {0x0477, "DMC DMA + OAM DMA"},
    {0x0479, "Explicit DMA Abort"},
    {0x0478, "Implicit DMA Abort"},
    {0x0465, "Length Counter"},
    {0x0466, "Length Table"},
    {0x0467, "Frame Counter IRQ"},
    {0x0468, "Frame Counter 4-step"},
    {0x0469, "Frame Counter 5-step"},
    {0x046A, "Delta Modulation Channel"},
    {0x045C, "APU Register Activation"},
    {0x045F, "Controller Strobing"},
    {0x047A, "Controller Clocking"},
    {0x0485, "CHR ROM is not writable"},
    {0x0404, "PPU Register Mirroring"},
    {0x044E, "PPU Register Open Bus"},
    {0x0476, "PPU Read Buffer"},
    {0x047E, "Palette RAM Quirks"},
    {0x0486, "Rendering Flag Behavior"},
    {0x048A, "$2007 read w/ rendering"},
    {0x0481, "Attributes As Tiles"},
    {0x0450, "VBlank beginning"},
    {0x0451, "VBlank end"},
    {0x0452, "NMI Control"},
    {0x0453, "NMI Timing"},
    {0x0454, "NMI Suppression"},
    {0x0455, "NMI at VBlank end"},
    {0x0456, "NMI disabled at VBlank"},
    {0x0459, "Sprite overflow behavior"},
    {0x0457, "Sprite 0 Hit behavior"},
    {0x048D, "$2002 flag timing"},
    {0x0489, "Suddenly Resize Sprite"},
    {0x0458, "Arbitrary Sprite zero"},
    {0x045A, "Misaligned OAM behavior"},
    {0x045B, "Address $2004 behavior"},
    {0x047B, "OAM Corruption"},
    {0x0480, "INC $4014"},
    {0x0482, "t Register Quirks"},
    {0x0483, "Stale BG Shift Registers"},
    {0x048F, "Stale Sprite Shift Regs"},
    {0x0487, "BG Serial In"},
    {0x0484, "Sprites On Scanline 0"},
    {0x048C, "$2004 Stress Test"},
    {0x048E, "$2007 Stress Test"},
    {0x0491, "ALE + Read"},
    {0x0492, "Hybrid Addresses"},
    {0x0460, "Instruction Timing"},
    {0x046D, "Implied Dummy Reads"},
    {0x048B, "Branch Dummy Reads"},
    {0x047C, "JSR Edge Cases"},
    {0x0490, "Internal Data Bus"},
};

// Tests this machine does not pass yet, each with what it lacks. A test on
// the list that passes is reported so the list can shrink.
struct ExpectedFailure {
    // Must equal a kTests name exactly, since expected() compares whole strings with strcmp.
    const char* name;
    const char* reason;
};
// Empty: every test passes in both picture-unit modes.
const std::array<ExpectedFailure, 0> kExpectedFailures{};

// A linear scan of kExpectedFailures. With the list empty it always returns false, so every
// failure counts as unexpected and now_passing stays empty.
bool expected(const char* name) {
    for (const ExpectedFailure& x : kExpectedFailures)
        if (std::strcmp(x.name, name) == 0) return true;
    return false;
}

// The 2 KiB of work RAM from the report; false when any row is missing.
bool read_ram(const std::string& report, unsigned char (&ram)[2048]) {
    // One flag per 32-byte row: 2048 / 32 = 64 rows, and every one must be seen for the read to
    // succeed.
    bool seen[64] = {};
    size_t at = 0;
    while ((at = report.find("ram ", at)) != std::string::npos) {
        // Only a "ram " at the start of a line counts, so the same text inside another line is
        // passed over.
        if (at != 0 && report[at - 1] != '\n') {
            at += 4;
            continue;
        }
        const char* p = report.c_str() + at + 4;
        char* end = nullptr;
        unsigned long row = std::strtoul(p, &end, 16);
        // Advances past the keyword before any check, so a rejected row cannot make the search
        // find the same spot again.
        at += 4;
        // The row label must be hex, followed by ':', below 2048 and a multiple of 32. For
        // example, "ram 07E0:" gives row 0x7E0 = 2016, the last row (flag 63).
        if (end == p || *end != ':' || row >= 2048 || row % 32 != 0) continue;
        p = end + 1;
        bool ok = true;
        // Reads 32 hex values, and strtoul skips the whitespace between them. A bad or missing
        // value ends the row early: bytes already stored stay in ram, but the row is only marked
        // seen when all 32 parse. A later valid line with the same label can still mark it.
        for (int k = 0; k < 32 && ok; k++) {
            unsigned long v = std::strtoul(p, &end, 16);
            ok = end != p && v < 256;
            ram[row + static_cast<unsigned>(k)] = static_cast<unsigned char>(v);
            p = end;
        }
        if (ok) seen[row / 32] = true;
    }
    // Any row never seen fails the whole read. A report cut short therefore yields the "no work
    // RAM" error instead of a score from stale bytes.
    for (bool s : seen)
        if (!s) return false;
    return true;
}

}  // namespace

// Returns early with only error set when RAM cannot be read, leaving total at 0. Otherwise every
// test is tallied, even for a run that did not finish.
AccuracyResult judge_accuracy(const std::string& report) {
    AccuracyResult r;
    unsigned char ram[2048];
    if (!read_ram(report, ram)) {
        r.error = "no work RAM in the report";
        return r;
    }
    // Finished: not running any more, and the NMI entry jumps to the
    // "press Start to continue" handler of the results table.
    r.finished = ram[0x35] == 0 && ram[0x700] == 0x4C && ram[0x701] == 0x6A && ram[0x702] == 0x92;
    // An unfinished run still scores every test from whatever RAM holds. Error is set alongside
    // the full tally, with ram[0x37] shown as the count of tests started.
    if (!r.finished) {
        char text[96];
        std::snprintf(text, sizeof text, "did not finish (tests started: %d)", ram[0x37]);
        r.error = text;
    }
    for (const AccuracyTest& t : kTests) {
        unsigned char v = ram[t.address];
        r.total++;
        // Only the low two bits decide the result. For example, $05 (000001 01) passes; $0A
        // (000010 10) fails with code 2; $00 or $03 fall to the raw-value message.
        bool pass = (v & 3) == 1;
        if (pass) {
            r.passed++;
            if (expected(t.name)) r.now_passing.push_back(t.name);
            continue;
        }
        char text[128];
        if ((v & 3) == 2)
            std::snprintf(text, sizeof text, "%s (code %d)", t.name, v >> 2);
        else
            std::snprintf(text, sizeof text, "%s (result $%02X)", t.name, v);
        r.failing.push_back(text);
        // failing lists every failure, while unexpected keeps only those not on the expected list.
        // Callers can fail the run on unexpected alone.
        if (!expected(t.name)) r.unexpected.push_back(text);
    }
    return r;
}
