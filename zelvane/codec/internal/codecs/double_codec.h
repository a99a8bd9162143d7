#pragma once
// double: a BSON double; int32s and int64s are converted. Doubles within 1e-8
// of each other are equal.

#include <cmath>
#include <cstddef>

#include "zelvane/codec/internal/member_codec.h"
#include "zelvane/framework/bson.h"
#include "zelvane/framework/ext_data_type.h"

namespace zelvane {

template <>
struct MemberCodec<double> {
    static constexpr EXT_DATA_TYPE code = EXT_DATA_TYPE_DOUBLE;
    static constexpr char typeName[] = "double";
    static constexpr char elementType = mongo::NumberDouble;
    static constexpr bool writesItself = false;

    template <class Form>
    static std::size_t valueBytes(double) {
        return 8;
    }
    template <class Form>
    static char* put(char* p, double v) {
        mongo::DataView(p).writeLE(v);
        return p + 8;
    }
    template <class Form>
    static const char* readOwn(const char* v, const char* end, double& target) {
        if (end - v < 8) return nullptr;
        target = mongo::ConstDataView(v).readLE<double>();
        return v + 8;
    }
    // An EOO element changes nothing; a string, boolean or any other type
    // sets zero.
    __attribute__((noinline)) static void fromElement(const bson::BSONElement& e, double& target) {
        switch (e.type()) {
            case mongo::EOO: return;
            case mongo::NumberDouble: target = e._numberDouble(); return;
            case mongo::NumberInt: target = e._numberInt(); return;
            case mongo::NumberLong: target = static_cast<double>(e._numberLong()); return;
            default: target = 0.0; return;
        }
    }
    // Two equal values are equal (an infinity equals itself); a NaN equals
    // nothing.
    static bool equal(double a, double b) { return a == b || std::fabs(a - b) < 1e-8; }
    // Where no other double lies within the tolerance of the default (the
    // largest double does not move by 1e-8), exact comparison says the same,
    // as cheaply as a hand-written test.
    template <class Row>
    static bool atDefault(double v) {
        constexpr double d = Row::defaultValue;
        if constexpr (d + 1e-8 == d && d - 1e-8 == d) {
            return v == d;
        } else {
            return equal(v, d);
        }
    }
};

}  // namespace zelvane
