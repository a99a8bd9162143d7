#pragma once
// int: a BSON int32. A double is truncated toward zero; NaN and values whose
// truncation lies outside the range give the smallest int. An int64 keeps its
// low 32 bits, as two's complement.

#include "zelvane/codec/internal/codecs/fixed_width.h"
#include "zelvane/framework/ext_data_type.h"

namespace zelvane {

template <>
struct MemberCodec<int> : NumberCodec<int, mongo::NumberInt> {
    static constexpr EXT_DATA_TYPE code = EXT_DATA_TYPE_INT;
    static constexpr char typeName[] = "int";
};

}  // namespace zelvane
