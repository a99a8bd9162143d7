#pragma once
// One field-parser class per member of the Shenzhen-link messages.

#include "messages/sgt/sgt_common.h"
#include "messages/pattern/field_parser.h"

#define ZV_DICTIONARY "messages/sgt/sgt_messages.def"
#include "messages/pattern/declare_parsers.inc"
