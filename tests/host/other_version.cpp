// Preloaded into the host, this answers for the library a version other than
// that of the headers the host was built against.

namespace zelvane {

__attribute__((visibility("default"))) const char* libraryVersion() { return ZV_OTHER_VERSION; }

}  // namespace zelvane
