#pragma once
// One field-parser class per member of the Shenzhen-link messages.

#include "zelvane/messages/sgt/sgt_common.h"
#include "zelvane/messages/pattern/field_parser.h"

#define ZV_DICTIONARY "zelvane/messages/sgt/sgt_messages.def"
#include "zelvane/messages/pattern/declare_parsers.inc"
