#pragma once
#include "zelvane/framework/cxx17_required.h"
#if __cplusplus >= 201703L
// The message classes of every link, declared from the links' data
// dictionaries (links.def).

#include "zelvane/messages/pattern/message_class.h"

#include "zelvane/messages/pattern/declare_messages.inc"

#endif
