#pragma once
// The framework's creator template, shared with the account record's library.

#include "zelvane/framework/type_creator.h"
