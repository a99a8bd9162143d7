/*
 * Converts single BSON elements to member values and back. The getElementValue specialisations
 * choose by the element's type. The end of an object (EOO) leaves the target as the caller set it,
 * while a present element of an unsuitable type resets a number or boolean to zero or false; text
 * is kept in both cases. The appendValue overloads write the types read here, under a key that
 * compactKeyOf can supply.
 */
#include "messages/pattern/field_parser.h"

namespace zelvane {

template <>
void getElementValue<bool>(const bson::BSONElement& element, bool& target) {
    switch (element.type()) {
        case mongo::EOO: return;
        // Any non-zero byte is true; the byte is not loaded as a bool.
        case mongo::Bool: target = *element.value() != 0; return;
        // Numbers are not truth values: an int32 of 1 reads as false.
        default: target = false; return;
    }
}

template <>
void getElementValue<int>(const bson::BSONElement& element, int& target) {
    switch (element.type()) {
        case mongo::EOO: return;
        // Truncates toward zero: 20.9 gives 20, and NaN gives INT_MIN.
        case mongo::NumberDouble: target = doubleToInt(element._numberDouble()); return;
        case mongo::NumberInt: target = element._numberInt(); return;
        // Keeps the low 32 bits: 2^32 + 1 reads as 1.
        case mongo::NumberLong: target = lowWord(element._numberLong()); return;
        default: target = 0; return;
    }
}

template <>
void getElementValue<EQueryBizMod>(const bson::BSONElement& element, EQueryBizMod& target) {
    // Starting from the current mode lets an EOO element hand it back unchanged. No range is
    // checked, so -5 is stored as it is.
    int value = static_cast<int>(target);
    getElementValue<int>(element, value);
    target = static_cast<EQueryBizMod>(value);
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
        case mongo::NumberLong: target = static_cast<double>(element._numberLong()); return;
        default: target = 0.0; return;
    }
}

template <>
void getElementValue<std::string>(const bson::BSONElement& element, std::string& target) {
    if (element.type() != mongo::String) return;
    const int size = element.valuestrsize();  // includes the terminating NUL
    // Without this, size - 1 could turn negative and become a huge bound for strnlen.
    if (size < 1) return;
    // The text ends at its first NUL.
    const char* text = element.valuestr();
    target.assign(text, strnlen(text, static_cast<std::size_t>(size - 1)));
}

void appendValue(bson::BSONObjBuilder& b, mongo::StringData key, bool v) {
    b.appendBool(key, v);
}
void appendValue(bson::BSONObjBuilder& b, mongo::StringData key, int v) { b.append(key, v); }
void appendValue(bson::BSONObjBuilder& b, mongo::StringData key, EQueryBizMod v) {
    b.append(key, static_cast<int>(v));
}
void appendValue(bson::BSONObjBuilder& b, mongo::StringData key, long long v) {
    b.append(key, v);
}
void appendValue(bson::BSONObjBuilder& b, mongo::StringData key, double v) {
    b.append(key, v);
}
void appendValue(bson::BSONObjBuilder& b, mongo::StringData key, const std::string& v) {
    // The explicit length keeps embedded NULs: a three-byte "a\0b" is written as four bytes,
    // though getElementValue reads back only "a".
    b.append(key, v.c_str(), static_cast<int>(v.size()) + 1);
}

}  // namespace zelvane

namespace zelvane {

std::string compactKeyOf(int position) { return std::to_string(position); }

}  // namespace zelvane
