#pragma once
// Per-type conversions between message members and BSON elements. One reader,
// one writer and one comparison per member type serve every field parser.
// Member types that belong to a layer above (enumerations, embedded records)
// add their own overloads next to their declarations.

#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

#include "zelvane/framework/bson.h"
#include "zelvane/framework/bson_validate.h"
#include "zelvane/framework/export.h"

namespace zelvane {

// Double to integer: truncation toward zero; NaN and values whose truncation
// lies outside the target range give the target's smallest value.
inline int doubleToInt(double value) {
    if (std::isnan(value)) return INT_MIN;
    const double t = std::trunc(value);
    if (t < -2147483648.0 || t > 2147483647.0) return INT_MIN;
    return static_cast<int>(t);
}

inline long long doubleToLongLong(double value) {
    if (std::isnan(value)) return LLONG_MIN;
    const double t = std::trunc(value);
    // 2^63 itself is already out of range.
    if (t < -9223372036854775808.0 || t >= 9223372036854775808.0) return LLONG_MIN;
    return static_cast<long long>(t);
}

// The low 32 bits of a 64-bit value, as two's complement.
inline int lowWord(long long value) {
    return static_cast<int>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(value)));
}

// fromBson of every field: an EOO element changes nothing; an element of the
// member's BSON types is converted; any other element sets a number or bool to
// zero and leaves a text or embedded record as it is.
template <class T>
void getElementValue(const bson::BSONElement& element, T& target);

// One out-of-line reader per member type (field_codec.cpp): every parser of
// that type calls the same code.
template <>
ZV_FRAMEWORK_API void getElementValue<bool>(const bson::BSONElement& element, bool& target);
template <>
ZV_FRAMEWORK_API void getElementValue<int>(const bson::BSONElement& element, int& target);
template <>
ZV_FRAMEWORK_API void getElementValue<long long>(const bson::BSONElement& element,
                                                 long long& target);
template <>
ZV_FRAMEWORK_API void getElementValue<double>(const bson::BSONElement& element, double& target);
// The text up to its first NUL.
template <>
ZV_FRAMEWORK_API void getElementValue<std::string>(const bson::BSONElement& element,
                                                   std::string& target);

// The size the document being written through b will have once closed, as
// far as b can tell: the bytes so far and its terminator. A builder that owns
// its buffer starts it with the driver's holder; one on a shared buffer
// counts every byte before it too, which can only make the size larger.
inline std::size_t documentSizeSoFar(bson::BSONObjBuilder& b) {
    const std::size_t used = static_cast<std::size_t>(b.bb().len());
    return (b.owned() ? used - sizeof(bson::BSONObj::Holder) : used) + 1;
}

// Raises bson::assertion naming the element and the sizes.
[[noreturn]] ZV_FRAMEWORK_API void refuseElement(bson::BSONObjBuilder& b, mongo::StringData key,
                                                 std::size_t elementBytes);

// Every writer calls this before the builder grows, so that no document
// larger than the reader accepts (kMaxDocumentSize) is ever written and a
// refused element leaves the builder as it was. Sizes are counted in size_t:
// nothing is narrowed before it is known to fit.
inline bool roomFor(bson::BSONObjBuilder& b, std::size_t bytes) {
    const std::size_t size = documentSizeSoFar(b);
    return size <= kMaxDocumentSize && bytes <= kMaxDocumentSize - size;
}
inline void ensureRoom(bson::BSONObjBuilder& b, mongo::StringData key, std::size_t elementBytes) {
    if (!roomFor(b, elementBytes)) refuseElement(b, key, elementBytes);
}

// Runs write(b); when it raises, b's buffer goes back to the length it had,
// so that a refused write leaves the caller's builder as it was. Whatever
// write builds on b is closed before the length is restored.
template <class Write>
inline void writeOrRestore(bson::BSONObjBuilder& b, Write&& write) {
    mongo::BufBuilder& buffer = b.bb();
    const int start = buffer.len();
    try {
        write(b);
    } catch (...) {
        buffer.setlen(start);
        throw;
    }
}

// Writers: one element under `key`, refused by ensureRoom when it does not
// fit. The key must hold no NUL byte: the writers get only field names and
// positions, fixed at compile time, and do not search them for one as the
// builder's own append does.
ZV_FRAMEWORK_API void appendValue(bson::BSONObjBuilder& b, mongo::StringData key, bool v);
ZV_FRAMEWORK_API void appendValue(bson::BSONObjBuilder& b, mongo::StringData key, int v);
ZV_FRAMEWORK_API void appendValue(bson::BSONObjBuilder& b, mongo::StringData key, long long v);
ZV_FRAMEWORK_API void appendValue(bson::BSONObjBuilder& b, mongo::StringData key, double v);
// All the text's bytes, embedded NULs included, then the terminator.
ZV_FRAMEWORK_API void appendValue(bson::BSONObjBuilder& b, mongo::StringData key,
                                  const std::string& v);

// The named and the compact form differ only for embedded records, whose
// fields are written in the form of the document around them.
template <class T>
inline void appendNamed(bson::BSONObjBuilder& b, mongo::StringData key, const T& v) {
    appendValue(b, key, v);
}
template <class T>
inline void appendCompact(bson::BSONObjBuilder& b, mongo::StringData key, const T& v) {
    appendValue(b, key, v);
}

// The whole-message writers size every element first, grow the buffer once
// and write through a pointer: the value's size and bytes, and its type byte.
// The form matters only to embedded records.
inline std::size_t valueBytes(bool, bool) { return 1; }
inline std::size_t valueBytes(int, bool) { return 4; }
inline std::size_t valueBytes(long long, bool) { return 8; }
inline std::size_t valueBytes(double, bool) { return 8; }
inline std::size_t valueBytes(const std::string& v, bool) { return 4 + v.size() + 1; }

inline char typeByte(bool) { return mongo::Bool; }
inline char typeByte(int) { return mongo::NumberInt; }
inline char typeByte(long long) { return mongo::NumberLong; }
inline char typeByte(double) { return mongo::NumberDouble; }
inline char typeByte(const std::string&) { return mongo::String; }

inline char* putValue(char* p, bool v, bool) {
    *p = v ? 1 : 0;
    return p + 1;
}
inline char* putValue(char* p, int v, bool) {
    mongo::DataView(p).writeLE(v);
    return p + 4;
}
inline char* putValue(char* p, long long v, bool) {
    mongo::DataView(p).writeLE(v);
    return p + 8;
}
inline char* putValue(char* p, double v, bool) {
    mongo::DataView(p).writeLE(v);
    return p + 8;
}
inline char* putValue(char* p, const std::string& v, bool) {
    mongo::DataView(p).writeLE(static_cast<int>(v.size() + 1));
    std::memcpy(p + 4, v.data(), v.size());
    p[4 + v.size()] = '\0';
    return p + 4 + v.size() + 1;
}

// For bytes not yet checked: reads the element at p, whose key of keySize
// bytes (with its NUL) is known, into target when it is of the member's own
// BSON type and its value is well formed before end (the document's
// terminating byte), and returns the next element; returns null, with
// target unchanged, for anything else, which the caller leaves to the full
// check of one element. Out of line: one copy per member type.
ZV_FRAMEWORK_API const char* readInPlace(const char* p, std::size_t keySize, const char* end,
                                         bool& target);
ZV_FRAMEWORK_API const char* readInPlace(const char* p, std::size_t keySize, const char* end,
                                         int& target);
ZV_FRAMEWORK_API const char* readInPlace(const char* p, std::size_t keySize, const char* end,
                                         long long& target);
ZV_FRAMEWORK_API const char* readInPlace(const char* p, std::size_t keySize, const char* end,
                                         double& target);
ZV_FRAMEWORK_API const char* readInPlace(const char* p, std::size_t keySize, const char* end,
                                         std::string& target);

// Field equality: exact for numbers, flags and texts; shared records by
// identity, never by content.
template <class T>
inline bool fieldEqual(const T& a, const T& b) {
    return a == b;
}
// Doubles within 1e-8 are equal; so are two equal values (an infinity equals
// itself). A NaN equals nothing.
inline bool fieldEqual(double a, double b) { return a == b || std::fabs(a - b) < 1e-8; }
// Texts: the lengths first, the bytes only when they agree. Kept inline in
// the whole-message comparison, where a call per text would cost as much as
// the comparison itself.
__attribute__((always_inline)) inline bool fieldEqual(const std::string& a,
                                                      const std::string& b) {
    const std::size_t size = a.size();
    return size == b.size() && (size == 0 || std::memcmp(a.data(), b.data(), size) == 0);
}

}  // namespace zelvane
