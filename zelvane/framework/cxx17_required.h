#pragma once
// The first include of every public header. Below C++17 the compile stops
// here with one line: each header's body is inside
// "#if __cplusplus >= 201703L", so nothing else of it is read and no error
// follows from deep inside it.

#if !defined(__cplusplus) || __cplusplus < 201703L
#error \
    "zelvane connect needs C++17 or later: compile with -std=c++17 or later (the CMake target zelvane::connect asks for it)"
#endif
