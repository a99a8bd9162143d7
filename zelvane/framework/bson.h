#pragma once
#include "zelvane/framework/cxx17_required.h"
#if __cplusplus >= 201703L
// The BSON dependency under the names the library uses.

#include <mongo/bson/bson.h>

#include "zelvane/framework/bson_fwd.h"

#endif
