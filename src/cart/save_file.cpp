#include "cart/save_file.h"

#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

constexpr size_t kMaxSaveStem = kMaxSavePath - 4;  // room for ".sav"

void set_why(std::string* why, const std::string& text) {
    if (why) *why = text;
}

// Opens a file for reading without ever blocking: a FIFO with no writer
// would otherwise hang the caller. Only regular files are accepted.
FileRead open_regular(const std::string& path, int& fd, struct stat& st, std::string* why) {
    fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        int e = errno;
        set_why(why, std::strerror(e));
        return e == ENOENT ? FileRead::missing : FileRead::unreadable;
    }
    if (fstat(fd, &st) != 0) {
        set_why(why, std::strerror(errno));
        close(fd);
        return FileRead::unreadable;
    }
    if (!S_ISREG(st.st_mode)) {
        set_why(why, S_ISDIR(st.st_mode) ? "it is a folder, not a file" : "not a regular file");
        close(fd);
        return FileRead::unreadable;
    }
    return FileRead::ok;
}

// Reads up to `count` bytes; false on a read error.
bool read_up_to(int fd, uint8_t* dest, size_t count, size_t& got, std::string* why) {
    got = 0;
    while (got < count) {
        ssize_t n = read(fd, dest + got, count - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            set_why(why, std::strerror(errno));
            return false;
        }
        if (n == 0) break;
        got += static_cast<size_t>(n);
    }
    return true;
}

bool write_all(int fd, const uint8_t* data, size_t size) {
    size_t done = 0;
    while (done < size) {
        ssize_t n = write(fd, data + done, size - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            if (n == 0) errno = ENOSPC;
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

bool file_holds(const std::string& path, const uint8_t* data, size_t size) {
    std::vector<uint8_t> back;
    if (read_regular_file(path, back, static_cast<int64_t>(size)) != FileRead::ok) return false;
    return back.size() == size && (size == 0 || std::memcmp(back.data(), data, size) == 0);
}

// Makes a rename durable: the folder's entry is flushed too.
void sync_folder_of(const std::string& path) {
    size_t slash = path.rfind('/');
    std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    fsync(fd);
    close(fd);
}

// The file a write to `path` should replace: the path itself, or the file a
// symbolic link names. Empty (with `error`) when it must not be replaced.
std::string write_target(const std::string& path, std::string* error) {
    struct stat st;
    if (lstat(path.c_str(), &st) != 0) return path;  // a new file
    if (S_ISLNK(st.st_mode)) {
        char* resolved = realpath(path.c_str(), nullptr);
        if (!resolved) {
            set_why(error, std::string("the symbolic link names nothing usable (") + std::strerror(errno) + ")");
            return "";
        }
        std::string target = resolved;
        std::free(resolved);
        if (stat(target.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
            set_why(error, "the symbolic link names something that is not a regular file");
            return "";
        }
        return target;
    }
    if (!S_ISREG(st.st_mode)) {
        set_why(error, S_ISDIR(st.st_mode) ? "a folder has that name" : "something that is not a regular file has that name");
        return "";
    }
    return path;
}

}  // namespace

std::string build_save_path(const std::string& folder, const std::string& game_path) {
    size_t slash = game_path.rfind('/');
    std::string name = slash == std::string::npos ? game_path : game_path.substr(slash + 1);
    size_t dot = name.rfind('.');
    if (dot != std::string::npos) name.resize(dot);
    std::string path = folder.substr(0, kMaxSaveStem);
    path += name.substr(0, kMaxSaveStem - path.size());
    path += ".sav";
    return path;
}

int64_t file_size_of(const std::string& path) {
    struct stat st;
    if (stat(path.c_str(), &st) != 0) return -1;
    return static_cast<int64_t>(st.st_size);
}

FileRead read_regular_file(const std::string& path, std::vector<uint8_t>& out, int64_t limit, std::string* why) {
    out.clear();
    int fd = -1;
    struct stat st;
    FileRead r = open_regular(path, fd, st, why);
    if (r != FileRead::ok) return r;
    if (st.st_size > limit) {
        close(fd);
        set_why(why, "the file is too large");
        return FileRead::too_large;
    }
    // One byte more than the size said, to see a file that grew meanwhile.
    std::vector<uint8_t> data(static_cast<size_t>(st.st_size) + 1);
    size_t got = 0;
    bool ok = read_up_to(fd, data.data(), data.size(), got, why);
    close(fd);
    if (!ok) return FileRead::unreadable;
    if (got != static_cast<size_t>(st.st_size)) {
        set_why(why, "the file changed while it was read");
        return FileRead::unreadable;
    }
    data.resize(got);
    out = std::move(data);
    return FileRead::ok;
}

FileRead read_file_head(const std::string& path, std::vector<uint8_t>& out, size_t count, std::string* why) {
    out.clear();
    int fd = -1;
    struct stat st;
    FileRead r = open_regular(path, fd, st, why);
    if (r != FileRead::ok) return r;
    out.resize(count);
    size_t got = 0;
    bool ok = read_up_to(fd, out.data(), count, got, why);
    close(fd);
    out.resize(ok ? got : 0);
    return ok ? FileRead::ok : FileRead::unreadable;
}

SaveRead read_battery_save(const std::string& path, uint8_t* dest, size_t max, std::string* why) {
    std::vector<uint8_t> data;
    switch (read_regular_file(path, data, kMaxBatterySave, why)) {
        case FileRead::missing: return SaveRead::missing;
        case FileRead::too_large: return SaveRead::too_large;
        case FileRead::unreadable: return SaveRead::unreadable;
        case FileRead::ok: break;
    }
    size_t n = data.size() < max ? data.size() : max;
    if (n) std::memcpy(dest, data.data(), n);
    return SaveRead::loaded;
}

bool write_file_replacing(const std::string& path, const void* data, size_t size, std::string* error,
                          bool read_back) {
    const std::string target = write_target(path, error);
    if (target.empty()) return false;
    const std::string temp = target + ".tmp";
    const auto* bytes = static_cast<const uint8_t*>(data);
    // A stale temporary file (or anything else of that name) goes first; a
    // new one is then made exclusively, so nothing else is ever written into.
    unlink(temp.c_str());
    int failure = 0;  // errno of the first step that failed
    int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) failure = errno;
    // The new file keeps the old one's permissions (a private settings file
    // stays private).
    struct stat old_file;
    if (!failure && stat(target.c_str(), &old_file) == 0) fchmod(fd, old_file.st_mode & 07777);
    if (!failure && !write_all(fd, bytes, size)) failure = errno;
    if (!failure && fsync(fd) != 0) failure = errno;
    if (fd >= 0 && close(fd) != 0 && !failure) failure = errno;
    if (!failure && read_back && !file_holds(temp, bytes, size)) failure = EIO;
    if (!failure && std::rename(temp.c_str(), target.c_str()) != 0) failure = errno;
    if (!failure) {
        sync_folder_of(target);
        return true;
    }
    if (fd >= 0) unlink(temp.c_str());
    set_why(error, std::strerror(failure ? failure : EIO));
    return false;
}
