#pragma once
// int: a BSON int32; doubles and int64s are converted.

#include <climits>
#include <cmath>
#include <cstddef>
#include <cstdint>

#include "zelvane/codec/internal/member_codec.h"
#include "zelvane/framework/bson.h"
#include "zelvane/framework/ext_data_type.h"

namespace zelvane {

template <>
struct MemberCodec<int> {
    static constexpr EXT_DATA_TYPE code = EXT_DATA_TYPE_INT;
    static constexpr char typeName[] = "int";
    static constexpr char elementType = mongo::NumberInt;
    static constexpr bool writesItself = false;

    template <class Form>
    static std::size_t valueBytes(int) {
        return 4;
    }
    template <class Form>
    static char* put(char* p, int v) {
        mongo::DataView(p).writeLE(v);
        return p + 4;
    }
    template <class Form>
    static const char* readOwn(const char* v, const char* end, int& target) {
        if (end - v < 4) return nullptr;
        target = mongo::ConstDataView(v).readLE<int>();
        return v + 4;
    }
    // An EOO element changes nothing; a string, boolean or any other type
    // sets zero.
    __attribute__((noinline)) static void fromElement(const bson::BSONElement& e, int& target) {
        switch (e.type()) {
            case mongo::EOO: return;
            case mongo::NumberDouble: target = fromDouble(e._numberDouble()); return;
            case mongo::NumberInt: target = e._numberInt(); return;
            case mongo::NumberLong: target = lowWord(e._numberLong()); return;
            default: target = 0; return;
        }
    }
    static bool equal(int a, int b) { return a == b; }
    template <class Row>
    static bool atDefault(int v) {
        return v == Row::defaultValue;
    }

    // Truncation toward zero; NaN and values whose truncation lies outside
    // the range give the smallest int.
    static int fromDouble(double value) {
        if (std::isnan(value)) return INT_MIN;
        const double t = std::trunc(value);
        if (t < -2147483648.0 || t > 2147483647.0) return INT_MIN;
        return static_cast<int>(t);
    }
    // The low 32 bits of a 64-bit value, as two's complement.
    static int lowWord(long long value) {
        return static_cast<int>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(value)));
    }
};

}  // namespace zelvane
