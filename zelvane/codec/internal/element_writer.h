#pragma once
// The room a writer needs, checked before the builder grows, so that no
// document larger than the reader accepts (kMaxDocumentSize) is ever written
// and a refused element leaves the builder as it was.

#include <cstddef>

#include "zelvane/codec/internal/export.h"
#include "zelvane/framework/bson.h"
#include "zelvane/framework/bson_validate.h"
#include "zelvane/framework/internal/raw_documents.h"

namespace zelvane {

// Raises bson::assertion naming the element and the sizes.
[[noreturn]] ZV_CODEC_API void refuseElement(bson::BSONObjBuilder& b, mongo::StringData key,
                                             std::size_t elementBytes);

// Sizes are counted in size_t: nothing is narrowed before it is known to fit.
inline bool roomFor(bson::BSONObjBuilder& b, std::size_t bytes) {
    const std::size_t size = documentSizeSoFar(b);
    return size <= kMaxDocumentSize && bytes <= kMaxDocumentSize - size;
}
inline void ensureRoom(bson::BSONObjBuilder& b, mongo::StringData key, std::size_t elementBytes) {
    if (!roomFor(b, elementBytes)) refuseElement(b, key, elementBytes);
}

// Room for an element of `bytes` bytes under `key` at the end of b's buffer,
// refused when it does not fit; the element is then written through the
// pointer returned, by the same code as the whole-message writers use.
inline char* reserveElement(bson::BSONObjBuilder& b, mongo::StringData key, std::size_t bytes) {
    ensureRoom(b, key, bytes);
    // It fits in the document, so it is far from int's limit.
    return b.bb().grow(static_cast<int>(bytes));
}

}  // namespace zelvane
