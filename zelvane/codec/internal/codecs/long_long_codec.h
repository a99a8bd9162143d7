#pragma once
// long long: a BSON int64. A double is truncated toward zero; NaN and values
// whose truncation lies outside the range give the smallest long long.

#include "zelvane/codec/internal/codecs/fixed_width.h"
#include "zelvane/framework/ext_data_type.h"

namespace zelvane {

template <>
struct MemberCodec<long long> : NumberCodec<long long, mongo::NumberLong> {
    static constexpr EXT_DATA_TYPE code = EXT_DATA_TYPE_LONGLONG;
    static constexpr char typeName[] = "long long";
};

}  // namespace zelvane
