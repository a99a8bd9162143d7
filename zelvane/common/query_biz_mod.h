#pragma once
#include "zelvane/framework/cxx17_required.h"
#if __cplusplus >= 201703L

namespace zelvane {

// Query mode of a trade query. The library gives no mode a name or a meaning:
// it stores, copies, compares and converts the value as a four-byte integer,
// and every int is a valid value of it.
enum EQueryBizMod : int {};

}  // namespace zelvane

#endif
