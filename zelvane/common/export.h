#pragma once
#include "zelvane/framework/cxx17_required.h"
#if __cplusplus >= 201703L

#define ZV_COMMON_API __attribute__((visibility("default")))

#endif
