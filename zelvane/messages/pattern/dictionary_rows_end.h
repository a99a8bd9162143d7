#include "zelvane/framework/cxx17_required.h"
#if __cplusplus >= 201703L
// Ends a dictionary: the next includer starts from clean row macros. Inside a
// list of dictionaries (ZV_DICTIONARY_LIST), the list ends them at its end.

#ifndef ZV_DICTIONARY_LIST
#undef ZV_LINK
#undef ZV_END_LINK
#undef ZV_MESSAGE
#undef ZV_END_MESSAGE
#undef ZV_PUSH
#undef ZV_FIELD_FULL
#undef ZV_FIELD
#undef ZV_FIELD_VALID
#undef ZV_FIELD_DEFAULT
#endif

#endif
