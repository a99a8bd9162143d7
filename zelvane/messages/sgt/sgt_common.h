#pragma once
// The Shenzhen-link message classes (Sgt...), declared with every link's from
// the links' data dictionaries.

#include "zelvane/messages/messages.h"
