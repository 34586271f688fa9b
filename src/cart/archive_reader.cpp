#include "cart/archive_reader.h"

#include <archive.h>
#include <archive_entry.h>

#include <cctype>
#include <cstring>

namespace {

constexpr size_t kFirstBuffer = 64 * 1024;

// A reader for exactly the formats games come in. No "all" switches: those
// would also enable filters that hand the data to external programs.
archive* open_reader(const uint8_t* data, int64_t size) {
    archive* a = archive_read_new();
    if (!a) return nullptr;
    // ARCHIVE_WARN from the gzip filter means it would run an external
    // program; only the built-in one is acceptable.
    bool ok = archive_read_support_filter_gzip(a) == ARCHIVE_OK &&
              archive_read_support_format_7zip(a) == ARCHIVE_OK &&
              archive_read_support_format_rar(a) == ARCHIVE_OK &&
              archive_read_support_format_rar5(a) == ARCHIVE_OK &&
              archive_read_support_format_tar(a) == ARCHIVE_OK &&
              archive_read_support_format_raw(a) == ARCHIVE_OK &&
              archive_read_open_memory(a, data, static_cast<size_t>(size)) == ARCHIVE_OK;
    if (!ok) {
        archive_read_free(a);
        return nullptr;
    }
    return a;
}

bool header_usable(int rc) { return rc == ARCHIVE_OK || rc == ARCHIVE_WARN; }

const char* entry_name(archive_entry* e) {
    const char* name = archive_entry_pathname(e);
    if (!name) name = archive_entry_pathname_utf8(e);
    return name;
}

// The raw format takes anything; it is accepted only behind the gzip
// filter (a bare .gz file), never for a damaged tar or 7z.
bool gzip_filtered(archive* a) {
    int n = archive_filter_count(a);
    for (int i = 0; i < n; i++)
        if (archive_filter_code(a, i) == ARCHIVE_FILTER_GZIP) return true;
    return false;
}

std::string bare_gzip_name(const std::string& path) {
    size_t slash = path.rfind('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    if (name.size() >= 3) {
        std::string tail = name.substr(name.size() - 3);
        if (tail[0] == '.' && std::tolower(static_cast<unsigned char>(tail[1])) == 'g' &&
            std::tolower(static_cast<unsigned char>(tail[2])) == 'z')
            name.resize(name.size() - 3);
    }
    return name.substr(0, kMaxMemberName);
}

// Reads the current member whole: a buffer that doubles from 64 KB, up to
// the size cap. Fails on a read error, an empty member or one over the cap.
UnpackError read_member(archive* a, std::vector<uint8_t>& out) {
    std::vector<uint8_t> buffer(kFirstBuffer);
    size_t length = 0;
    for (;;) {
        if (length == buffer.size()) {
            if (buffer.size() >= static_cast<size_t>(kMaxGameFileSize)) {
                uint8_t probe;
                la_ssize_t more = archive_read_data(a, &probe, 1);
                if (more > 0) return UnpackError::too_large;
                if (more < 0) return UnpackError::broken;
                break;
            }
            size_t grown = buffer.size() * 2;
            if (grown > static_cast<size_t>(kMaxGameFileSize)) grown = static_cast<size_t>(kMaxGameFileSize);
            buffer.resize(grown);
        }
        la_ssize_t n = archive_read_data(a, buffer.data() + length, buffer.size() - length);
        if (n < 0) return UnpackError::broken;
        if (n == 0) break;
        length += static_cast<size_t>(n);
    }
    if (length == 0) return UnpackError::broken;
    buffer.resize(length);
    out = std::move(buffer);
    return UnpackError::none;
}

// Unpacks the data of a member that is not taken, against the budget: a
// compressed archive can hold gigabytes of filler in front of the game, and
// walking over it costs as much as unpacking it.
bool pass_over_member(archive* a, int64_t& budget) {
    static thread_local uint8_t scratch[64 * 1024];
    for (;;) {
        la_ssize_t n = archive_read_data(a, scratch, sizeof scratch);
        if (n <= 0) return true;  // the end, or a damaged member the next header will judge
        budget -= n;
        if (budget < 0) return false;
    }
}

// The member's name for messages and extension tests.
bool take_name(archive* a, archive_entry* e, const std::string& path, std::string& member_name) {
    if (archive_format(a) == ARCHIVE_FORMAT_RAW) {
        if (!gzip_filtered(a)) return false;
        member_name = bare_gzip_name(path);
        return true;
    }
    const char* name = archive_entry_pathname_utf8(e);
    if (!name) name = entry_name(e);
    if (!name) return false;
    member_name = std::string(name).substr(0, kMaxMemberName);
    return true;
}

}  // namespace

bool has_game_extension(const char* name, size_t length) {
    if (!name || length < 4) return false;
    const char* tail = name + length - 4;
    if (tail[0] != '.') return false;
    char ext[4];
    for (int i = 0; i < 3; i++) ext[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(tail[i + 1])));
    ext[3] = 0;
    return std::strcmp(ext, "nes") == 0 || std::strcmp(ext, "fds") == 0 || std::strcmp(ext, "raw") == 0;
}

std::string printable_name(const std::string& name) {
    std::string s;
    s.reserve(name.size());
    for (char ch : name) {
        unsigned char u = static_cast<unsigned char>(ch);
        if (u >= 0x20 && u != 0x7F) s += ch;
    }
    return s;
}

bool looks_like_other_archive(const uint8_t* d, int64_t size) {
    if (!d) return false;
    if (size >= 6 && std::memcmp(d, "\x37\x7A\xBC\xAF\x27\x1C", 6) == 0) return true;  // 7z
    if (size >= 6 && std::memcmp(d, "Rar!\x1A\x07", 6) == 0) return true;             // RAR
    if (size >= 3 && d[0] == 0x1F && d[1] == 0x8B && d[2] == 0x08) return true;        // gzip
    if (size >= 512 && std::memcmp(d + 257, "ustar", 5) == 0) return true;             // POSIX tar
    return false;
}

UnpackError archive_unpack(const uint8_t* data, int64_t size, const std::string& path, std::vector<uint8_t>& out,
                           std::string& member_name) {
    if (!data || size <= 0) return UnpackError::broken;
    archive* a = open_reader(data, size);
    if (!a) return UnpackError::broken;
    // One walk: the first member with a game extension is read as soon as
    // it is met; the first regular member is remembered for an archive
    // without one. Members passed over are unpacked against a budget.
    int64_t budget = kMaxSkippedBytes;
    int64_t first = -1;
    UnpackError result = UnpackError::broken;
    bool done = false;
    archive_entry* e = nullptr;
    for (int64_t index = 0; !done && header_usable(archive_read_next_header(a, &e)); index++) {
        const char* name = entry_name(e);
        bool regular = archive_entry_filetype(e) == AE_IFREG && name && *name;
        bool raw = archive_format(a) == ARCHIVE_FORMAT_RAW;
        if (regular && (raw || has_game_extension(name, std::strlen(name)))) {
            result = take_name(a, e, path, member_name) ? read_member(a, out) : UnpackError::broken;
            done = true;
        } else {
            if (regular && first < 0) first = index;
            if (!pass_over_member(a, budget)) {
                result = UnpackError::no_game_found;
                done = true;
            }
        }
    }
    archive_read_free(a);
    if (done || first < 0) return done ? result : UnpackError::broken;

    // No game extension: the first regular member, which lies within the
    // part already walked.
    a = open_reader(data, size);
    if (!a) return UnpackError::broken;
    bool ok = true;
    for (int64_t i = 0; i <= first && ok; i++) {
        ok = header_usable(archive_read_next_header(a, &e));
        if (ok && i < first) pass_over_member(a, budget);
    }
    result = ok && take_name(a, e, path, member_name) ? read_member(a, out) : UnpackError::broken;
    archive_read_free(a);
    return result;
}

bool archive_extract(const uint8_t* data, int64_t size, const std::string& path, std::vector<uint8_t>& out,
                     std::string& member_name) {
    return archive_unpack(data, size, path, out, member_name) == UnpackError::none;
}
