// Preloaded into the host, this shows what a write makes durable and lets a
// test catch the host half way. Each fsync(2) and each rename(2) that succeeds
// is a line of the file ZV_SYNC_LOG names: "fsync file PATH", "fsync
// directory PATH", "rename FROM TO". With ZV_STOP_AT_FSYNC set, the host
// stops itself (SIGSTOP) at its first fsync of a regular file: its new file
// is then written, and not yet in place.

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <csignal>
#include <cstdlib>
#include <string>

namespace {

void logLine(const std::string& line) {
    const char* log = std::getenv("ZV_SYNC_LOG");
    if (log == nullptr) return;
    const int fd = open(log, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) return;
    const std::string text = line + "\n";
    if (write(fd, text.data(), text.size()) < 0) {
        // Nothing to tell it to: the test sees the line missing.
    }
    close(fd);
}

std::string pathOf(int fd) {
    char path[PATH_MAX];
    const ssize_t n = readlink(("/proc/self/fd/" + std::to_string(fd)).c_str(), path, sizeof path);
    return n > 0 ? std::string(path, static_cast<std::size_t>(n)) : "?";
}

template <typename Function>
Function next(const char* name) {
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

}  // namespace

extern "C" __attribute__((visibility("default"))) int fsync(int fd) {
    static const auto real = next<int (*)(int)>("fsync");
    static bool stopped = false;
    struct stat info;
    const bool directory = fstat(fd, &info) == 0 && S_ISDIR(info.st_mode);
    if (!directory && !stopped && std::getenv("ZV_STOP_AT_FSYNC") != nullptr) {
        stopped = true;
        raise(SIGSTOP);
    }
    const int result = real(fd);
    if (result == 0) {
        logLine(std::string("fsync ") + (directory ? "directory " : "file ") + pathOf(fd));
    }
    return result;
}

extern "C" __attribute__((visibility("default"))) int rename(const char* from, const char* to) {
    static const auto real = next<int (*)(const char*, const char*)>("rename");
    const int result = real(from, to);
    if (result == 0) logLine(std::string("rename ") + from + " " + to);
    return result;
}
