// The CPU log test: --nestest must print, for every line of the reference
// log, the same PC, A, X, Y, P, SP and cycle count.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "core/headless.h"

namespace {

// The seven fields stay as the matched text, so the defaulted == compares them as strings: leading
// zeros and letter case must match exactly.
struct TraceFields {
    std::string pc, a, x, y, p, sp, cyc;
    bool operator==(const TraceFields&) const = default;
};

// Pulls the fields out of a reference log line or one of our trace lines.
bool fields_of(const std::string& line, TraceFields& f) {
    // The line must start with four hex digits and a space; any text may come between the fields,
    // and CYC takes decimal digits.
    static const std::regex re("^([0-9A-F]{4}) .*A:([0-9A-F]{2}) X:([0-9A-F]{2}) Y:([0-9A-F]{2}) "
                               "P:([0-9A-F]{2}) SP:([0-9A-F]{2}).*CYC:([0-9]+)");
    std::smatch m;
    if (!std::regex_search(line, m, re)) return false;
    f = TraceFields{m[1], m[2], m[3], m[4], m[5], m[6], m[7]};
    return true;
}

// True for any path stat can reach, directories included.
bool exists(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

}  // namespace

TEST(Nestest, TraceMatchesTheReferenceLog) {
    const std::string dir = VELTO_TESTROMS_DIR "/other";
    if (!exists(dir + "/nestest.nes") || !exists(dir + "/nestest.log"))
        GTEST_SKIP() << "test ROMs not found at " << dir << " (nestest.nes and nestest.log are needed)";
    // run_nestest prints its trace to standard output, so it is captured here and split into lines
    // below.
    testing::internal::CaptureStdout();
    int status = run_nestest(dir + "/nestest.nes", HeadlessOptions{});
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(status, 0);

    std::vector<TraceFields> ours;
    std::istringstream lines(out);
    std::string line;
    // Only lines of the form "XXXX A:" count as trace lines, so any other output from the run is
    // skipped before parsing.
    static const std::regex trace_line("^[0-9A-F]{4} A:");
    while (std::getline(lines, line)) {
        TraceFields f;
        if (std::regex_search(line, trace_line) && fields_of(line, f)) ours.push_back(f);
    }
    std::ifstream log(dir + "/nestest.log");
    size_t n = 0, mismatches = 0;
    while (std::getline(log, line)) {
        TraceFields expected;
        ASSERT_TRUE(fields_of(line, expected)) << "reference line " << n + 1;
        ASSERT_LT(n, ours.size()) << "the trace ended after " << ours.size() << " lines";
        // Every mismatch is counted, but only the first five are printed.
        if (!(ours[n] == expected) && ++mismatches <= 5)
            ADD_FAILURE() << "line " << n + 1 << ": expected " << line << "\n got PC " << ours[n].pc << " A "
                          << ours[n].a << " X " << ours[n].x << " Y " << ours[n].y << " P " << ours[n].p << " SP "
                          << ours[n].sp << " CYC " << ours[n].cyc;
        n++;
    }
    // Trace lines after the reference's last line are never compared.
    EXPECT_EQ(n, 8991u);
    EXPECT_EQ(mismatches, 0u);
}
