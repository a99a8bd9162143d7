#pragma once
// The Shanghai-link message classes (HGT...), declared with every link's from
// the links' data dictionaries.

#include "zelvane/messages/messages.h"
