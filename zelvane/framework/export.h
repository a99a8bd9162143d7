#pragma once
#include "zelvane/framework/cxx17_required.h"
#if __cplusplus >= 201703L

#define ZV_FRAMEWORK_API __attribute__((visibility("default")))

#endif
