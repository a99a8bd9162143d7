#include "zelvane/messages/hgt/hgt_common.h"

#define ZV_DICTIONARY "zelvane/messages/hgt/hgt_messages.def"
#include "zelvane/messages/pattern/define_messages.inc"

// Malformed rows fail here, once, where the library is built.
#define ZV_DICTIONARY "zelvane/messages/hgt/hgt_messages.def"
#include "zelvane/messages/pattern/check_dictionary.inc"
