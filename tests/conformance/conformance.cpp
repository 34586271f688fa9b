// Conformance run over the public test ROMs: every ROM of MANIFEST.tsv that
// reports through the $6000 status bytes or through its screen text is run
// with `veltones --test` in a child process (several at a time), judged
// from the run's report, and each failure gets one line. Closes with
// "N passed, N failed".
//
//   veltones_conformance [-j JOBS] [--roms DIR] [--program PATH] [--only TEXT]
//                        [--timeout SECONDS] [--verbose]
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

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

bool read_manifest(const std::string& dir, std::vector<Rom>& roms) {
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
        if (f[4] != "status6000" && f[4] != "screentext") continue;
        Rom r;
        r.path = f[0];
        r.region = f[2];
        r.frames = std::atoi(f[3].c_str());
        r.judge = f[4];
        roms.push_back(r);
    }
    return true;
}

bool start_job(Job& job, const std::string& program, const std::string& dir) {
    int fds[2];
    if (pipe(fds) != 0) return false;
    std::string rom = dir + "/" + job.rom->path;
    std::string frames = std::to_string(job.rom->frames);
    std::string region = job.rom->region == "pal" ? "pal" : "ntsc";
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
        // Battery saves and the log of the runs go to a scratch folder.
        const char* scratch = std::getenv("VELTO_CONFORMANCE_DIR");
        std::string saves = std::string(scratch ? scratch : "/tmp/veltones-conformance") + "/saves";
        std::string log = std::string(scratch ? scratch : "/tmp/veltones-conformance") + "/errors.log";
        execl(program.c_str(), program.c_str(), "--save-dir", saves.c_str(), "--log", log.c_str(), "--region",
              region.c_str(), "--test", rom.c_str(), frames.c_str(), static_cast<char*>(nullptr));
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

// Judges one finished run; returns "" for a pass, else the reason.
std::string judge(const Rom& rom, const std::string& out, int wait_status, bool timed_out) {
    if (timed_out) return "timed out";
    if (WIFSIGNALED(wait_status)) return "crashed (signal " + std::to_string(WTERMSIG(wait_status)) + ")";
    int code = WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : -1;
    if (code == 255) return "could not be loaded";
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

}  // namespace

int main(int argc, char** argv) {
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    std::string dir = VELTO_TESTROMS_DIR;
    std::string program = VELTO_PROGRAM;
    std::string only;
    int jobs = 2;
    int timeout_s = 300;
    bool verbose = false;
    for (int i = 1; i < argc; i++) {
        std::string a = argv[i];
        bool more = i + 1 < argc;
        if (a == "-j" && more) jobs = std::atoi(argv[++i]);
        else if (a == "--roms" && more) dir = argv[++i];
        else if (a == "--program" && more) program = argv[++i];
        else if (a == "--only" && more) only = argv[++i];
        else if (a == "--timeout" && more) timeout_s = std::atoi(argv[++i]);
        else if (a == "--verbose") verbose = true;
        else {
            std::printf("usage: veltones_conformance [-j JOBS] [--roms DIR] [--program PATH] [--only TEXT] "
                        "[--timeout SECONDS] [--verbose]\n");
            return 2;
        }
    }
    if (jobs < 1) jobs = 1;
    std::vector<Rom> roms;
    if (!read_manifest(dir, roms)) {
        std::printf("conformance: no test ROMs at %s (MANIFEST.tsv missing); nothing run\n", dir.c_str());
        return 0;
    }
    if (!only.empty()) {
        std::vector<Rom> kept;
        for (const Rom& r : roms)
            if (r.path.find(only) != std::string::npos) kept.push_back(r);
        roms.swap(kept);
    }

    int passed = 0, failed = 0;
    size_t next = 0;
    std::vector<Job> running;
    auto start_time = std::chrono::steady_clock::now();
    while (next < roms.size() || !running.empty()) {
        while (next < roms.size() && static_cast<int>(running.size()) < jobs) {
            Job job;
            job.rom = &roms[next++];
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
            std::string reason = judge(*j.rom, j.output, status, j.timed_out);
            if (reason.empty()) {
                passed++;
                if (verbose) std::printf("pass %s\n", j.rom->path.c_str());
            } else {
                failed++;
                std::printf("FAIL %s [%s]: %s\n", j.rom->path.c_str(), j.rom->judge.c_str(), reason.c_str());
            }
            running.erase(running.begin() + static_cast<long>(k));
        }
    }
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start_time).count();
    std::printf("%d passed, %d failed\n", passed, failed);
    if (verbose) std::printf("(%.1f s)\n", seconds);
    return failed ? 1 : 0;
}
