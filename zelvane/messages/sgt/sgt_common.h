#pragma once
#include "zelvane/framework/cxx17_required.h"
#if __cplusplus >= 201703L
// The Shenzhen-link message classes (Sgt...), declared with every link's from
// the links' data dictionaries.

#include "zelvane/messages/messages.h"

#endif
