// The Disk System through the whole program: the substitute BIOS of
// tests/fixtures/fds runs its register checks on a disk of our own and
// plays its wavetable square (heard in the sound dump); the missing-BIOS
// messages and exit statuses; --make-blank-disk.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fds_fixture.h"

namespace fs = std::filesystem;

namespace {

// Outcome of one child run: its exit code, or -1 when it did not exit normally, plus everything it
// printed to standard output.
struct ProgramRun {
    int status = -1;
    std::string out;
};

// Reads the whole file as raw bytes; a file that cannot be opened gives an empty string.
std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A scratch folder named by the process id, holding a two-sided synthetic disk as game.fds and an
// empty saves folder; the destructor deletes all of it.
struct ProgramDir {
    fs::path dir;
    ProgramDir() {
        dir = fs::temp_directory_path() / ("velto_fds_prog_" + std::to_string(getpid()));
        // Clears anything left by an earlier process that had the same id.
        fs::remove_all(dir);
        fs::create_directories(dir / "saves");
        std::ofstream f(dir / "game.fds", std::ios::binary);
        fds_test::Bytes image = fds_test::fds_image(2);
        f.write(reinterpret_cast<const char*>(image.data()), static_cast<std::streamsize>(image.size()));
    }
    ~ProgramDir() { fs::remove_all(dir); }

    // Runs the program with the saves, settings and log in the folder.
    ProgramRun run(const std::vector<std::string>& extra, const std::string& audio_dump = "") {
        // The saves, the settings file and the log all point into the folder, so a run leaves
        // nothing elsewhere and the log can be read back.
        std::vector<std::string> args = {VELTO_PROGRAM,          "--save-dir", (dir / "saves").string(), "--config",
                                         (dir / "velto.cfg").string(), "--log",     (dir / "errors.log").string()};
        for (const std::string& a : extra) args.push_back(a);
        fs::path out = dir / "stdout.txt";
        pid_t pid = fork();
        if (pid == 0) {
            std::vector<char*> argv;
            for (std::string& a : args) argv.push_back(a.data());
            argv.push_back(nullptr);
            // Standard output must go to the file before exec; a failed redirect exits with 126
            // and a failed exec with 127, and the parent sees both as ordinary exit statuses.
            if (!freopen(out.c_str(), "w", stdout)) _exit(126);
            // Set only in the child, so the test process's own environment stays unchanged.
            if (!audio_dump.empty()) setenv("VELTO_AUDIO_DUMP", audio_dump.c_str(), 1);
            execv(argv[0], argv.data());
            _exit(127);
        }
        int status = 0;
        waitpid(pid, &status, 0);
        ProgramRun r;
        // A child ended by a signal gives -1, a status no test expects.
        r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        r.out = slurp(out);
        return r;
    }
    std::string game() const { return (dir / "game.fds").string(); }
};

// Checks only that a BIOS file or a bios folder exists beside the program binary, not what it
// holds.
bool bios_beside_program() {
    fs::path folder = fs::canonical(VELTO_PROGRAM).parent_path();
    return fs::exists(folder / "disksys.rom") || fs::exists(folder / "bios");
}

}  // namespace

TEST(FdsProgram, SubstituteBiosPassesItsRegisterChecksAndPlaysTheWave) {
    ProgramDir p;
    std::string dump = (p.dir / "sound.raw").string();
    ProgramRun r = p.run({"--bios", fds_test::kBios, "--test", p.game(), "120"}, dump);
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("substitute BIOS: all register checks passed"), std::string::npos) << r.out;
    // Our BIOS is not Nintendo's: the check says so in the log.
    EXPECT_NE(slurp(p.dir / "errors.log").find("not 5E607DCF"), std::string::npos);

    std::string raw = slurp(dump);
    // Decodes the dump as little-endian signed 16-bit samples; a trailing odd byte is dropped.
    std::vector<int16_t> s(raw.size() / 2);
    for (size_t i = 0; i < s.size(); i++)
        s[i] = static_cast<int16_t>(static_cast<uint8_t>(raw[2 * i]) | static_cast<uint8_t>(raw[2 * i + 1]) << 8);
    // The square plays for the last 1.2 s before the BIOS reports; half a
    // second of it is measured: wave frequency $400 over 64 steps is
    // 1789773 x 1024 / 65536 / 64 = 437 Hz.
    ASSERT_GT(s.size(), 60000u);
    // A window of 24,000 samples, taken as half a second (48,000 a second), that stops 4,800
    // samples (0.1 s) before the dump ends.
    size_t a = s.size() - 28800, b = s.size() - 4800;
    int crossings = 0;
    double sum = 0;
    for (size_t i = a + 1; i < b; i++) {
        // One upward zero crossing per period, so crossings / 0.5 is the pitch: 218 crossings
        // gives 436 Hz.
        crossings += s[i - 1] < 0 && s[i] >= 0;
        sum += double(s[i]) * s[i];
    }
    // The RMS level must pass 500, so a silent or near-silent dump fails even if it happens to
    // cross zero.
    EXPECT_GT(std::sqrt(sum / double(b - a)), 500.0);
    EXPECT_NEAR(crossings / 0.5, 437.0, 6.0);
}

TEST(FdsProgram, MissingBiosMessagesAndStatuses) {
    // A BIOS found beside the program would load the game, and none of the missing-BIOS messages
    // would appear.
    if (bios_beside_program()) GTEST_SKIP() << "a Disk System BIOS lies beside the program";
    ProgramDir p;
    ProgramRun t = p.run({"--test", p.game(), "10"});
    EXPECT_EQ(t.status, 255);
    EXPECT_NE(t.out.find("VeltoNES: the Disk System BIOS is missing - an 8 KB file with CRC32 5E607DCF (Nintendo's "
                         "disksys.rom, any file name) next to the program or in bios/\n"),
              std::string::npos)
        << t.out;
    std::string log = slurp(p.dir / "errors.log");
    EXPECT_NE(log.find("ERROR  bios: Disk System BIOS missing: an 8 KB file with CRC32 5E607DCF (Nintendo RP2C33, "
                       "SHA-1 57fe1bdee955bb48d357e463ccbf129496930b62) next to the program or in bios/ - Disk "
                       "System games cannot run without it"),
              std::string::npos)
        << log;
    // Without a BIOS, --info cannot load the disk either, but it exits with 1 rather than 255.
    ProgramRun i = p.run({"--info", p.game()});
    EXPECT_EQ(i.status, 1);
    EXPECT_NE(i.out.find("could not be loaded"), std::string::npos) << i.out;

    ProgramRun ok = p.run({"--bios", fds_test::kBios, "--info", p.game()});
    EXPECT_EQ(ok.status, 0) << ok.out;
    // The side count comes from the two-sided image that ProgramDir writes.
    EXPECT_NE(ok.out.find("Famicom Disk System | 2 disk side(s)"), std::string::npos) << ok.out;
}

TEST(FdsProgram, MakeBlankDiskWritesOnceAndRefusesToReplace) {
    ProgramDir p;
    std::string path = (p.dir / "new.fds").string();
    ProgramRun r = p.run({"--make-blank-disk", path});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "VeltoNES: wrote a blank two-sided disk to " + path + "\n");
    // 16-byte header plus two sides of 65,500 bytes: 16 + 131,000 = 131,016.
    EXPECT_EQ(fs::file_size(path), 131016u);
    // One appended byte makes 131,017, so an unchanged size proves the second run did not
    // overwrite the file.
    std::ofstream(path, std::ios::app) << "x";  // now it is something else
    ProgramRun again = p.run({"--make-blank-disk", path});
    EXPECT_EQ(again.status, 1);
    EXPECT_NE(again.out.find("VeltoNES: could not write " + path), std::string::npos) << again.out;
    EXPECT_EQ(fs::file_size(path), 131017u);
}
