#pragma once
// The numbers: int, a BSON int32; long long, a BSON int64; double, a BSON
// double. Each takes an element of any number type (NumberCodec): a double is
// truncated toward zero for int and long long, NaN and values whose
// truncation lies outside the range giving the smallest value; an int64 keeps
// its low 32 bits for int, as two's complement. Doubles within 1e-8 of each
// other are equal.

#include "zelvane/codec/internal/codecs/fixed_width.h"
#include "zelvane/framework/bson.h"
#include "zelvane/framework/ext_data_type.h"

namespace zelvane {

// A row per number type: the member type, its BSON type, the descriptor's
// type code and type-name text.
#define ZV_NUMBER_CODEC(Type, ElementType, Code, Name)          \
    template <>                                                 \
    struct MemberCodec<Type> : NumberCodec<Type, ElementType> { \
        static constexpr EXT_DATA_TYPE code = Code;             \
        static constexpr char typeName[] = Name;                \
    };
ZV_NUMBER_CODEC(int, mongo::NumberInt, EXT_DATA_TYPE_INT, "int")
ZV_NUMBER_CODEC(long long, mongo::NumberLong, EXT_DATA_TYPE_LONGLONG, "long long")
ZV_NUMBER_CODEC(double, mongo::NumberDouble, EXT_DATA_TYPE_DOUBLE, "double")
#undef ZV_NUMBER_CODEC

}  // namespace zelvane
