#include "zelvane/messages/sgt/sgt_common.h"

#define ZV_DICTIONARY "zelvane/messages/sgt/sgt_messages.def"
#include "zelvane/messages/pattern/define_messages.inc"

// Malformed rows fail here, once, where the library is built.
#define ZV_DICTIONARY "zelvane/messages/sgt/sgt_messages.def"
#include "zelvane/messages/pattern/check_dictionary.inc"
