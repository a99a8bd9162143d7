#pragma once
// The framework's field-parser template with the conversions of the message
// member types it does not know.

#include "zelvane/framework/field_parser.h"
#include "zelvane/messages/pattern/field_codec.h"
