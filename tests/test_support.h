#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "host/gbk_text.h"
#include "host/samples.h"
#include "zelvane/connect.h"

namespace zvtest {

// The registered descriptor of a field, found by its id alone.
inline const zelvane::FieldDes& fieldOf(int fieldId) {
    const zelvane::StructDes* desc = zelvane::TypeManager::instance()->findType(fieldId / 100);
    if (desc == nullptr) throw std::runtime_error("no type for field " + std::to_string(fieldId));
    const zelvane::FieldDes* field = desc->findField(fieldId);
    if (field == nullptr) throw std::runtime_error("no field " + std::to_string(fieldId));
    return *field;
}

inline const zelvane::IFieldParse& parserOf(int fieldId) { return *fieldOf(fieldId).parser(); }

// A document built by hand, and its first element.
struct OneElement {
    bson::BSONObj doc;
    bson::BSONElement element() const { return doc.firstElement(); }
};

template <class V>
OneElement elementOf(const V& value) {
    bson::BSONObjBuilder b;
    b.append("k", value);
    return OneElement{b.obj()};
}

inline OneElement boolElement(bool value) {
    bson::BSONObjBuilder b;
    b.appendBool("k", value);
    return OneElement{b.obj()};
}

// Bytes of a document, with its length prefix set from the vector's size.
inline std::vector<char> withLength(std::vector<unsigned char> bytes) {
    const std::uint32_t n = static_cast<std::uint32_t>(bytes.size());
    std::memcpy(bytes.data(), &n, 4);
    return std::vector<char>(bytes.begin(), bytes.end());
}

// A member of a message, found through its registered offset; T must be the
// member type that the field's type code names.
template <class T>
T& memberAt(zelvane::IData& msg, const zelvane::FieldDes& field) {
    return *reinterpret_cast<T*>(reinterpret_cast<char*>(&msg) + field.offset());
}
template <class T>
const T& memberAt(const zelvane::IData& msg, const zelvane::FieldDes& field) {
    return *reinterpret_cast<const T*>(reinterpret_cast<const char*>(&msg) + field.offset());
}

// The BSON type a field of this type code is written as.
inline mongo::BSONType bsonTypeOf(zelvane::EXT_DATA_TYPE type) {
    switch (type) {
        case zelvane::EXT_DATA_TYPE_BOOL: return mongo::Bool;
        case zelvane::EXT_DATA_TYPE_INT:
        case zelvane::EXT_DATA_TYPE_QUERYBIZMOD: return mongo::NumberInt;
        case zelvane::EXT_DATA_TYPE_LONGLONG: return mongo::NumberLong;
        case zelvane::EXT_DATA_TYPE_DOUBLE: return mongo::NumberDouble;
        case zelvane::EXT_DATA_TYPE_STRING: return mongo::String;
        case zelvane::EXT_DATA_TYPE_ACCOUNTINFO: return mongo::Object;
    }
    return mongo::EOO;
}

inline std::string hex(const std::string& bytes) { return zelvane::host::hexBytes(bytes); }

inline std::string written(const bson::BSONObj& doc) {
    return std::string(doc.objdata(), static_cast<std::size_t>(doc.objsize()));
}

}  // namespace zvtest
