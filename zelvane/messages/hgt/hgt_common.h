#pragma once
#include "zelvane/framework/cxx17_required.h"
#if __cplusplus >= 201703L
// The Shanghai-link message classes (HGT...), declared with every link's from
// the links' data dictionaries.

#include "zelvane/messages/messages.h"

#endif
