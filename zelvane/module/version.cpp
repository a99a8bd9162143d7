#include "zelvane/version.h"

namespace zelvane {

const char* libraryVersion() { return ZV_VERSION_STRING; }

}  // namespace zelvane
