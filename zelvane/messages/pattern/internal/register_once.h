#pragma once
// The once-guard of the registration entry of each link.

#include <initializer_list>
#include <mutex>

namespace zelvane {

// The registration entry of a link: the first call sets the flag, then runs
// the routines in order; every call returns 0. The flag is set first, so a
// registration that failed part-way is not resumed, and a call made again
// from inside a routine returns at once.
//
// Calls may come from any number of threads at once: every call returns only
// once its link is completely registered (or its registration has failed).
// One lock serves both links, because both write the one type manager.
inline int registerOnce(bool& registered, std::initializer_list<void (*)()> routines) {
    static std::recursive_mutex registering;
    const std::lock_guard<std::recursive_mutex> hold(registering);
    if (registered) return 0;
    registered = true;
    for (void (*routine)() : routines) routine();
    return 0;
}

}  // namespace zelvane
