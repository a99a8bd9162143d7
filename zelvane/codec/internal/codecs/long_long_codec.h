#pragma once
// long long: a BSON int64. A double is truncated toward zero; NaN and values
// whose truncation lies outside the range give the smallest long long.

#include <climits>
#include <cmath>

#include "zelvane/codec/internal/codecs/fixed_width.h"
#include "zelvane/framework/ext_data_type.h"

namespace zelvane {

template <>
struct MemberCodec<long long> : NumberCodec<long long, mongo::NumberLong, MemberCodec<long long>> {
    static constexpr EXT_DATA_TYPE code = EXT_DATA_TYPE_LONGLONG;
    static constexpr char typeName[] = "long long";

    static long long fromDouble(double value) {
        if (std::isnan(value)) return LLONG_MIN;
        const double t = std::trunc(value);
        // 2^63 itself is already out of range.
        if (t < -9223372036854775808.0 || t >= 9223372036854775808.0) return LLONG_MIN;
        return static_cast<long long>(t);
    }
    static long long fromInt(int value) { return value; }
    static long long fromLong(long long value) { return value; }
};

}  // namespace zelvane
