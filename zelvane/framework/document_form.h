#pragma once
#include "zelvane/framework/cxx17_required.h"
#if __cplusplus >= 201703L

namespace zelvane {

// The two forms a message is written in: keyed by field name, or by position
// with fields at their default left out. Writers write the form they are
// asked for. A read takes the elements of its form in field order with the
// class's own reader, and any other element (one out of order, one under the
// other kind of key, even in a document of mixed keys: a name never starts
// with a digit) one by one: what it reads is the same whatever form it is
// given, and the given form is the fast one.
enum class DocumentForm { Named, Compact };

}  // namespace zelvane

#endif
