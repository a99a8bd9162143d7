#pragma once
// What the codecs of bool and of the number types share: a value of its
// type's size, little-endian, of one BSON type, compared exactly; and for the
// numbers the conversion from every number type.

#include <cmath>
#include <cstddef>
#include <limits>
#include <type_traits>

#include "zelvane/codec/internal/member_codec.h"
#include "zelvane/framework/bson.h"

namespace zelvane {

template <class V, char ElementType>
struct FixedWidthCodec : PlainCodec<MemberCodec<V>> {
    static constexpr char elementType = ElementType;

    template <class Form>
    static std::size_t valueBytes(V) {
        return sizeof(V);
    }
    template <class Form>
    static char* put(char* p, V v) {
        mongo::DataView(p).writeLE(v);
        return p + sizeof(V);
    }
    template <class Form>
    static const char* readOwn(const char* v, const char* end, V& target) {
        if (end - v < static_cast<std::ptrdiff_t>(sizeof(V))) return nullptr;
        target = mongo::ConstDataView(v).readLE<V>();
        return v + sizeof(V);
    }
    static bool equal(V a, V b) { return a == b; }
    template <class Row>
    static bool atDefault(V v) {
        return v == Row::defaultValue;
    }
};

// A number (number_codecs.h): an element of any number type is converted to V, an EOO element
// changes nothing, any other type sets zero. A double converts to an integer
// type truncated toward zero, NaN and values whose truncation lies outside
// the type's range giving its smallest value; an int64 converts to int32 as
// its low 32 bits, two's complement.
template <class V, char ElementType>
struct NumberCodec : FixedWidthCodec<V, ElementType> {
    static V fromDouble(double value) {
        if constexpr (std::is_floating_point<V>::value) {
            return value;
        } else {
            constexpr double smallest = static_cast<double>(std::numeric_limits<V>::min());
            if (std::isnan(value)) return std::numeric_limits<V>::min();
            const double t = std::trunc(value);
            // -smallest, a power of two, is the first value past the largest.
            if (t < smallest || t >= -smallest) return std::numeric_limits<V>::min();
            return static_cast<V>(t);
        }
    }
    static V fromInt(int value) { return static_cast<V>(value); }
    static V fromLong(long long value) {
        if constexpr (std::is_floating_point<V>::value) {
            return static_cast<V>(value);
        } else {
            return static_cast<V>(
                static_cast<std::make_unsigned_t<V>>(static_cast<unsigned long long>(value)));
        }
    }

    // Doubles within 1e-8 of each other are equal (an infinity equals
    // itself; a NaN equals nothing); other numbers are compared exactly.
    static bool equal(V a, V b) {
        if constexpr (std::is_floating_point<V>::value) {
            return a == b || std::fabs(a - b) < 1e-8;
        } else {
            return a == b;
        }
    }
    // Where no other value lies within the tolerance of the default (the
    // largest double does not move by 1e-8), exact comparison says the same,
    // as cheaply as a hand-written test.
    template <class Row>
    static bool atDefault(V v) {
        constexpr V d = Row::defaultValue;
        if constexpr (std::is_floating_point<V>::value) {
            if constexpr (d + 1e-8 != d || d - 1e-8 != d) return equal(v, d);
        }
        return v == d;
    }

    __attribute__((noinline)) static void fromElement(const bson::BSONElement& e, V& target) {
        switch (e.type()) {
            case mongo::EOO: return;
            case mongo::NumberDouble: target = fromDouble(e._numberDouble()); return;
            case mongo::NumberInt: target = fromInt(e._numberInt()); return;
            case mongo::NumberLong: target = fromLong(e._numberLong()); return;
            default: target = V(); return;
        }
    }
};

}  // namespace zelvane
