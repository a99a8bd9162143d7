#pragma once
// The message classes of every link, declared from the links' data
// dictionaries (links.def).

#include "zelvane/messages/pattern/message_class.h"

#include "zelvane/messages/pattern/declare_messages.inc"
