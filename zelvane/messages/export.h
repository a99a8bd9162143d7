/*
 * Gives marked declarations default visibility, so a build with hidden visibility still exports
 * them.
 */
#pragma once
#include "zelvane/framework/cxx17_required.h"
#if __cplusplus >= 201703L

#define ZV_CONNECT_API __attribute__((visibility("default")))

#endif
