// Malformed rows of any dictionary fail here, once, where the library is
// built. The classes' members are defined in one unit per link
// (define_link.cpp.in).

#include "zelvane/messages/messages.h"

#define ZV_DICTIONARY "zelvane/messages/internal/dictionaries.def"
#include "zelvane/messages/pattern/internal/check_dictionary.inc"
