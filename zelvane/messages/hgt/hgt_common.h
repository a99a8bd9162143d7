#pragma once
// The Shanghai-link message classes, declared from their data dictionary.

#include "zelvane/messages/pattern/message_class.h"

#define ZV_DICTIONARY "zelvane/messages/hgt/hgt_messages.def"
#include "zelvane/messages/pattern/declare_messages.inc"
