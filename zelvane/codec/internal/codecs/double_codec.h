#pragma once
// double: a BSON double; int32s and int64s are converted. Doubles within 1e-8
// of each other are equal.

#include <cmath>

#include "zelvane/codec/internal/codecs/fixed_width.h"
#include "zelvane/framework/ext_data_type.h"

namespace zelvane {

template <>
struct MemberCodec<double> : NumberCodec<double, mongo::NumberDouble> {
    static constexpr EXT_DATA_TYPE code = EXT_DATA_TYPE_DOUBLE;
    static constexpr char typeName[] = "double";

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
