#include "host/file_writer.h"

#include <fcntl.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <climits>
#include <csignal>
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

bool g_pipeSignalIgnoredAtStart = false;

}  // namespace

void ignorePipeSignal() { g_pipeSignalIgnoredAtStart = std::signal(SIGPIPE, SIG_IGN) == SIG_IGN; }

void writeStream(int fd, const std::string& name, const char* data, std::size_t size) {
    if (writeAll(fd, data, size)) return;
    if (errno == EPIPE && !g_pipeSignalIgnoredAtStart) {
        std::signal(SIGPIPE, SIG_DFL);
        raise(SIGPIPE);
    }
    throw std::runtime_error(systemError("cannot write", name));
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
    uid_t owner = 0;
    gid_t group = 0;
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
            target.owner = info.st_uid;
            target.group = info.st_gid;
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

// The signals that end the host, by a user (SIGINT), a system going down
// (SIGTERM) or a terminal gone (SIGHUP): each removes the new file first.
const int kEndingSignals[] = {SIGINT, SIGTERM, SIGHUP};

// The new file while it exists, for the handler to remove.
char g_temporary[PATH_MAX];
volatile std::sig_atomic_t g_temporaryExists = 0;

extern "C" void removeTemporaryAndEnd(int signal) {
    if (g_temporaryExists) unlink(g_temporary);
    // SA_RESETHAND gave the signal its default action back: raised again, it
    // ends the host as soon as this handler returns.
    raise(signal);
}

void handleEndingSignals() {
    static bool installed = false;
    if (installed) return;
    installed = true;
    struct sigaction action;
    std::memset(&action, 0, sizeof action);
    action.sa_handler = removeTemporaryAndEnd;
    action.sa_flags = SA_RESETHAND;
    sigemptyset(&action.sa_mask);
    for (const int s : kEndingSignals) sigaddset(&action.sa_mask, s);
    for (const int s : kEndingSignals) {
        // A signal ignored by whoever started the host (nohup, a background
        // job) stays ignored.
        struct sigaction before;
        if (sigaction(s, nullptr, &before) == 0 && before.sa_handler != SIG_IGN) {
            sigaction(s, &action, nullptr);
        }
    }
}

// Holds the ending signals off while the new file and what the handler knows
// of it change together.
class EndingSignalsHeld {
public:
    EndingSignalsHeld() {
        sigset_t held;
        sigemptyset(&held);
        for (const int s : kEndingSignals) sigaddset(&held, s);
        sigprocmask(SIG_BLOCK, &held, &m_before);
    }
    ~EndingSignalsHeld() {
        const int saved = errno;
        sigprocmask(SIG_SETMASK, &m_before, nullptr);
        errno = saved;
    }
    EndingSignalsHeld(const EndingSignalsHeld&) = delete;
    EndingSignalsHeld& operator=(const EndingSignalsHeld&) = delete;

private:
    sigset_t m_before;
};

// Root may give the new file the old one's owner; another user may give it
// the old group when that is one of theirs. Otherwise the new file is the
// user's, as any file they create.
void keepOwner(int fd, const WriteTarget& target) {
    if (fchown(fd, target.owner, target.group) != 0) {
        const int groupKept = fchown(fd, static_cast<uid_t>(-1), target.group);
        static_cast<void>(groupKept);
    }
}

// A rename is on disk only once its directory is. A directory the user may
// not read cannot be opened to be synced, and some file systems sync none
// (EINVAL): the file is replaced all the same.
void syncDirectory(const std::string& directory, const std::string& out) {
    const int fd = open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    const bool synced = fsync(fd) == 0 || errno == EINVAL;
    const int failure = errno;
    close(fd);
    if (!synced) {
        errno = failure;
        throw std::runtime_error(systemError("cannot sync the directory of", out) +
                                 " (the file is replaced, but may not be on disk yet)");
    }
}

}  // namespace

// The data goes to a new file beside the old one, which replaces it only once
// written, synced and closed. On a failure the new file is removed and the
// old one stays as it was.
void writeFile(const std::string& out, const char* data, std::size_t size) {
    const WriteTarget target = writeTarget(out);
    if (target.descriptor >= 0) return writeStream(target.descriptor, out, data, size);
    if (!target.replace) {
        writeInPlace(out, data, size);
        return;
    }
    const char* const leftAsItWas = target.exists ? " (the file is left as it was)" : "";
    // The rename needs only the directory's permission: what an in-place
    // write could not do is refused here too. Root may write any file, a
    // read-only one too, but not one on a read-only file system or an
    // immutable one.
    if (target.exists && faccessat(AT_FDCWD, target.path.c_str(), W_OK, AT_EACCESS) != 0) {
        throw std::runtime_error(systemError("cannot write", out) + leftAsItWas);
    }
    handleEndingSignals();
    const std::string directory = directoryOf(target.path);
    // Hidden, and short enough to be a valid name whatever the file's.
    const std::string base = target.path.substr(target.path.find_last_of('/') + 1).substr(0, 200);
    std::string temporary;
    int fd = -1;
    for (int attempt = 0; fd < 0 && attempt < 100; ++attempt) {
        temporary = directory + "/." + base + "." + std::to_string(getpid()) + "-" +
                    std::to_string(attempt) + ".tmp";
        if (temporary.size() >= sizeof g_temporary) {
            errno = ENAMETOOLONG;
            break;
        }
        EndingSignalsHeld held;
        std::memcpy(g_temporary, temporary.c_str(), temporary.size() + 1);
        // A new file gets 0666 less the umask, as any file the user creates.
        fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        g_temporaryExists = fd >= 0;
        if (fd < 0 && errno != EEXIST) break;
    }
    if (fd < 0) {
        throw std::runtime_error(
            systemError(target.exists ? "cannot create a new file beside" : "cannot create", out));
    }
    if (target.exists) keepOwner(fd, target);
    // An existing file keeps its mode; after the owner, whose change clears
    // the set-user-ID and set-group-ID bits.
    bool ok = (!target.exists || fchmod(fd, target.mode) == 0) && writeAll(fd, data, size) &&
              fsync(fd) == 0;
    int failure = errno;
    if (close(fd) != 0 && ok) {
        ok = false;
        failure = errno;
    }
    {
        EndingSignalsHeld held;
        if (ok && rename(temporary.c_str(), target.path.c_str()) != 0) {
            ok = false;
            failure = errno;
        }
        if (!ok) unlink(temporary.c_str());
        g_temporaryExists = 0;
    }
    if (!ok) {
        errno = failure;
        throw std::runtime_error(systemError("cannot write", out) + leftAsItWas);
    }
    syncDirectory(directory, out);
}

}  // namespace host
}  // namespace zelvane
