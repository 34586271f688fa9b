/*
 * Extracts one member of a ZIP archive held in memory. zip_unpack scans back from the buffer's end
 * for the end-of-central-directory record. It then walks the central directory with read_entry and
 * picks the first member whose name has a game extension, or else the first member. Through that
 * member's local header it finds the data, which it copies if stored or inflates if deflated.
 * Offsets and lengths read from the archive pass through inside before use, and zip_extract
 * reduces the result to success or failure.
 */
#include "cart/zip_reader.h"

#include <zlib.h>

#include <cstring>

#include "cart/archive_reader.h"

namespace {

constexpr int64_t kEndRecordSize = 22;
// The record may be followed by a comment of up to 65535 bytes, so its signature can start at most
// that far before the final 22 bytes.
constexpr int64_t kEndRecordSearch = kEndRecordSize + 65535;  // record + longest comment
constexpr int64_t kCentralEntrySize = 46;
constexpr int64_t kLocalHeaderSize = 30;

uint32_t u16_at(const uint8_t* p) { return p[0] | (p[1] << 8); }
uint32_t u32_at(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}

// True when [offset, offset + length) lies inside a buffer of `size` bytes.
bool inside(int64_t offset, int64_t length, int64_t size) {
    // The test is written as length <= size - offset rather than offset + length <= size, so a
    // huge length cannot overflow the sum; offset 10, length 20, size 25 fails because 20 > 15.
    return offset >= 0 && length >= 0 && offset <= size && length <= size - offset;
}

struct Member {
    int64_t entry = -1;            // offset of the central directory entry
    int64_t name_offset = 0;
    int64_t name_length = 0;
    uint32_t method = 0;
    int64_t packed_size = 0;
    int64_t size = 0;
    int64_t local_header = 0;
};

// Reads fixed fields only; the caller has already checked the whole entry, name included, against
// the buffer. The 32-bit sizes and local header offset are widened to int64_t, so later sums stay
// signed and cannot wrap.
Member read_entry(const uint8_t* data, int64_t at) {
    const uint8_t* e = data + at;
    Member m;
    m.entry = at;
    m.method = u16_at(e + 10);
    m.packed_size = u32_at(e + 20);
    m.size = u32_at(e + 24);
    m.name_length = u16_at(e + 28);
    m.name_offset = at + kCentralEntrySize;
    m.local_header = u32_at(e + 42);
    return m;
}

bool inflate_raw(const uint8_t* in, int64_t in_size, uint8_t* out, int64_t out_size) {
    z_stream z{};
    // Window bits of -15 select a raw deflate stream with no zlib header or trailer, the form ZIP
    // stores.
    if (inflateInit2(&z, -15) != Z_OK) return false;
    z.next_in = const_cast<Bytef*>(in);
    z.avail_in = static_cast<uInt>(in_size);
    z.next_out = out;
    z.avail_out = static_cast<uInt>(out_size);
    int rc = inflate(&z, Z_FINISH);
    // A stream that ends early, or does not end within out_size bytes, fails.
    bool ok = rc == Z_STREAM_END && static_cast<int64_t>(z.total_out) == out_size;
    inflateEnd(&z);
    return ok;
}

}  // namespace

UnpackError zip_unpack(const uint8_t* data, int64_t size, std::vector<uint8_t>& out, std::string& member_name) {
    constexpr UnpackError kBroken = UnpackError::broken;
    if (!data || size < kEndRecordSize) return kBroken;

    // End-of-central-directory record, searched backwards.
    int64_t end_record = -1;
    int64_t lowest = size - kEndRecordSearch;
    if (lowest < 0) lowest = 0;
    for (int64_t at = size - kEndRecordSize; at >= lowest; at--) {
        if (u32_at(data + at) == 0x06054B50u) {
            end_record = at;
            break;
        }
    }
    if (end_record < 0) return kBroken;
    // The member count sits at offset 10 and the directory's offset at 16; neither is trusted,
    // since each entry is bounds-checked inside the loop.
    const int64_t count = u16_at(data + end_record + 10);
    int64_t at = u32_at(data + end_record + 16);

    // Central directory: first member, or the first with a game extension.
    Member first, chosen;
    for (int64_t i = 0; i < count; i++) {
        if (!inside(at, kCentralEntrySize, size) || u32_at(data + at) != 0x02014B50u) return kBroken;
        const int64_t name_length = u16_at(data + at + 28);
        const int64_t extra_length = u16_at(data + at + 30);
        const int64_t comment_length = u16_at(data + at + 32);
        // With a name of 8 bytes and no extra field or comment, an entry is 46 + 8 = 54 bytes, and
        // the next one starts 54 bytes on.
        const int64_t entry_length = kCentralEntrySize + name_length + extra_length + comment_length;
        if (!inside(at, entry_length, size)) return kBroken;
        Member m = read_entry(data, at);
        if (first.entry < 0) first = m;
        if (chosen.entry < 0 &&
            has_game_extension(reinterpret_cast<const char*>(data + m.name_offset), static_cast<size_t>(name_length)))
            chosen = m;
        at += entry_length;
    }
    if (chosen.entry < 0) chosen = first;
    // A directory with a count of zero leaves both members unset and is reported as broken.
    if (chosen.entry < 0) return kBroken;

    int64_t kept = chosen.name_length;
    if (kept > static_cast<int64_t>(kMaxMemberName)) kept = static_cast<int64_t>(kMaxMemberName);
    member_name.assign(reinterpret_cast<const char*>(data + chosen.name_offset), static_cast<size_t>(kept));

    // Local header; the data follows its own name and extra fields.
    const int64_t local = chosen.local_header;
    if (!inside(local, kLocalHeaderSize, size) || u32_at(data + local) != 0x04034B50u) return kBroken;
    // The local header's own name and extra lengths, at offsets 26 and 28, may differ from the
    // central entry's, so the data start is taken from the local header.
    const int64_t data_start = local + kLocalHeaderSize + u16_at(data + local + 26) + u16_at(data + local + 28);
    if (!inside(data_start, chosen.packed_size, size)) return kBroken;
    if (chosen.size > kMaxGameFileSize) return UnpackError::too_large;

    const uint8_t* packed = data + data_start;
    if (chosen.method == 0) {
        // A stored member must have equal packed and unpacked sizes.
        if (chosen.packed_size != chosen.size) return kBroken;
        out.assign(packed, packed + chosen.size);
        return UnpackError::none;
    }
    if (chosen.method == 8) {
        // The spare byte keeps the buffer non-empty even for a zero-length member; resize drops it
        // again.
        std::vector<uint8_t> buffer(static_cast<size_t>(chosen.size) + 1);
        if (!inflate_raw(packed, chosen.packed_size, buffer.data(), chosen.size)) return kBroken;
        buffer.resize(static_cast<size_t>(chosen.size));
        out = std::move(buffer);
        return UnpackError::none;
    }
    return kBroken;
}

bool zip_extract(const uint8_t* data, int64_t size, std::vector<uint8_t>& out, std::string& member_name) {
    return zip_unpack(data, size, out, member_name) == UnpackError::none;
}
