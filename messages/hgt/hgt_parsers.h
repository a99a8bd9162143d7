#pragma once
// One field-parser class per member of the Shanghai-link messages.

#include "messages/hgt/hgt_common.h"
#include "messages/pattern/field_parser.h"

#define ZV_DICTIONARY "messages/hgt/hgt_messages.def"
#include "messages/pattern/declare_parsers.inc"
