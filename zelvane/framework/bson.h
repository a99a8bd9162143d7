#pragma once
// The BSON dependency under the names the library uses.

#include <mongo/bson/bson.h>

#include "zelvane/framework/bson_fwd.h"
