#include "cart/save_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace {

constexpr size_t kMaxSaveStem = kMaxSavePath - 4;  // room for ".sav"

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

SaveRead read_battery_save(const std::string& path, uint8_t* dest, size_t max) {
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return SaveRead::missing;
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        return SaveRead::missing;
    }
    if (st.st_size > kMaxBatterySave) {
        close(fd);
        return SaveRead::too_large;
    }
    size_t got = 0;
    while (got < max) {
        ssize_t n = read(fd, dest + got, max - got);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        got += static_cast<size_t>(n);
    }
    close(fd);
    return SaveRead::loaded;
}

bool write_file_replacing(const std::string& path, const uint8_t* data, size_t size) {
    const std::string temp = path + ".tmp";
    int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    bool ok = true;
    size_t done = 0;
    while (ok && done < size) {
        ssize_t n = write(fd, data + done, size - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) ok = false;
        else done += static_cast<size_t>(n);
    }
    if (ok && fsync(fd) != 0) ok = false;
    if (close(fd) != 0) ok = false;
    if (ok && std::rename(temp.c_str(), path.c_str()) != 0) ok = false;
    if (!ok) unlink(temp.c_str());
    return ok;
}
