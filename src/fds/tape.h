// The Family BASIC data recorder: the level changes of the keyboard's tape
// output bit are recorded as tape times (CPU cycles from the tape start)
// and played back on its tape input bit. One tape per game, kept in a
// ".tape" file beside its battery save. Host side: not part of the machine
// record, so states and rewind do not carry it; the tape notices when the
// machine's clock went back and carries on from the last shown position.
#pragma once
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

constexpr uint32_t kTapeMaxEdges = 8388608;        // 32 MB of edges
constexpr uint32_t kTapeMaxLength = 0xC0059568u;   // 30 minutes at 1,789,773 Hz
constexpr uint32_t kTapeRunOut = 3579546;          // playback stops 2 s past the end
constexpr uint32_t kTapeCyclesPerSecond = 1789773;
constexpr size_t kTapeHeaderSize = 16;

enum TapeMode : uint8_t { TAPE_STOPPED = 0, TAPE_PLAYING = 1, TAPE_RECORDING = 2 };
// Commands from the menu or the hot key, carried out by tape_frame.
enum TapeCommand : uint8_t {
    TAPE_CMD_NONE = 0,
    TAPE_CMD_PLAY = 1,
    TAPE_CMD_RECORD = 2,
    TAPE_CMD_STOP = 3,
    TAPE_CMD_REWIND = 4,
    TAPE_CMD_NEW = 5,
    TAPE_CMD_TO_END = 6,
    TAPE_CMD_PLAY_PAUSE = 7,
};

struct Tape {
    std::unique_ptr<uint32_t[]> edges;  // kTapeMaxEdges entries once allocated
    uint32_t edge_count = 0;
    uint32_t length = 0;
    uint32_t position = 0;
    uint64_t run_start = 0;
    uint32_t next_edge = 0;
    uint8_t record_level = 0;
    bool modified = false;
    std::string path;                   // "" when there is none
    // Set when the file was there but was not a tape we could read: it is
    // never written over.
    bool file_kept = false;

    // Read by the main thread (menu, lights, sounds), written here.
    std::atomic<uint8_t> mode{TAPE_STOPPED};
    std::atomic<uint8_t> command{TAPE_CMD_NONE};   // written by the main thread
    std::atomic<uint32_t> shown_position{0};
    std::atomic<uint32_t> shown_length{0};
    std::atomic<bool> has_edges{false};
    // The last failed write, for the menu ("" when none).
    std::string last_error;
};

// The tape file beside a battery save: the last four characters (".sav")
// replaced by ".tape". False (and "" in `out`) when the save path is
// shorter than 4 characters or the result would not fit a path.
bool tape_path_for_save(const std::string& save_path, std::string& out);

// At every game load: everything cleared, then the tape file read when it
// is there. A damaged file gives an empty tape, a message and a log entry,
// and is left alone.
void load_tape(Tape& t, const std::string& save_path);
// Writes the tape when it changed: a recording is stopped first; the file
// is written to a temporary name and renamed. False (message, log entry,
// `modified` kept) when that failed.
bool save_tape(Tape& t, uint64_t now);

// `now` is the machine's CPU cycle count in all of these.
uint32_t tape_time(Tape& t, uint64_t now);
// The keyboard's tape output bit (bit 0 of `value`) at each $4016 write.
void tape_record_bit(Tape& t, uint64_t now, uint8_t value);
// The tape input: 0 or 2 (the keyboard returns it in D1).
uint8_t tape_play_bit(Tape& t, uint64_t now);
// Once per frame on the emulation thread: the pending command, then the
// positions.
void tape_frame(Tape& t, uint64_t now);
// 0-100 for the progress shown.
int tape_percent(const Tape& t);

// "m:ss" of a tape time.
std::string tape_time_text(uint32_t cycles);

// Parses a whole tape file. Returns "" when it is good (edges, count and
// length filled, `edges` allocated); otherwise what is wrong with it. A file
// shorter than its header says loads the entries present and reports that
// in `note`.
std::string parse_tape_file(const uint8_t* data, size_t size, Tape& t, std::string& note);
