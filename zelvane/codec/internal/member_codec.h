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
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "zelvane/codec/internal/element_writer.h"
#include "zelvane/framework/bson.h"

namespace zelvane {

template <class T>
struct MemberCodec;

// An element written at p: type byte, key with its NUL, value; returns the
// byte after it. With the key given: the fallback's (the whole-message
// writers', whose keys are known at compile time, is below). The key is one
// of the fields' names or compact keys, NUL-terminated.
template <class Codec, class Form, class T>
__attribute__((always_inline)) inline char* putElement(char* p, const char* key,
                                                       std::size_t keyLength, const T& v) {
    *p = Codec::elementType;
    std::memcpy(p + 1, key, keyLength + 1);
    return Codec::template put<Form>(p + 2 + keyLength, v);
}

// The bytes of a key known at compile time, from `at` on, as one word of
// type W in memory order (little-endian, as the target is).
template <class W>
constexpr W keyWord(const char* text, std::size_t at) {
    W word = 0;
    for (std::size_t i = 0; i < sizeof(W); ++i) {
        word |= static_cast<W>(static_cast<unsigned char>(text[at + i])) << (8 * i);
    }
    return word;
}
// The widest word of at most N bytes, and the narrowest of at least N.
template <std::size_t N>
using WordWithin =
    std::conditional_t<N >= 8, std::uint64_t,
                       std::conditional_t<N >= 4, std::uint32_t,
                                          std::conditional_t<N >= 2, std::uint16_t, std::uint8_t>>>;
template <std::size_t N>
using WordOver = std::conditional_t<
    N <= 1, std::uint8_t,
    std::conditional_t<N <= 2, std::uint16_t,
                       std::conditional_t<N <= 4, std::uint32_t, std::uint64_t>>>;

// The key of Key (its text and length) with its NUL stored at p as constant
// words, as a compiler stores a literal: a key's text is a symbol of the
// library, whose bytes a copy would load first. The widest words that fit,
// then one that overlaps the last to reach the end.
template <class Key, std::size_t At = 0>
__attribute__((always_inline)) inline void putKey(char* p) {
    constexpr std::size_t n = Key::length + 1;
    typedef WordWithin<n - At> W;
    constexpr W word = keyWord<W>(Key::text, At);
    std::memcpy(p + At, &word, sizeof word);
    constexpr std::size_t rest = n - At - sizeof(W);
    if constexpr (rest >= 8) {
        putKey<Key, At + sizeof(W)>(p);
    } else if constexpr (rest > 0) {
        typedef WordOver<rest> T;
        constexpr T tail = keyWord<T>(Key::text, n - sizeof(T));
        std::memcpy(p + n - sizeof(T), &tail, sizeof tail);
    }
}

// An element under a key known at compile time: the whole-message writers'.
template <class Codec, class Form, class Key, class T>
__attribute__((always_inline)) inline char* putElement(char* p, const T& v) {
    *p = Codec::elementType;
    putKey<Key>(p + 1);
    return Codec::template put<Form>(p + 2 + Key::length, v);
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
