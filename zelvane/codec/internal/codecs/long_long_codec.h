#pragma once
// long long: a BSON int64; doubles and int32s are converted.

#include <climits>
#include <cmath>
#include <cstddef>

#include "zelvane/codec/internal/member_codec.h"
#include "zelvane/framework/bson.h"
#include "zelvane/framework/ext_data_type.h"

namespace zelvane {

template <>
struct MemberCodec<long long> {
    static constexpr EXT_DATA_TYPE code = EXT_DATA_TYPE_LONGLONG;
    static constexpr char typeName[] = "long long";
    static constexpr char elementType = mongo::NumberLong;
    static constexpr bool writesItself = false;

    template <class Form>
    static std::size_t valueBytes(long long) {
        return 8;
    }
    template <class Form>
    static char* put(char* p, long long v) {
        mongo::DataView(p).writeLE(v);
        return p + 8;
    }
    template <class Form>
    static const char* readOwn(const char* v, const char* end, long long& target) {
        if (end - v < 8) return nullptr;
        target = mongo::ConstDataView(v).readLE<long long>();
        return v + 8;
    }
    // An EOO element changes nothing; a string, boolean or any other type
    // sets zero.
    __attribute__((noinline)) static void fromElement(const bson::BSONElement& e, long long& target) {
        switch (e.type()) {
            case mongo::EOO: return;
            case mongo::NumberDouble: target = fromDouble(e._numberDouble()); return;
            case mongo::NumberInt: target = e._numberInt(); return;
            case mongo::NumberLong: target = e._numberLong(); return;
            default: target = 0; return;
        }
    }
    static bool equal(long long a, long long b) { return a == b; }
    template <class Row>
    static bool atDefault(long long v) {
        return v == Row::defaultValue;
    }

    // Truncation toward zero; NaN and values whose truncation lies outside
    // the range give the smallest long long.
    static long long fromDouble(double value) {
        if (std::isnan(value)) return LLONG_MIN;
        const double t = std::trunc(value);
        // 2^63 itself is already out of range.
        if (t < -9223372036854775808.0 || t >= 9223372036854775808.0) return LLONG_MIN;
        return static_cast<long long>(t);
    }
};

}  // namespace zelvane
