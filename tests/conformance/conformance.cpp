// Conformance run over the public test ROMs: every ROM of MANIFEST.tsv is
// run with `veltones --test` in a child process (several at a time) and
// judged from the run's report; each failure and each skipped ROM gets one
// line. Closes with "N passed, N failed, N skipped".
//
// ROMs that report through the $6000 status bytes or their screen text are
// judged by that report. The visual ones must run without jamming and show
// a changing picture; where the manifest's description names the expected
// screen result ("correct is X or Y", "success prints "TEXT""), that is
// checked in the screen text of the report as well. Boards the loader
// refuses are skipped with the loader's reason, and so are ROMs on the
// exclusion list below; UNIF images are converted by the loader and must
// load and run like the others. The AccuracyCoin program has its own judge
// (accuracy_judge.cpp): Start is pressed once at its menu, the results are
// read from work RAM, the score and the failing tests are printed, and the
// run fails only on a test outside its list of expected failures.
//
// With --fast-ppu every program runs with the fast line renderer; the
// verdicts must be the same, AccuracyCoin's included.
//
//   veltones_conformance [-j JOBS] [--roms DIR] [--program PATH] [--only TEXT]
//                        [--judged-only] [--timeout SECONDS] [--verbose] [--fast-ppu]
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "accuracy_judge.h"

#ifndef VELTO_PROGRAM
#define VELTO_PROGRAM "veltones"
#endif
#ifndef VELTO_TESTROMS_DIR
#define VELTO_TESTROMS_DIR "../shared/testroms"
#endif

namespace {

struct Rom {
    std::string path;
    std::string region;
    int frames = 0;
    std::string judge;
    std::string what;
};

// The per-ROM tables below are keyed by manifest path.
template <typename Entry, size_t N>
const Entry* find_by_path(const Entry (&table)[N], const std::string& path) {
    for (const Entry& x : table)
        if (path == x.path) return &x;
    return nullptr;
}

// ROMs that cannot pass in an unattended run.
struct Exclusion {
    const char* path;
    const char* reason;
};
const Exclusion kExcluded[] = {
    {"read_joy3/test_buttons.nes", "needs a person pressing the buttons of the pad"},
    {"mmc3_test/6-MMC6.nes",
     "tests the other chip revision (MMC6 reload-with-0); cannot pass together with 5-MMC3.nes on an "
     "iNES 1.0 header"},
    {"mmc3_test_2/rom_singles/6-MMC3_alt.nes",
     "tests the other chip revision (older MMC3 reload-with-0); cannot pass together with 5-MMC3.nes on an "
     "iNES 1.0 header"},
};

// ROMs whose manifest region is not the timing they were written for. They
// run on the timing named here.
struct RegionCorrection {
    const char* path;
    const char* region;
    const char* reason;
};
const RegionCorrection kRegionCorrections[] = {
    {"other/high-hopes.nes", "pal",
     "a 50 Hz demo: its raster loop takes 106.5 cycles a line (a PAL line) and its NMI routine, a 7,550-cycle "
     "delay plus 208 lines, fills a PAL frame; on NTSC timing the routine outlasts the frame, the next NMI "
     "lands inside it every frame and the fade-in that follows it never runs"},
};

std::string run_region(const Rom& rom) {
    if (const RegionCorrection* x = find_by_path(kRegionCorrections, rom.path)) return x->region;
    return rom.region == "pal" ? "pal" : "ntsc";
}

// Files the loader refuses by the format's own rules. The refusal is checked:
// the run must end with the given loader line.
struct FormatRefusal {
    const char* path;
    const char* line;
    const char* reason;
};
const FormatRefusal kFormatRefusals[] = {
    {"other/LINUSMUS.NES", "is not an iNES ROM",
     "its header signature ends in 1B hex; a game file must begin with \"NES\" and 1A hex"},
};

enum class Verdict { pass, fail, skip };

struct Outcome {
    Verdict verdict = Verdict::pass;
    std::string reason;
    std::string notes;  // lines printed whatever the verdict

    Outcome() = default;
    Outcome(Verdict v, std::string why, std::string lines = "")
        : verdict(v), reason(std::move(why)), notes(std::move(lines)) {}
};

struct Job {
    const Rom* rom = nullptr;
    pid_t pid = -1;
    int fd = -1;
    std::string output;
    std::chrono::steady_clock::time_point start;
    bool timed_out = false;
};

std::vector<std::string> split_tabs(const std::string& line) {
    std::vector<std::string> out;
    size_t start = 0;
    for (;;) {
        size_t tab = line.find('\t', start);
        out.push_back(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
        if (tab == std::string::npos) return out;
        start = tab + 1;
    }
}

bool read_manifest(const std::string& dir, bool judged_only, std::vector<Rom>& roms) {
    std::ifstream in(dir + "/MANIFEST.tsv");
    if (!in) return false;
    std::string line;
    bool header = true;
    while (std::getline(in, line)) {
        if (header) {
            header = false;
            continue;
        }
        std::vector<std::string> f = split_tabs(line);
        if (f.size() < 5) continue;
        bool judged = f[4] == "status6000" || f[4] == "screentext" || f[4] == "accuracycoin";
        if (!judged && (judged_only || f[4] != "visual")) continue;
        Rom r;
        r.path = f[0];
        r.region = f[2];
        r.frames = std::atoi(f[3].c_str());
        r.judge = f[4];
        if (f.size() > 5) r.what = f[5];
        roms.push_back(r);
    }
    return true;
}

// The whole run with the fast line renderer (--fast-ppu).
bool g_fast_ppu = false;

bool start_job(Job& job, const std::string& program, const std::string& dir) {
    int fds[2];
    if (pipe(fds) != 0) return false;
    std::string rom = dir + "/" + job.rom->path;
    std::string frames = std::to_string(job.rom->frames);
    std::string region = run_region(*job.rom);
    pid_t pid = fork();
    if (pid < 0) {
        close(fds[0]);
        close(fds[1]);
        return false;
    }
    if (pid == 0) {
        dup2(fds[1], 1);
        dup2(fds[1], 2);
        close(fds[0]);
        close(fds[1]);
        if (job.rom->judge == "accuracycoin") {
            setenv("VELTO_AUTOSTART", "1", 1);
            setenv("VELTO_AUTOSTART_ONCE", "1", 1);
            setenv("VELTO_RAM_DUMP", "1", 1);
        }
        // Battery saves and the log of the runs go to a scratch folder.
        const char* scratch = std::getenv("VELTO_CONFORMANCE_DIR");
        std::string saves = std::string(scratch ? scratch : "/tmp/veltones-conformance") + "/saves";
        std::string log = std::string(scratch ? scratch : "/tmp/veltones-conformance") + "/errors.log";
        execl(program.c_str(), program.c_str(), "--save-dir", saves.c_str(), "--log", log.c_str(), "--region",
              region.c_str(), g_fast_ppu ? "--fast-ppu" : "--exact-ppu", "--test", rom.c_str(), frames.c_str(),
              static_cast<char*>(nullptr));
        _exit(127);
    }
    close(fds[1]);
    fcntl(fds[0], F_SETFL, fcntl(fds[0], F_GETFL) | O_NONBLOCK);
    job.pid = pid;
    job.fd = fds[0];
    job.output.clear();
    job.timed_out = false;
    job.start = std::chrono::steady_clock::now();
    return true;
}

bool has_line(const std::string& text, const std::string& line) {
    size_t at = 0;
    while ((at = text.find(line, at)) != std::string::npos) {
        bool starts = at == 0 || text[at - 1] == '\n';
        size_t end = at + line.size();
        if (starts && (end == text.size() || text[end] == '\n')) return true;
        at = end;
    }
    return false;
}

// The last status line of the report, for the failure message.
std::string status_summary(const std::string& out) {
    size_t at = out.rfind("status");
    if (at == std::string::npos) return "no report";
    size_t end = out.find('\n', at);
    return out.substr(at, end == std::string::npos ? std::string::npos : end - at);
}

// Judges one finished status6000 / screentext run; returns "" for a pass,
// else the reason.
std::string judge_report(const Rom& rom, const std::string& out) {
    if (rom.judge == "status6000") {
        if (has_line(out, "status: no $6000 test signature")) return "no $6000 test signature";
        if (has_line(out, "status=$00")) return "";
        return status_summary(out);
    }
    // Screen text: a pass needs the pass text by the frame limit.
    if (has_line(out, "status=$00 (from screen text)") || has_line(out, "status=$00")) return "";
    if (has_line(out, "status=$01 (from screen text)")) return "failure text on screen";
    return "no pass text on screen";
}

// The line of the output holding `text`, without its "VeltoNES: " prefix.
std::string line_with(const std::string& out, const std::string& text) {
    size_t at = out.find(text);
    if (at == std::string::npos) return "";
    size_t begin = out.rfind('\n', at);
    begin = begin == std::string::npos ? 0 : begin + 1;
    size_t end = out.find('\n', at);
    std::string line = out.substr(begin, end == std::string::npos ? std::string::npos : end - begin);
    const std::string prefix = "VeltoNES: ";
    if (line.compare(0, prefix.size(), prefix) == 0) line.erase(0, prefix.size());
    // The file's quoted path says nothing the report line does not.
    if (!line.empty() && line[0] == '\'') {
        size_t close = line.find("' ", 1);
        if (close != std::string::npos) line = "file " + line.substr(close + 2);
    }
    return line;
}

bool is_unif_path(const std::string& path) {
    for (const char* tail : {".unif", ".unf", ".UNF", ".UNIF"})
        if (path.size() >= std::strlen(tail) && path.compare(path.size() - std::strlen(tail), std::string::npos, tail) == 0)
            return true;
    return false;
}

// The loader's refusal of the board or file format, or "". Disk System
// images need the user's BIOS, which the collection does not include.
std::string refusal(const std::string& out) {
    for (const char* text : {"is not supported yet", "are not supported yet", "the Disk System BIOS is missing"}) {
        std::string line = line_with(out, text);
        if (!line.empty()) return line;
    }
    return "";
}

// The screen text the program prints after the missing-signature line.
bool screen_text(const std::string& out, std::string& text) {
    const std::string marker = "status: no $6000 test signature\n";
    size_t at = out.rfind(marker);
    if (at == std::string::npos) return false;
    text = out.substr(at + marker.size());
    return true;
}

bool is_word_char(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// `word` stands in `text` on its own (not as part of a longer word).
bool has_word(const std::string& text, const std::string& word) {
    if (word.empty()) return false;
    size_t at = 0;
    while ((at = text.find(word, at)) != std::string::npos) {
        size_t end = at + word.size();
        bool left = at == 0 || !is_word_char(text[at - 1]);
        bool right = end == text.size() || !is_word_char(text[end]);
        if (left && right) return true;
        at = end;
    }
    return false;
}

std::string trim(const std::string& s) {
    size_t a = s.find_first_not_of(" \t");
    if (a == std::string::npos) return "";
    size_t b = s.find_last_not_of(" \t.");
    return s.substr(a, b - a + 1);
}

// The accepted results of a description "... correct is X, Y or Z ...";
// the list ends at a ';' or the end of the text.
std::vector<std::string> correct_results(const std::string& what) {
    std::vector<std::string> out;
    const std::string key = "correct is ";
    size_t at = what.find(key);
    if (at == std::string::npos) return out;
    std::string list = what.substr(at + key.size());
    list = list.substr(0, list.find(';'));
    // "X, Y or Z": commas and " or " both separate entries.
    size_t pos = 0;
    while (pos <= list.size()) {
        size_t comma = list.find(',', pos);
        size_t word_or = list.find(" or ", pos);
        size_t cut = std::min(comma, word_or);
        std::string item = trim(list.substr(pos, cut == std::string::npos ? std::string::npos : cut - pos));
        if (!item.empty()) out.push_back(item);
        if (cut == std::string::npos) break;
        pos = cut + (cut == comma ? 1 : 4);
    }
    return out;
}

// The quoted text after `key` in the description ('success prints "X"').
std::string quoted_after(const std::string& what, const std::string& key) {
    size_t at = what.find(key + " \"");
    if (at == std::string::npos) return "";
    size_t begin = at + key.size() + 2;
    size_t end = what.find('"', begin);
    if (end == std::string::npos) return "";
    return what.substr(begin, end - begin);
}

// The part of the description saying the ROM waits for a person (input or
// a reset) or keeps the screen off by design, or "" when a changing picture
// is expected of it.
std::string needs_person(const std::string& what) {
    static const char* const kWords[] = {"screen stays off",
                                         "needs controller input", "needs input", "needs paddle input",
                                         "needs a manual reset", "reads the controller", "d-pad",
                                         "buttons toggle", "press A", "A switches"};
    std::stringstream parts(what);
    std::string part;
    while (std::getline(parts, part, ';')) {
        for (const char* w : kWords)
            if (part.find(w) != std::string::npos) return trim(part);
    }
    return "";
}

Outcome judge_accuracycoin(const Rom& rom, const std::string& out) {
    AccuracyResult r = judge_accuracy(out);
    if (!r.error.empty() && r.total == 0) return {Verdict::fail, r.error};
    Outcome o;
    o.notes = "score " + rom.path + ": " + std::to_string(r.passed) + "/" + std::to_string(r.total) + " passed\n";
    for (const std::string& t : r.failing) o.notes += "  failing: " + t + "\n";
    for (const std::string& t : r.now_passing) o.notes += "  now passes (take it off the expected list): " + t + "\n";
    if (!r.error.empty()) return {Verdict::fail, r.error, o.notes};
    if (!r.unexpected.empty()) {
        o.verdict = Verdict::fail;
        o.reason = "unexpected failures:";
        for (const std::string& t : r.unexpected) o.reason += " " + t + ";";
        o.reason.pop_back();
    }
    return o;
}

Outcome judge_visual(const Rom& rom, const std::string& out, int code) {
    std::string refused = refusal(out);
    if (!refused.empty()) return {Verdict::skip, refused};
    if (code == 255) return {Verdict::fail, "could not be loaded"};
    int jam = -1, changes = -1;
    size_t at = out.rfind("health: ");
    if (at == std::string::npos ||
        std::sscanf(out.c_str() + at, "health: jam=%d changes=%d", &jam, &changes) != 2)
        return {Verdict::fail, "no health line"};
    if (jam != 0) return {Verdict::fail, "CPU jammed (" + line_with(out, "first jam") + ")"};

    std::string text;
    bool has_text = screen_text(out, text);
    std::vector<std::string> correct = correct_results(rom.what);
    if (!correct.empty()) {
        std::string list;
        for (const std::string& c : correct) list += (list.empty() ? "" : ", ") + c;
        if (!has_text) return {Verdict::fail, "no screen text; expected one of " + list};
        bool found = false;
        for (const std::string& c : correct) found = found || has_word(text, c);
        if (!found) return {Verdict::fail, "screen shows none of " + list};
    }
    std::string success = quoted_after(rom.what, "success prints");
    if (!success.empty()) {
        std::string failure = quoted_after(rom.what, "failure prints");
        if (failure.empty()) failure = "Failed";
        if (!has_text) return {Verdict::fail, "no screen text; expected \"" + success + "\""};
        if (text.find(failure) != std::string::npos) return {Verdict::fail, "\"" + failure + "\" on screen"};
        if (text.find(success) == std::string::npos) return {Verdict::fail, "no \"" + success + "\" on screen"};
    }
    if (changes <= 1) {
        std::string person = needs_person(rom.what);
        if (!person.empty()) return {Verdict::skip, "picture did not change: " + person};
        return {Verdict::fail, "picture did not change (changes=" + std::to_string(changes) + ")"};
    }
    return {};
}

// Judges one finished run.
Outcome judge(const Rom& rom, const std::string& out, int wait_status, bool timed_out) {
    if (timed_out) return {Verdict::fail, "timed out"};
    if (WIFSIGNALED(wait_status))
        return {Verdict::fail, "crashed (signal " + std::to_string(WTERMSIG(wait_status)) + ")"};
    // A sanitizer build reports errors and leaks in the output, also after
    // the run's own report.
    for (const char* text : {"ERROR: AddressSanitizer", "ERROR: LeakSanitizer", ": runtime error: "}) {
        std::string line = line_with(out, text);
        if (!line.empty()) return {Verdict::fail, "sanitizer: " + line};
    }
    int code = WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : -1;
    if (const FormatRefusal* x = find_by_path(kFormatRefusals, rom.path)) {
        if (code == 255 && out.find(x->line) != std::string::npos)
            return {Verdict::skip, std::string("refused by the loader: ") + x->reason};
        return {Verdict::fail, std::string("the loader should refuse it (") + x->reason + ")"};
    }
    // UNIF images of the collection name boards that are built: a refusal
    // of one is a fault, not a skip.
    if (is_unif_path(rom.path)) {
        std::string refused = refusal(out);
        if (!refused.empty() || code == 255)
            return {Verdict::fail, "UNIF image not loaded" + (refused.empty() ? "" : ": " + refused)};
    }
    if (rom.judge == "visual") return judge_visual(rom, out, code);
    if (code == 255) return {Verdict::fail, "could not be loaded"};
    if (rom.judge == "accuracycoin") return judge_accuracycoin(rom, out);
    std::string reason = judge_report(rom, out);
    if (reason.empty()) return {};
    return {Verdict::fail, reason};
}

}  // namespace

int main(int argc, char** argv) {
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    std::string dir = VELTO_TESTROMS_DIR;
    std::string program = VELTO_PROGRAM;
    std::string only;
    int jobs = 2;
    int timeout_s = 300;
    bool verbose = false;
    bool judged_only = false;
    for (int i = 1; i < argc; i++) {
        std::string a = argv[i];
        bool more = i + 1 < argc;
        if (a == "-j" && more) jobs = std::atoi(argv[++i]);
        else if (a == "--roms" && more) dir = argv[++i];
        else if (a == "--program" && more) program = argv[++i];
        else if (a == "--only" && more) only = argv[++i];
        else if (a == "--timeout" && more) timeout_s = std::atoi(argv[++i]);
        else if (a == "--verbose") verbose = true;
        else if (a == "--judged-only") judged_only = true;
        else if (a == "--fast-ppu") g_fast_ppu = true;
        else {
            std::printf("usage: veltones_conformance [-j JOBS] [--roms DIR] [--program PATH] [--only TEXT] "
                        "[--judged-only] [--timeout SECONDS] [--verbose] [--fast-ppu]\n");
            return 2;
        }
    }
    if (jobs < 1) jobs = 1;
    std::vector<Rom> roms;
    if (!read_manifest(dir, judged_only, roms)) {
        std::printf("conformance: no test ROMs at %s (MANIFEST.tsv missing); nothing run\n", dir.c_str());
        return 0;
    }
    if (!only.empty()) {
        std::vector<Rom> kept;
        for (const Rom& r : roms)
            if (r.path.find(only) != std::string::npos) kept.push_back(r);
        roms.swap(kept);
    }

    int passed = 0, failed = 0, skipped = 0;
    size_t next = 0;
    std::vector<Job> running;
    auto start_time = std::chrono::steady_clock::now();
    while (next < roms.size() || !running.empty()) {
        while (next < roms.size() && static_cast<int>(running.size()) < jobs) {
            Job job;
            job.rom = &roms[next++];
            if (const Exclusion* x = find_by_path(kExcluded, job.rom->path)) {
                skipped++;
                std::printf("skip %s: %s\n", job.rom->path.c_str(), x->reason);
                continue;
            }
            if (const RegionCorrection* x = find_by_path(kRegionCorrections, job.rom->path))
                std::printf("note %s runs on %s timing: %s\n", job.rom->path.c_str(), x->region, x->reason);
            if (!start_job(job, program, dir)) {
                std::printf("FAIL %s: could not start %s\n", job.rom->path.c_str(), program.c_str());
                failed++;
                continue;
            }
            running.push_back(job);
        }
        std::vector<pollfd> fds;
        for (const Job& j : running) fds.push_back(pollfd{j.fd, POLLIN, 0});
        poll(fds.data(), fds.size(), 100);
        for (size_t k = 0; k < running.size();) {
            Job& j = running[k];
            char buf[65536];
            bool eof = false;
            for (;;) {
                ssize_t n = read(j.fd, buf, sizeof buf);
                if (n > 0) {
                    // Keep the report's end: traces could be long.
                    j.output.append(buf, static_cast<size_t>(n));
                    if (j.output.size() > (1u << 20)) j.output.erase(0, j.output.size() - (1u << 19));
                    continue;
                }
                if (n == 0) eof = true;
                break;
            }
            auto age = std::chrono::steady_clock::now() - j.start;
            if (!eof && age > std::chrono::seconds(timeout_s)) {
                kill(j.pid, SIGKILL);
                j.timed_out = true;
                eof = true;
            }
            if (!eof) {
                k++;
                continue;
            }
            close(j.fd);
            int status = 0;
            waitpid(j.pid, &status, 0);
            Outcome result = judge(*j.rom, j.output, status, j.timed_out);
            if (!result.notes.empty()) std::printf("%s", result.notes.c_str());
            if (result.verdict == Verdict::pass) {
                passed++;
                if (verbose) std::printf("pass %s\n", j.rom->path.c_str());
            } else if (result.verdict == Verdict::skip) {
                skipped++;
                std::printf("skip %s: %s\n", j.rom->path.c_str(), result.reason.c_str());
            } else {
                failed++;
                std::printf("FAIL %s [%s]: %s\n", j.rom->path.c_str(), j.rom->judge.c_str(),
                            result.reason.c_str());
            }
            running.erase(running.begin() + static_cast<long>(k));
        }
    }
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start_time).count();
    std::printf("%d passed, %d failed, %d skipped%s\n", passed, failed, skipped,
                g_fast_ppu ? " (fast line renderer)" : "");
    if (verbose) std::printf("(%.1f s)\n", seconds);
    return failed ? 1 : 0;
}
