#pragma once
// The Shanghai-link message classes, declared from their data dictionary.

#include "messages/pattern/message_class.h"

#define ZV_DICTIONARY "messages/hgt/hgt_messages.def"
#include "messages/pattern/declare_messages.inc"
