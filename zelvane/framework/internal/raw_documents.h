#pragma once
// What the library's own codecs need of the framework beyond its interface:
// the size of a document being written, and putting a builder back when a
// write is refused.
// Not installed.

#include <cstddef>

#include "zelvane/framework/bson.h"

namespace zelvane {

// The size the document being written through b will have once closed, as
// far as b can tell: the bytes so far and its terminator. A builder that owns
// its buffer starts it with the driver's holder; one on a shared buffer
// counts every byte before it too, which can only make the size larger.
inline std::size_t documentSizeSoFar(bson::BSONObjBuilder& b) {
    const std::size_t used = static_cast<std::size_t>(b.bb().len());
    return (b.owned() ? used - sizeof(bson::BSONObj::Holder) : used) + 1;
}

// Runs write(b); when it raises, b's buffer goes back to the length it had,
// so that a refused write leaves the caller's builder as it was. Whatever
// write builds on b is closed before the length is restored.
template <class Write>
inline void writeOrRestore(bson::BSONObjBuilder& b, Write&& write) {
    mongo::BufBuilder& buffer = b.bb();
    const int start = buffer.len();
    try {
        write(b);
    } catch (...) {
        buffer.setlen(start);
        throw;
    }
}

}  // namespace zelvane
