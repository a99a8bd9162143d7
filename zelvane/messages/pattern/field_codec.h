#pragma once
// The member types of the messages that the framework does not know: the
// query mode and the account record. Everything else of the conversions is
// the framework's (zelvane/framework/field_codec.h).

#include "zelvane/common/account_info.h"
#include "zelvane/common/query_biz_mod.h"
#include "zelvane/framework/field_codec.h"
#include "zelvane/messages/pattern/export.h"

namespace zelvane {

// The query mode reads and writes as the four-byte integer it is.
template <>
inline void getElementValue<EQueryBizMod>(const bson::BSONElement& element,
                                          EQueryBizMod& target) {
    int value = static_cast<int>(target);
    getElementValue<int>(element, value);
    target = static_cast<EQueryBizMod>(value);
}

inline void appendValue(bson::BSONObjBuilder& b, mongo::StringData key, EQueryBizMod v) {
    appendValue(b, key, static_cast<int>(v));
}

// The account record: a new record is filled from an embedded document and
// replaces the member only once it is complete, so a failure part-way leaves
// the previous record in place.
ZV_CONNECT_API void readAccountInfoField(const bson::BSONElement& element, CAccountInfoPtr& target);

template <>
inline void getElementValue<CAccountInfoPtr>(const bson::BSONElement& element,
                                             CAccountInfoPtr& target) {
    readAccountInfoField(element, target);
}

// Writers: an embedded document, empty for a null record, holding the
// record's fields in the form of the document around it, named (appendAccountInfoField) or compact (appendAccountInfoFieldV2)
// form.
ZV_CONNECT_API void appendAccountInfoField(bson::BSONObjBuilder& b, mongo::StringData key,
                                           const CAccountInfoPtr& account);
ZV_CONNECT_API void appendAccountInfoFieldV2(bson::BSONObjBuilder& b, mongo::StringData key,
                                             const CAccountInfoPtr& account);

// The record in the whole-message writers: the embedded document's size, and
// the document written at p, in the given form. Used inside this library
// only, so not exported: calls to them stay direct.
std::size_t accountRecordBytes(const CAccountInfoPtr& account, bool compact);
char* putAccountRecord(char* p, const CAccountInfoPtr& account, bool compact);

inline std::size_t valueBytes(const CAccountInfoPtr& v, bool compact) {
    return accountRecordBytes(v, compact);
}
inline char typeByte(const CAccountInfoPtr&) { return mongo::Object; }
inline char* putValue(char* p, const CAccountInfoPtr& v, bool compact) {
    return putAccountRecord(p, v, compact);
}

inline const char* readInPlace(const char* p, std::size_t keySize, const char* end,
                               EQueryBizMod& target) {
    int value = static_cast<int>(target);
    const char* next = readInPlace(p, keySize, end, value);
    target = static_cast<EQueryBizMod>(value);
    return next;
}
// An embedded record, read in place once its element has passed the full
// check; null, with the member unchanged, for anything the element-by-element
// path must refuse or read.
const char* readInPlace(const char* p, std::size_t keySize, const char* end,
                        CAccountInfoPtr& target);

inline void appendNamed(bson::BSONObjBuilder& b, mongo::StringData key, const CAccountInfoPtr& v) {
    appendAccountInfoField(b, key, v);
}
inline void appendCompact(bson::BSONObjBuilder& b, mongo::StringData key, const CAccountInfoPtr& v) {
    appendAccountInfoFieldV2(b, key, v);
}

}  // namespace zelvane
