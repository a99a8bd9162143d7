#pragma once
// The codec of a member type: everything the library does with a member of
// that type, in one place. A new member type is one more codec, in a file of
// its own under codecs/ (the three number types share one), listed in
// codecs.h. Each MemberCodec<T> has:
//
//   code, typeName         the field descriptor's type code and type-name text
//   nestedStructId         the struct id of what the member holds, when it
//                          holds a message of its own (the descriptor says
//                          so), else -1
//   elementType            the BSON type the member is written as
//   inPlace(v)             whether v is written by the codec's own code (put),
//                          as every plain value is; an embedded message of a
//                          host's class writes itself (append)
//   valueBytes<Form>(v)    the size of the value written, for v in place
//   put<Form>(p, v)        the value written at p, for v in place; returns the
//                          byte after it
//   append<Form>(b, key, v)
//                          the element appended to a builder, refused (naming
//                          it) when it does not fit
//   readOwn<Form>(v, end, target)
//                          bytes not yet checked: the value at v of an element
//                          of elementType, under a key of Form, read into
//                          target when it is well formed before end (its
//                          document's terminating byte); returns the byte
//                          after it, or null with target unchanged, for the
//                          full check of the element to say what is wrong
//   fromElement(e, target) any element, from a document already checked: its
//                          own type read, the other BSON types converted (the
//                          fallback's: out of line, one copy per type)
//   equal(a, b)            field equality
//   atDefault<Row>(v)      whether v is the row's default, Row::defaultValue, a
//                          compile-time constant: the compact form leaves such
//                          a member out
//
// The field parsers (field_parser.h) and the whole-message operations
// (whole_message.h) are written once over this interface.

#include <cstddef>
#include <cstring>

#include "zelvane/codec/internal/element_writer.h"
#include "zelvane/framework/bson.h"

namespace zelvane {

template <class T>
struct MemberCodec;

// An element written at p: type byte, key with its NUL, value; returns the
// byte after it. The one writer of an element: with the field's key as a
// constant in the whole-message writers, with the key given in the fallback.
// The key is one of the fields' names or compact keys, NUL-terminated.
template <class Codec, class Form, class T>
__attribute__((always_inline)) inline char* putElement(char* p, const char* key,
                                                       std::size_t keyLength, const T& v) {
    *p = Codec::elementType;
    std::memcpy(p + 1, key, keyLength + 1);
    return Codec::template put<Form>(p + 2 + keyLength, v);
}

// An element of a value in place appended to a builder, refused (naming it)
// when it does not fit: the fallback's, out of line once per type and form.
template <class Codec, class Form, class T>
__attribute__((noinline)) void appendElement(bson::BSONObjBuilder& builder, mongo::StringData key,
                                             const T& v) {
    const std::size_t bytes = 2 + key.size() + Codec::template valueBytes<Form>(v);
    putElement<Codec, Form>(reserveElement(builder, key, bytes), key.rawData(), key.size(), v);
}

// What the codecs of plain values (numbers, texts, flags) share: every value
// is written in place, and none holds a message.
template <class Codec>
struct PlainCodec {
    static constexpr int nestedStructId = -1;

    template <class V>
    static constexpr bool inPlace(const V&) {
        return true;
    }
    template <class Form, class V>
    static void append(bson::BSONObjBuilder& builder, mongo::StringData key, const V& v) {
        appendElement<Codec, Form>(builder, key, v);
    }
};

}  // namespace zelvane
