#include "messages/hgt/hgt_common.h"

#define ZV_DICTIONARY "messages/hgt/hgt_messages.def"
#include "messages/pattern/define_messages.inc"
