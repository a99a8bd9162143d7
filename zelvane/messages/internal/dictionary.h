#pragma once
// The library's data dictionaries as one constant table: every link, class,
// struct id and field of messages/internal/dictionaries.def, in dictionary
// order (dictionary_table.inc says what it holds). What the build checks, the
// registration units, the tests' counts and the demo host's vocabulary read.
// It needs nothing of the library: it is usable before registration and in a
// program that loads the library at run time.

namespace zelvane {
namespace dictionary {

#define ZV_DICTIONARY "zelvane/messages/internal/dictionaries.def"
#include "zelvane/messages/internal/dictionary_table.inc"
#undef ZV_DICTIONARY

// The structures registered when the library is loaded (the account record),
// which no link lists.
inline constexpr int kLoadedGroup = 0;

}  // namespace dictionary
}  // namespace zelvane
