#pragma once
#include "zelvane/framework/cxx17_required.h"
#if __cplusplus >= 201703L

namespace zelvane {

// Data-type code of a registered field.
enum EXT_DATA_TYPE {
    EXT_DATA_TYPE_BOOL = 1,
    EXT_DATA_TYPE_INT = 2,
    EXT_DATA_TYPE_LONGLONG = 3,
    EXT_DATA_TYPE_DOUBLE = 4,
    EXT_DATA_TYPE_STRING = 5,
    EXT_DATA_TYPE_QUERYBIZMOD = 6,
    EXT_DATA_TYPE_ACCOUNTINFO = 7
};

}  // namespace zelvane

#endif
