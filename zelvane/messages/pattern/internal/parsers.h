#pragma once
// One field-parser class per member of every link's messages.

#include "zelvane/codec/internal/field_parser.h"
#include "zelvane/messages/messages.h"

#define ZV_DICTIONARY "zelvane/messages/links.def"
#include "zelvane/messages/pattern/internal/declare_parsers.inc"
