#pragma once
// The once-guard of the registration entry of each link.

#include <mutex>

namespace zelvane {

// The registration entry of a link: the first call sets the flag, then
// registers; every call returns 0. The flag is set first, so a registration
// that failed part-way is not resumed, and a call made again from inside it
// returns at once.
//
// Calls may come from any number of threads at once: every call returns only
// once its link is completely registered (or its registration has failed).
// One lock serves every link, because all write the one type manager.
template <class Register>
inline int registerOnce(bool& registered, Register registerLink) {
    static std::recursive_mutex registering;
    const std::lock_guard<std::recursive_mutex> hold(registering);
    if (registered) return 0;
    registered = true;
    registerLink();
    return 0;
}

}  // namespace zelvane
