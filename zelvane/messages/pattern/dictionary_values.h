#pragma once
#include "zelvane/framework/cxx17_required.h"
#if __cplusplus >= 201703L
// Value rules shared by every dictionary row.

#include <cfloat>
#include <climits>
#include <cstddef>
#include <string>

#include <boost/shared_ptr.hpp>

#include "zelvane/common/query_biz_mod.h"

namespace zelvane {

class CAccountInfo;

// The value a default-constructed message holds in a member of type T when
// its dictionary row names no other, as a compile-time constant: the largest
// value of a number type, the empty text, false, no account record, query
// mode 1. The compact form leaves out every member that still holds its
// default.
template <class T>
struct Unset;
template <>
struct Unset<bool> {
    static constexpr bool value = false;
};
template <>
struct Unset<int> {
    static constexpr int value = INT_MAX;
};
template <>
struct Unset<long long> {
    static constexpr long long value = LLONG_MAX;
};
template <>
struct Unset<double> {
    static constexpr double value = DBL_MAX;
};
template <>
struct Unset<std::string> {
    static constexpr const char* value = "";
};
template <>
struct Unset<EQueryBizMod> {
    static constexpr EQueryBizMod value = static_cast<EQueryBizMod>(1);
};
template <>
struct Unset<boost::shared_ptr<CAccountInfo>> {
    static constexpr std::nullptr_t value = nullptr;
};

// The flag-map column of a row: empty, or the one entry {1: true}.
enum class BoolMapKind { none, one_true };

}  // namespace zelvane

#define ZV_UNSET(Type) ::zelvane::Unset<Type>::value
#define ZV_VALID_ALL "0,1,2,3,4,5,6,7,8,9"

#endif
