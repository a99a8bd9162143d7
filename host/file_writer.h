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

// From here on SIGPIPE is ignored, so that a closed pipe is an error a write
// reports; whether it was ignored when the host started decides what a
// closed standard stream does (writeStream). Called once, at start.
void ignorePipeSignal();

// All of `size` bytes to a stream the host was given (standard output, or a
// descriptor of its own that a path of /proc leads to), named `name` in
// errors. A reader that has read enough and closed the pipe (head) ends the
// host quietly, by SIGPIPE, as it ends any filter; unless SIGPIPE was ignored
// when the host started, which asks for the error instead. Raises
// std::runtime_error on any other failure.
void writeStream(int fd, const std::string& name, const char* data, std::size_t size);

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
