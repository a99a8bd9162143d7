#pragma once
#include "zelvane/framework/cxx17_required.h"
#if __cplusplus >= 201703L
// Light declarations of the BSON types, for headers that only pass them by reference.

namespace mongo {
class BSONObj;
class BSONObjBuilder;
class BSONObjIterator;
class BSONElement;
class AssertionException;
}  // namespace mongo

namespace bson {
using mongo::BSONElement;
using mongo::BSONObj;
using mongo::BSONObjBuilder;
using mongo::BSONObjIterator;
// The driver's assertion exception: every BSON error (invalid size, buffer
// growth past the limit, malformed input) reaches callers as this type.
typedef mongo::AssertionException assertion;
}  // namespace bson

#endif
