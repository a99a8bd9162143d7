#pragma once
// int: a BSON int32. A double is truncated toward zero; NaN and values whose
// truncation lies outside the range give the smallest int. An int64 keeps its
// low 32 bits, as two's complement.

#include <climits>
#include <cmath>
#include <cstdint>

#include "zelvane/codec/internal/codecs/fixed_width.h"
#include "zelvane/framework/ext_data_type.h"

namespace zelvane {

template <>
struct MemberCodec<int> : NumberCodec<int, mongo::NumberInt, MemberCodec<int>> {
    static constexpr EXT_DATA_TYPE code = EXT_DATA_TYPE_INT;
    static constexpr char typeName[] = "int";

    static int fromDouble(double value) {
        if (std::isnan(value)) return INT_MIN;
        const double t = std::trunc(value);
        if (t < -2147483648.0 || t > 2147483647.0) return INT_MIN;
        return static_cast<int>(t);
    }
    static int fromInt(int value) { return value; }
    static int fromLong(long long value) {
        return static_cast<int>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(value)));
    }
};

}  // namespace zelvane
