#include "host/file_writer.h"

#include <fcntl.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

namespace zelvane {
namespace host {

std::string systemError(const std::string& what, const std::string& path) {
    return what + " " + path + ": " + std::strerror(errno);
}

bool writeAll(int fd, const char* data, std::size_t size) {
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = write(fd, data + done, size - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

namespace {

std::string directoryOf(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// Where writing `path` lands. A regular file, or one not there yet, is
// replaced by a rename; anything else (a device, a FIFO, a directory) is
// opened and written in place. A descriptor of this process, such as the one
// /dev/stdout leads to, is written through that descriptor, after what the
// host has written there already; any other entry of /proc is written in
// place. Symbolic links are followed, so that a link stays and its file is
// replaced.
struct WriteTarget {
    std::string path;
    bool replace = false;
    int descriptor = -1;  // the descriptor of this process the path names
    bool exists = false;
    mode_t mode = 0;  // of the file there, when it exists
};

// The descriptor that `path`, an entry of /proc, names in this process's
// table of descriptors, or -1.
int ownDescriptor(const std::string& path) {
    char* resolved = realpath(directoryOf(path).c_str(), nullptr);
    if (resolved == nullptr) return -1;
    const bool own = std::string(resolved) == "/proc/" + std::to_string(getpid()) + "/fd";
    std::free(resolved);
    const std::string name = path.substr(path.find_last_of('/') + 1);
    int fd = -1;
    const std::from_chars_result r = std::from_chars(name.data(), name.data() + name.size(), fd);
    if (!own || name.empty() || r.ec != std::errc() || r.ptr != name.data() + name.size()) {
        return -1;
    }
    return fd;
}

WriteTarget writeTarget(const std::string& out) {
    WriteTarget target;
    target.path = out;
    // As many links as the kernel follows in one path.
    for (int links = 0; links <= 40; ++links) {
        struct statfs fs;
        if (statfs(directoryOf(target.path).c_str(), &fs) == 0 && fs.f_type == PROC_SUPER_MAGIC) {
            target.descriptor = ownDescriptor(target.path);
            return target;
        }
        struct stat info;
        if (lstat(target.path.c_str(), &info) != 0) {
            // A missing directory shows when the file is created.
            if (errno != ENOENT) throw std::runtime_error(systemError("cannot create", out));
            target.replace = true;
            return target;
        }
        if (!S_ISLNK(info.st_mode)) {
            target.exists = true;
            target.replace = S_ISREG(info.st_mode);
            target.mode = info.st_mode & 07777;
            return target;
        }
        std::string link(static_cast<std::size_t>(info.st_size) + 1, '\0');
        const ssize_t n = readlink(target.path.c_str(), &link[0], link.size());
        if (n < 0) throw std::runtime_error(systemError("cannot create", out));
        // A link that grew since lstat: read it again.
        if (static_cast<std::size_t>(n) >= link.size()) continue;
        link.resize(static_cast<std::size_t>(n));
        target.path = link[0] == '/' ? link : directoryOf(target.path) + "/" + link;
    }
    errno = ELOOP;
    throw std::runtime_error(systemError("cannot create", out));
}

// Opens OUT and writes it in place: no rename can stand in for a device, a
// FIFO or an entry of /proc.
void writeInPlace(const std::string& out, const char* data, std::size_t size) {
    const int fd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) throw std::runtime_error(systemError("cannot create", out));
    struct stat info;
    const bool ok = writeAll(fd, data, size) && fstat(fd, &info) == 0 &&
                    (!S_ISREG(info.st_mode) || fsync(fd) == 0);
    const int writeErrno = errno;
    // close() can report an error of an earlier write (over NFS, say).
    const bool closed = close(fd) == 0;
    if (!ok) errno = writeErrno;
    if (!ok || !closed) throw std::runtime_error(systemError("cannot write", out));
}

}  // namespace

// The data goes to a new file beside the old one, which replaces it only once
// written, synced and closed. On a failure the new file is removed and the
// old one stays as it was.
void writeFile(const std::string& out, const char* data, std::size_t size) {
    const WriteTarget target = writeTarget(out);
    if (target.descriptor >= 0) {
        if (!writeAll(target.descriptor, data, size)) {
            throw std::runtime_error(systemError("cannot write", out));
        }
        return;
    }
    if (!target.replace) {
        writeInPlace(out, data, size);
        return;
    }
    const std::string directory = directoryOf(target.path);
    // Hidden, and short enough to be a valid name whatever the file's.
    const std::string base =
        target.path.substr(target.path.find_last_of('/') + 1).substr(0, 200);
    std::string temporary;
    int fd = -1;
    for (int attempt = 0; fd < 0 && attempt < 100; ++attempt) {
        temporary = directory + "/." + base + "." + std::to_string(getpid()) + "-" +
                    std::to_string(attempt) + ".tmp";
        // A new file gets 0666 less the umask, as any file the user creates.
        fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST) break;
    }
    if (fd < 0) {
        throw std::runtime_error(
            systemError(target.exists ? "cannot create a new file beside" : "cannot create", out));
    }
    // An existing file keeps its mode.
    bool ok = (!target.exists || fchmod(fd, target.mode) == 0) && writeAll(fd, data, size) &&
              fsync(fd) == 0;
    int failure = errno;
    if (close(fd) != 0 && ok) {
        ok = false;
        failure = errno;
    }
    if (ok && rename(temporary.c_str(), target.path.c_str()) != 0) {
        ok = false;
        failure = errno;
    }
    if (!ok) {
        unlink(temporary.c_str());
        errno = failure;
        throw std::runtime_error(systemError("cannot write", out) +
                                 (target.exists ? " (the file is left as it was)" : ""));
    }
}

}  // namespace host
}  // namespace zelvane
