#pragma once
// How the demo host writes the files it is asked to write (OUT of decode, the
// file of --dump-json): whole or not at all.

#include <cstddef>
#include <string>

namespace zelvane {
namespace host {

// "what path: " and the text of errno.
std::string systemError(const std::string& what, const std::string& path);

// All of `size` bytes to the descriptor; false with errno set on failure.
bool writeAll(int fd, const char* data, std::size_t size);

// Writes `out` whole or not at all. A regular file, or one not there yet, is
// replaced by a new file beside it, renamed over it once written and synced,
// and the directory synced after the rename; anything else (a device, a FIFO,
// a descriptor of /proc) is written in place. An existing file the user may
// not write is refused; the new file keeps the old one's mode, and its owner
// and group where the process may set them. SIGINT, SIGTERM and SIGHUP
// during the write remove the new file before the host dies of them. Raises
// std::runtime_error naming `out`; the old file is then as it was.
void writeFile(const std::string& out, const char* data, std::size_t size);

}  // namespace host
}  // namespace zelvane
