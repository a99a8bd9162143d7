#include "zelvane/messages/messages.h"

#define ZV_DICTIONARY "zelvane/messages/links.def"
#include "zelvane/messages/pattern/internal/define_messages.inc"

// Malformed rows fail here, once, where the library is built.
#define ZV_DICTIONARY "zelvane/messages/links.def"
#include "zelvane/messages/pattern/internal/check_dictionary.inc"
