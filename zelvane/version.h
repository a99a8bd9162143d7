#pragma once
#include "zelvane/framework/cxx17_required.h"
#if __cplusplus >= 201703L
// The package's version. Every minor version is its own ABI (the shared
// libraries' SONAME carries major.minor), so a host built against these
// headers can check that the library it loaded is of the same version:
// libraryVersion() answers at run time what the library was built as.

#include "zelvane/messages/export.h"

#define ZV_VERSION_MAJOR 1
#define ZV_VERSION_MINOR 1
#define ZV_VERSION_PATCH 0

#define ZV_VERSION_TEXT_OF(a, b, c) #a "." #b "." #c
#define ZV_VERSION_TEXT_OF_VALUES(a, b, c) ZV_VERSION_TEXT_OF(a, b, c)
// "major.minor.patch" of these headers.
#define ZV_VERSION_STRING \
    ZV_VERSION_TEXT_OF_VALUES(ZV_VERSION_MAJOR, ZV_VERSION_MINOR, ZV_VERSION_PATCH)

namespace zelvane {

// "major.minor.patch" of the library loaded, as it was built.
ZV_CONNECT_API const char* libraryVersion();

}  // namespace zelvane

#endif
