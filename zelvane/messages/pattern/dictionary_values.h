#pragma once
// Value rules shared by every dictionary row.

#include <cfloat>
#include <climits>
#include <string>

#include "zelvane/common/query_biz_mod.h"

namespace zelvane {

// The value a default-constructed message holds in a member of type T when
// its dictionary row names no other: the largest value of a number type, the
// empty text, false, a null account record, query mode 1. The compact form
// leaves out every member that still holds its default.
template <class T>
inline T unsetValue() {
    return T();
}
template <>
inline int unsetValue<int>() {
    return INT_MAX;
}
template <>
inline long long unsetValue<long long>() {
    return LLONG_MAX;
}
template <>
inline double unsetValue<double>() {
    return DBL_MAX;
}
template <>
inline EQueryBizMod unsetValue<EQueryBizMod>() {
    return static_cast<EQueryBizMod>(1);
}

// The flag-map column of a row: empty, or the one entry {1: true}.
enum class BoolMapKind { none, one_true };

}  // namespace zelvane

#define ZV_UNSET(Type) ::zelvane::unsetValue<Type>()
#define ZV_VALID_ALL "0,1,2,3,4,5,6,7,8,9"
