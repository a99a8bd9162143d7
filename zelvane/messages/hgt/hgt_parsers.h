#pragma once
// One field-parser class per member of the Shanghai-link messages.

#include "zelvane/messages/hgt/hgt_common.h"
#include "zelvane/messages/pattern/field_parser.h"

#define ZV_DICTIONARY "zelvane/messages/hgt/hgt_messages.def"
#include "zelvane/messages/pattern/declare_parsers.inc"
