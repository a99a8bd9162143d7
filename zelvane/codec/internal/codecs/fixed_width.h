#pragma once
// What the codecs of bool and of the number types share: a value of its
// type's size, little-endian, of one BSON type, compared exactly; and for the
// numbers the conversion from every number type.

#include <cstddef>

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

// A number: an element of any number type is converted by Convert's
// fromDouble, fromInt and fromLong; an EOO element changes nothing; any other
// type sets zero.
template <class V, char ElementType, class Convert>
struct NumberCodec : FixedWidthCodec<V, ElementType> {
    __attribute__((noinline)) static void fromElement(const bson::BSONElement& e, V& target) {
        switch (e.type()) {
            case mongo::EOO: return;
            case mongo::NumberDouble: target = Convert::fromDouble(e._numberDouble()); return;
            case mongo::NumberInt: target = Convert::fromInt(e._numberInt()); return;
            case mongo::NumberLong: target = Convert::fromLong(e._numberLong()); return;
            default: target = V(); return;
        }
    }
};

}  // namespace zelvane
