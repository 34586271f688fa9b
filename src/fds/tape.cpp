// The data recorder: edge recording and playback, the transport commands
// and the ".tape" file.
#include "fds/tape.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

#include "cart/save_file.h"
#include "core/log_entries.h"

namespace {

// These are the file's first 8 bytes. Bytes 8-11 hold the edge count and bytes 12-15 the length,
// both little-endian, followed by one 4-byte tape time per edge.
constexpr char kMagic[8] = {'V', 'N', 'T', 'A', 'P', 'E', '1', '\n'};

// Little-endian: bytes 01 02 00 00 read as 0x201.
uint32_t read_u32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

void put_u32(uint8_t* p, uint32_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
    p[2] = static_cast<uint8_t>(v >> 16);
    p[3] = static_cast<uint8_t>(v >> 24);
}

// The edge array is allocated once, on first need, with room for kTapeMaxEdges entries; has_edges
// records atomically whether it exists. On failure has_edges stays false.
bool allocate(Tape& t) {
    if (t.edges) return true;
    t.edges.reset(new (std::nothrow) uint32_t[kTapeMaxEdges]);
    t.has_edges.store(t.edges != nullptr, std::memory_order_relaxed);
    return t.edges != nullptr;
}

// Number of edges at or before tape time `at`.
uint32_t edges_up_to(const Tape& t, uint32_t at) {
    if (!t.edges) return 0;
    const uint32_t* begin = t.edges.get();
    // The list is sorted, so upper_bound gives the count: edges {10, 20, 30} at time 20 give 2.
    return static_cast<uint32_t>(std::upper_bound(begin, begin + t.edge_count, at) - begin);
}

// While recording the edge list must stay sorted: when time went back
// (rewind, a loaded state) everything after the new position is dropped,
// as recording over it would on a real cassette.
void cut_after(Tape& t, uint32_t at) {
    // Nothing is dropped when the last edge is at or before the position.
    if (!t.edges || t.edge_count == 0 || t.edges[t.edge_count - 1] <= at) return;
    t.edge_count = edges_up_to(t, at);
    // The recording level follows the parity of the edges kept: an odd count leaves the signal
    // high.
    t.record_level = static_cast<uint8_t>(t.edge_count & 1);
    t.modified = true;
}

// Freezes the tape at its current time; stopping a recording also ends the tape there.
void stop(Tape& t, uint64_t now) {
    uint8_t mode = t.mode.load(std::memory_order_relaxed);
    if (mode == TAPE_STOPPED) return;
    t.position = tape_time(t, now);
    if (mode == TAPE_RECORDING) t.length = t.position;
    t.mode.store(TAPE_STOPPED, std::memory_order_relaxed);
}

void say_and_log(const char* message, const std::string& detail) {
    std::printf("VeltoNES: %s (%s)\n", message, detail.c_str());
    log_error("tape", message, detail.c_str());
}

}  // namespace

// Replaces the last four characters of the save path, so "game.sav" gives "game.tape".
bool tape_path_for_save(const std::string& save_path, std::string& out) {
    out.clear();
    if (save_path.size() < 4) return false;
    // One character longer than the save path: check it still fits.
    if (save_path.size() - 4 + 5 > kMaxSavePath) return false;
    out = save_path.substr(0, save_path.size() - 4) + ".tape";
    return true;
}

// Returns an empty string on success, or the reason the file was refused; note collects lesser
// problems that still let the tape load.
std::string parse_tape_file(const uint8_t* data, size_t size, Tape& t, std::string& note) {
    note.clear();
    if (size < kTapeHeaderSize) return "shorter than the 16-byte tape header";
    if (std::memcmp(data, kMagic, sizeof kMagic) != 0) return "not a tape file (wrong magic)";
    uint32_t count = read_u32(data + 8);
    uint32_t length = read_u32(data + 12);
    if (count > kTapeMaxEdges) return "the header names " + std::to_string(count) + " edges, more than the tape can hold";
    if (!allocate(t)) return "no memory for the tape";
    // Whole edges actually present: a 40-byte file holds (40 - 16) / 4 = 6.
    uint64_t present = (size - kTapeHeaderSize) / 4;
    uint32_t n = static_cast<uint32_t>(std::min<uint64_t>(present, count));
    if (n < count)
        note = "the file holds " + std::to_string(n) + " of the " + std::to_string(count) +
               " edges its header names; the rest are missing";
    // Edges are tape times in order; a damaged list is kept up to where it
    // stops rising, so playback never runs backwards.
    uint32_t kept = 0;
    for (; kept < n; kept++) {
        uint32_t e = read_u32(data + kTapeHeaderSize + 4u * kept);
        // Equal times are kept; only a drop ends the list.
        if (kept > 0 && e < t.edges[kept - 1]) break;
        t.edges[kept] = e;
    }
    if (kept < n) {
        if (!note.empty()) note += "; ";
        note += "the edges stop being in order after " + std::to_string(kept) + " entries; the rest are dropped";
    }
    t.edge_count = kept;
    // The length is capped at the longest tape.
    t.length = std::min(length, kTapeMaxLength);
    return "";
}

// Every field is reset before reading, so nothing from a previous game carries over, even when no
// file is found.
void load_tape(Tape& t, const std::string& save_path) {
    t.mode.store(TAPE_STOPPED, std::memory_order_relaxed);
    t.command.store(TAPE_CMD_NONE, std::memory_order_relaxed);
    t.modified = false;
    t.file_kept = false;
    t.edge_count = t.length = t.position = t.next_edge = 0;
    t.run_start = 0;
    t.record_level = 0;
    t.shown_position.store(0, std::memory_order_relaxed);
    t.shown_length.store(0, std::memory_order_relaxed);
    t.last_error.clear();
    // Without a path the tape stays empty and is never saved, because save_tape skips an empty
    // path.
    if (!tape_path_for_save(save_path, t.path)) {
        if (!save_path.empty()) say_and_log("no tape file: the save path is too long for one", save_path);
        return;
    }
    std::vector<uint8_t> bytes;
    std::string why;
    // The read limit is the header plus the most edges a tape can hold.
    FileRead r = read_regular_file(t.path, bytes, kTapeHeaderSize + 4ull * kTapeMaxEdges, &why);
    if (r == FileRead::missing) return;
    if (r != FileRead::ok) {
        if (r == FileRead::too_large) why = "larger than the longest tape";
        // file_kept stops save_tape from writing over a file that could not be read.
        t.file_kept = true;
        say_and_log("the tape file cannot be read; the tape starts empty and the file is left alone",
                    t.path + ": " + why);
        return;
    }
    std::string note;
    std::string problem = parse_tape_file(bytes.data(), bytes.size(), t, note);
    if (!problem.empty()) {
        // The parse may have filled part of the list, so the tape is emptied again.
        t.edge_count = t.length = 0;
        t.file_kept = true;
        say_and_log("the tape file is damaged; the tape starts empty and the file is left alone",
                    t.path + ": " + problem);
        return;
    }
    if (!note.empty()) {
        std::printf("VeltoNES: tape %s: %s\n", t.path.c_str(), note.c_str());
        log_warn("tape", "the tape file is shorter than its header says", (t.path + ": " + note).c_str());
    }
    // The length is shown at once, before the first tape_frame.
    t.shown_length.store(t.length, std::memory_order_relaxed);
}

bool save_tape(Tape& t, uint64_t now) {
    // A running recording is stopped first so its length is fixed; the file is written only when
    // something changed.
    if (t.mode.load(std::memory_order_relaxed) == TAPE_RECORDING) stop(t, now);
    if (!t.modified || t.path.empty()) return true;
    if (t.file_kept) {
        t.last_error = "the tape file " + t.path + " could not be read at load, so it is not written over";
        say_and_log("the tape is not saved: its file could not be read at load and is left alone", t.path);
        return false;
    }
    // A tape that never allocated its array is written with zero edges.
    uint32_t count = t.edges ? t.edge_count : 0;
    std::vector<uint8_t> out(kTapeHeaderSize + 4ull * count);
    std::memcpy(out.data(), kMagic, sizeof kMagic);
    put_u32(out.data() + 8, count);
    put_u32(out.data() + 12, t.length);
    for (uint32_t i = 0; i < count; i++) put_u32(out.data() + kTapeHeaderSize + 4u * i, t.edges[i]);
    std::string error;
    if (!write_file_replacing(t.path, out.data(), out.size(), &error)) {
        t.last_error = "could not write " + t.path + ": " + error;
        // modified stays set, so the next save attempts the write again.
        say_and_log("could not save the tape; it stays in memory and is tried again", t.path + ": " + error);
        return false;
    }
    t.modified = false;
    t.last_error.clear();
    return true;
}

// While running, tape time is the position at the last start plus the time since run_start, capped
// at kTapeMaxLength; position 1000, started at 5000 and read at 5600, gives 1600.
uint32_t tape_time(Tape& t, uint64_t now) {
    uint8_t mode = t.mode.load(std::memory_order_relaxed);
    if (mode == TAPE_STOPPED) return t.position;
    uint32_t at;
    if (now < t.run_start) {
        // A state or rewind took the machine back before the tape started
        // running: carry on from the position shown last.
        t.run_start = now;
        t.position = t.shown_position.load(std::memory_order_relaxed);
        at = t.position;
    } else {
        uint64_t v = uint64_t(t.position) + (now - t.run_start);
        at = static_cast<uint32_t>(std::min<uint64_t>(v, kTapeMaxLength));
    }
    if (mode == TAPE_RECORDING) {
        // While recording, anything past this time is dropped, so the edges appended after it stay
        // sorted.
        cut_after(t, at);
    } else if (t.next_edge > 0 && t.next_edge <= t.edge_count && t.edges[t.next_edge - 1] > at) {
        t.next_edge = edges_up_to(t, at);
    }
    return at;
}

void tape_record_bit(Tape& t, uint64_t now, uint8_t value) {
    if (t.mode.load(std::memory_order_relaxed) != TAPE_RECORDING || !t.edges) return;
    uint32_t at = tape_time(t, now);
    uint8_t level = value & 1;
    // Only level changes become edges. Once the list is full, further edges are not stored, but
    // the tape still counts as modified.
    if (level == t.record_level) return;
    t.record_level = level;
    if (t.edge_count < kTapeMaxEdges) t.edges[t.edge_count++] = at;
    t.modified = true;
}

uint8_t tape_play_bit(Tape& t, uint64_t now) {
    if (t.mode.load(std::memory_order_relaxed) != TAPE_PLAYING || !t.edges) return 0;
    uint32_t at = tape_time(t, now);
    while (t.next_edge < t.edge_count && t.edges[t.next_edge] <= at) t.next_edge++;
    // The level is the parity of the edges passed, reported in bit 1: an odd count gives 2.
    return static_cast<uint8_t>((t.next_edge & 1) << 1);
}

void tape_frame(Tape& t, uint64_t now) {
    // The pending command is taken and cleared in one step, so a command set in the meantime is
    // neither lost nor run twice.
    uint8_t command = t.command.exchange(TAPE_CMD_NONE, std::memory_order_acq_rel);
    if (command == TAPE_CMD_PLAY_PAUSE)
        command = t.mode.load(std::memory_order_relaxed) == TAPE_STOPPED ? TAPE_CMD_PLAY : TAPE_CMD_STOP;
    if (command != TAPE_CMD_NONE && command <= TAPE_CMD_TO_END) {
        // Each accepted command first stops the tape at its current position.
        stop(t, now);
        switch (command) {
            case TAPE_CMD_PLAY:
                // Without an edge list, play does nothing.
                if (!t.edges) break;
                t.next_edge = edges_up_to(t, t.position);
                t.run_start = now;
                t.mode.store(TAPE_PLAYING, std::memory_order_relaxed);
                break;
            case TAPE_CMD_RECORD:
                if (!allocate(t)) break;
                // The recording replaces everything after the position.
                t.edge_count = edges_up_to(t, t.position);
                // The recording resumes at the level the kept edges leave.
                t.record_level = static_cast<uint8_t>(t.edge_count & 1);
                t.length = t.position;
                t.run_start = now;
                t.modified = true;
                t.mode.store(TAPE_RECORDING, std::memory_order_relaxed);
                break;
            // Stopping saves the tape; rewinding and winding to the end save it as well.
            case TAPE_CMD_STOP: save_tape(t, now); break;
            case TAPE_CMD_REWIND:
                save_tape(t, now);
                t.position = 0;
                break;
            case TAPE_CMD_TO_END:
                save_tape(t, now);
                t.position = t.length;
                break;
            case TAPE_CMD_NEW:
                // A new tape empties the list and is saved at once as an empty tape.
                t.edge_count = t.length = t.position = 0;
                t.record_level = 0;
                t.modified = true;
                save_tape(t, now);
                break;
            default: break;
        }
    }
    uint8_t mode = t.mode.load(std::memory_order_relaxed);
    // A recording's length grows with the tape time.
    if (mode == TAPE_RECORDING) t.length = tape_time(t, now);
    if (mode == TAPE_PLAYING) {
        // Near the 30-minute cap the clock stops at the cap, so the run-out
        // is measured against whichever comes first.
        uint64_t end = std::min<uint64_t>(uint64_t(t.length) + kTapeRunOut, kTapeMaxLength);
        // Playback stops on its own once it runs past the end by kTapeRunOut.
        if (tape_time(t, now) >= end) stop(t, now);
    }
    // Position and length are published for the display at the end of each frame.
    t.shown_position.store(tape_time(t, now), std::memory_order_relaxed);
    t.shown_length.store(t.length, std::memory_order_relaxed);
}

int tape_percent(const Tape& t) {
    uint64_t pos = t.shown_position.load(std::memory_order_relaxed);
    // The length is never taken as less than the position, so the result stays at or below 100;
    // position 300 of 1200 gives 25.
    uint64_t len = std::max<uint64_t>(t.shown_length.load(std::memory_order_relaxed), pos);
    return len == 0 ? 0 : static_cast<int>(pos * 100 / len);
}

std::string tape_time_text(uint32_t cycles) {
    // 125 seconds of cycles shows as "2:05".
    uint32_t seconds = cycles / kTapeCyclesPerSecond;
    char buf[24];
    std::snprintf(buf, sizeof buf, "%u:%02u", seconds / 60, seconds % 60);
    return buf;
}
