/*
 * Defines the Shenzhen-link messages by expanding the shared include over their dictionary.
 */
#include "messages/sgt/sgt_common.h"

#define ZV_DICTIONARY "messages/sgt/sgt_messages.def"
#include "messages/pattern/define_messages.inc"
