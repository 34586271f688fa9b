// Judge of the AccuracyCoin program: it reports one result byte per test in
// work RAM (low two bits 01 pass, 10 fail with the error code above them).
// The run presses Start once at its menu and prints the RAM at the end.
#pragma once
#include <string>
#include <vector>

struct AccuracyResult {
    bool finished = false;  // the results table was drawn
    int passed = 0;
    int total = 0;
    std::vector<std::string> failing;       // "name (code N)", every failing test
    std::vector<std::string> unexpected;    // failing tests not on the expected list
    std::vector<std::string> now_passing;   // expected failures that pass
    std::string error;                      // no RAM in the report, not finished
};

// Reads the result bytes from the "ram XXXX:" lines of the run's report.
AccuracyResult judge_accuracy(const std::string& report);
