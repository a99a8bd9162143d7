#pragma once
// A hand-written check of bytes from a peer, as strict as the library's:
// exactly one document whose length prefix is the size received, every
// element inside its document, keys and strings terminated, string lengths
// of at least 1, no unknown type, nesting at most 100 deep, at most
// 16 MiB + 16 KiB. The first fault found is named with its offset.

#include <cstddef>
#include <string>

namespace zvbench {

// True when the bytes hold one well-formed document; else false with `error`
// saying what is wrong and where.
bool validateBytes(const char* data, std::size_t size, std::string* error);

}  // namespace zvbench
