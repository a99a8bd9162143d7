#pragma once
#include "zelvane/framework/cxx17_required.h"
#if __cplusplus >= 201703L

#include <cstddef>

#include "zelvane/framework/bson_fwd.h"
#include "zelvane/framework/export.h"

namespace zelvane {

// Largest document the BSON dependency accepts (16 MiB + 16 KiB).
const std::size_t kMaxDocumentSize = 16 * 1024 * 1024 + 16 * 1024;
// Deepest nesting of documents and arrays accepted from outside.
const int kMaxDocumentDepth = 100;

// Checks that [data, data + size) holds exactly one well-formed BSON document:
// its length prefix equals size, every element lies inside its document, every
// string and key is terminated, no type is unknown, nesting stays within
// kMaxDocumentDepth. Raises bson::assertion with a message that says what is
// wrong and where; reads nothing outside the buffer. Text is not required to
// be UTF-8 and a boolean byte other than 0 or 1 is accepted.
ZV_FRAMEWORK_API void validateDocument(const char* data, std::size_t size);

// The same check in parts, for a reader that walks the document once: the
// frame (size, length prefix, terminator), which returns the terminating
// byte, then each element at p before end, which returns the next element.
// An element of the outermost document is at depth 1, one of a document
// embedded in it at depth 2, and so on. Offsets in messages count from data.
ZV_FRAMEWORK_API const char* checkDocumentFrame(const char* data, std::size_t size);
ZV_FRAMEWORK_API const char* checkElement(const char* data, const char* p, const char* end,
                                          int depth = 1);

}  // namespace zelvane

#endif
