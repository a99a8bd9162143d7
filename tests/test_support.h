#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <sstream>
#include <stdexcept>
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

// Lookups by struct id that throw, naming the id, where the registry has no
// such type, instead of handing a null pointer to dereference: with one type
// missing, each test that needs it fails on its own and the others still run.
inline const zelvane::StructDes& registeredType(int structId) {
    const zelvane::StructDes* desc = zelvane::TypeManager::instance()->findType(structId);
    if (desc == nullptr) throw std::runtime_error("no registered type " + std::to_string(structId));
    return *desc;
}

// A default message of the type.
inline boost::shared_ptr<zelvane::IData> created(int structId) {
    boost::shared_ptr<zelvane::IData> msg = zelvane::TypeManager::instance()->create(structId);
    if (!msg) throw std::runtime_error("no message of type " + std::to_string(structId));
    return msg;
}

// The type's sample message, every field away from its default.
inline boost::shared_ptr<zelvane::IData> sampled(int structId) {
    boost::shared_ptr<zelvane::IData> msg = zelvane::samples::sampleMessage(structId);
    if (!msg) throw std::runtime_error("no sample of type " + std::to_string(structId));
    return msg;
}

// An account record; its key text is "branch:fund".
inline zelvane::CAccountInfoPtr accountRecord(const std::string& branch, const std::string& fund) {
    zelvane::CAccountInfoPtr record(new zelvane::CAccountInfo);
    record->branchNo = branch;
    record->fundAccount = fund;
    return record;
}

// A delivery response of either link with every member of its key filled
// (a negative time among them) and the given record, which may be null. Its
// key text: "20240102____-93000____F1____00700____B____E1____N1____" and the
// record's text.
template <class Delivery>
Delivery filledDelivery(const zelvane::CAccountInfoPtr& record) {
    Delivery msg;
    msg.bizDate = 20240102;
    msg.bizTime = -93000;
    msg.fundAccount = "F1";
    msg.stkCode = "00700";
    msg.entrustBSName = "B";
    msg.entrustNo = "E1";
    msg.bizNo = "N1";
    msg.m_accountInfo = record;
    return msg;
}

// A fund-flow response of either link with every member of its key filled
// and the given record. Its key text: the record's text, then
// "____7____S____X____Y____Z".
template <class FundFlow>
FundFlow filledFundFlow(const zelvane::CAccountInfoPtr& record) {
    FundFlow msg;
    msg.bizDate = 7;
    msg.serialNo = "S";
    msg.exchangeType = "X";
    msg.stockCode = "Y";
    msg.positionStr = "Z";
    msg.m_accountInfo = record;
    return msg;
}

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

// Documents as bytes, built by hand: a length prefix, the elements, the
// terminator. Nothing checks them, so they can be as wrong as a test needs.
typedef std::vector<unsigned char> Bytes;

inline Bytes operator+(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

inline Bytes int32(std::int32_t v) {
    Bytes b(4);
    std::memcpy(b.data(), &v, 4);
    return b;
}

inline Bytes text(const std::string& s) { return Bytes(s.begin(), s.end()); }

inline Bytes cstring(const std::string& s) { return text(s) + Bytes{0}; }

// A string value: length (terminator included), bytes, terminator.
inline Bytes stringValue(const std::string& s) {
    return int32(static_cast<std::int32_t>(s.size() + 1)) + cstring(s);
}

inline Bytes element(unsigned char type, const std::string& key, const Bytes& value) {
    return Bytes{type} + cstring(key) + value;
}

inline Bytes document(const Bytes& elements) {
    return int32(static_cast<std::int32_t>(elements.size() + 5)) + elements + Bytes{0};
}

// {a: {a: ... {} ...}} with `depth` documents in all, the outer ones of the
// given type (3 document, 4 array). Built in one pass: deep inputs are large.
inline Bytes nested(int depth, unsigned char type = 3) {
    Bytes out;
    out.reserve(static_cast<std::size_t>(depth) * 8);
    for (int level = 0; level + 1 < depth; ++level) {
        const Bytes head = int32(5 + 8 * (depth - 1 - level)) + Bytes{type, 'a', 0};
        out.insert(out.end(), head.begin(), head.end());
    }
    const Bytes innermost = document(Bytes());
    out.insert(out.end(), innermost.begin(), innermost.end());
    out.insert(out.end(), static_cast<std::size_t>(depth - 1), 0);
    return out;
}

// The bytes in a heap block of exactly their size, so that the address
// sanitizer sees any read outside them.
struct Buffer {
    explicit Buffer(const Bytes& b) : data(new char[b.size() ? b.size() : 1]), size(b.size()) {
        if (size) std::memcpy(data.get(), b.data(), size);
    }
    std::unique_ptr<char[]> data;
    std::size_t size;
};

// The text a message's toStream writes: its key.
inline std::string keyText(const zelvane::IData& msg) {
    std::ostringstream os;
    msg.toStream(os);
    return os.str();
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
