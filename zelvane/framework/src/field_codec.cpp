/*
 * Converts single field values between C++ types and BSON elements, in both directions. Reading
 * has two ways: getElementValue takes a driver element and converts between number types, while
 * readInPlace works on raw bytes, accepts just the one matching type and returns null otherwise,
 * so that the caller can fall back on another way. Writing goes through startElement, which asks
 * for room before the buffer grows and hands back the place for the value.
 */
#include "zelvane/framework/field_codec.h"

#include <sstream>

namespace zelvane {

// In these readers a missing element (EOO) leaves target as it was, while a type that cannot be
// converted resets it. Numbers are not converted to bool: an int element of 1 gives false.
template <>
void getElementValue<bool>(const bson::BSONElement& element, bool& target) {
    switch (element.type()) {
        case mongo::EOO: return;
        // Any non-zero byte is true; the byte is not loaded as a bool.
        case mongo::Bool: target = *element.value() != 0; return;
        default: target = false; return;
    }
}

template <>
void getElementValue<int>(const bson::BSONElement& element, int& target) {
    switch (element.type()) {
        case mongo::EOO: return;
        case mongo::NumberDouble: target = doubleToInt(element._numberDouble()); return;
        case mongo::NumberInt: target = element._numberInt(); return;
        case mongo::NumberLong: target = lowWord(element._numberLong()); return;
        default: target = 0; return;
    }
}

template <>
void getElementValue<long long>(const bson::BSONElement& element, long long& target) {
    switch (element.type()) {
        case mongo::EOO: return;
        case mongo::NumberDouble: target = doubleToLongLong(element._numberDouble()); return;
        case mongo::NumberInt: target = element._numberInt(); return;
        case mongo::NumberLong: target = element._numberLong(); return;
        default: target = 0; return;
    }
}

template <>
void getElementValue<double>(const bson::BSONElement& element, double& target) {
    switch (element.type()) {
        case mongo::EOO: return;
        case mongo::NumberDouble: target = element._numberDouble(); return;
        case mongo::NumberInt: target = element._numberInt(); return;
        // A double holds whole numbers exactly up to 2^53, so 9007199254740993 becomes
        // 9007199254740992.
        case mongo::NumberLong: target = static_cast<double>(element._numberLong()); return;
        default: target = 0.0; return;
    }
}

template <>
void getElementValue<std::string>(const bson::BSONElement& element, std::string& target) {
    // Unlike the number readers, a wrong type leaves the string unchanged instead of clearing it.
    if (element.type() != mongo::String) return;
    const int size = element.valuestrsize();  // includes the terminating NUL
    if (size < 1) return;
    // The text ends at its first NUL.
    const char* text = element.valuestr();
    // The search is bounded by size - 1, so it cannot pass the value: size 3 with "ab" copies two
    // characters, and size 1 gives an empty string.
    target.assign(text, strnlen(text, static_cast<std::size_t>(size - 1)));
}

namespace {

// p is at the type byte and keySize includes the name's NUL. For an int under key "a", keySize is
// 2, the value is at p + 3 and the result is p + 7, the next element. On null, target is
// untouched.
template <class V>
const char* readNumber(const char* p, std::size_t keySize, const char* end, char type, V& target) {
    const char* value = p + 1 + keySize;
    // The difference is signed, so a value that would start past end gives a negative room and is
    // refused as well.
    if (*p != type || end - value < static_cast<std::ptrdiff_t>(sizeof(V))) return nullptr;
    target = mongo::ConstDataView(value).readLE<V>();
    return value + sizeof(V);
}

}  // namespace

const char* readInPlace(const char* p, std::size_t keySize, const char* end, bool& target) {
    const char* value = p + 1 + keySize;
    if (*p != mongo::Bool || end - value < 1) return nullptr;
    // Any non-zero byte is true; the byte is not loaded as a bool.
    target = *value != 0;
    return value + 1;
}
const char* readInPlace(const char* p, std::size_t keySize, const char* end, int& target) {
    return readNumber(p, keySize, end, mongo::NumberInt, target);
}
const char* readInPlace(const char* p, std::size_t keySize, const char* end, long long& target) {
    return readNumber(p, keySize, end, mongo::NumberLong, target);
}
const char* readInPlace(const char* p, std::size_t keySize, const char* end, double& target) {
    return readNumber(p, keySize, end, mongo::NumberDouble, target);
}
const char* readInPlace(const char* p, std::size_t keySize, const char* end, std::string& target) {
    const char* value = p + 1 + keySize;
    // Five bytes are the least a string takes: four of length and the NUL of an empty text.
    if (*p != mongo::String || end - value < 5) return nullptr;
    const int size = mongo::ConstDataView(value).readLE<int>();  // with the terminating NUL
    // The order matters: size is held to the room left before it is used to index the last byte.
    // "ab" has size 3, needs 7 bytes from value on, and its NUL is value[6].
    if (size < 1 || size > end - value - 4 || value[4 + size - 1] != '\0') return nullptr;
    // The text ends at its first NUL.
    target.assign(value + 4, strnlen(value + 4, static_cast<std::size_t>(size - 1)));
    return value + 4 + size;
}

// Leaves b untouched and raises with the code that checkDocumentFrame uses for an oversized
// document. elementBytes is the whole element: type, key, NUL and value.
void refuseElement(bson::BSONObjBuilder& b, mongo::StringData key, std::size_t elementBytes) {
    std::ostringstream text;
    text << "cannot write element \"" << key.toString() << "\" of " << elementBytes
         << " bytes: the document would hold " << documentSizeSoFar(b) + elementBytes
         << " bytes, more than the " << kMaxDocumentSize << " the library reads";
    throw mongo::MsgAssertionException(10334, text.str());
}

namespace {

// Writes the type byte and the key with its terminator, makes room for a value
// of valueSize bytes and returns where it goes.
char* startElement(bson::BSONObjBuilder& b, mongo::BSONType type, mongo::StringData key,
                   std::size_t valueSize) {
    // The 2 stands for the type byte and the key's NUL: an int under "n" takes 1 + 2 + 4 = 7
    // bytes. Asking before anything is written means that a refusal leaves no half element behind.
    ensureRoom(b, key, key.size() + 2 + valueSize);
    // It fits in the document, so every size below is far from int's limit.
    const int keySize = static_cast<int>(key.size());
    char* p = b.bb().grow(keySize + 2 + static_cast<int>(valueSize));
    p[0] = static_cast<char>(type);
    std::memcpy(p + 1, key.rawData(), static_cast<std::size_t>(keySize));
    p[keySize + 1] = '\0';
    // The value bytes are not set yet. The caller must fill all valueSize of them before the
    // builder is used again, as further growth can move the buffer.
    return p + keySize + 2;
}

// type must be the BSON type whose value is as wide as V, since sizeof(V) alone decides how much
// room is made.
template <class V>
void appendNumber(bson::BSONObjBuilder& b, mongo::BSONType type, mongo::StringData key, V v) {
    mongo::DataView(startElement(b, type, key, sizeof(V))).writeLE(v);
}

}  // namespace

void appendValue(bson::BSONObjBuilder& b, mongo::StringData key, bool v) {
    *startElement(b, mongo::Bool, key, 1) = v ? 1 : 0;
}
void appendValue(bson::BSONObjBuilder& b, mongo::StringData key, int v) {
    appendNumber(b, mongo::NumberInt, key, v);
}
void appendValue(bson::BSONObjBuilder& b, mongo::StringData key, long long v) {
    appendNumber(b, mongo::NumberLong, key, v);
}
void appendValue(bson::BSONObjBuilder& b, mongo::StringData key, double v) {
    appendNumber(b, mongo::NumberDouble, key, v);
}
void appendValue(bson::BSONObjBuilder& b, mongo::StringData key, const std::string& v) {
    // A NUL inside v is written with the rest and counted in the length, but the readers above
    // stop at the first one: "a\0b" is stored with length 4 and read back as "a".
    char* p = startElement(b, mongo::String, key, 4 + v.size() + 1);
    const int size = static_cast<int>(v.size()) + 1;
    mongo::DataView(p).writeLE(size);
    std::memcpy(p + 4, v.data(), v.size());
    p[4 + v.size()] = '\0';
}

}  // namespace zelvane
