#pragma once
// zelvane::CAccountInfoPtr, the account record: an embedded document holding
// the record's fields in the form of the document around it, the empty
// document for no record. Records are shared, compared by identity, and read
// as new records that replace the member only once complete.
//
// The whole-message writers write a record of CAccountInfo's own descriptor
// in place. A record whose descriptor is another (a host's subclass with
// fields of its own) writes itself, through appendElements or
// appendElements_v2 on the builder, as the field parser always does: its size
// counts as more than any document may hold, which sends the writers of the
// message around it to the field parsers.

#include <cstddef>
#include <type_traits>

#include "zelvane/codec/internal/member_codec.h"
#include "zelvane/common/account_info.h"
#include "zelvane/framework/bson.h"
#include "zelvane/framework/ext_data_type.h"

namespace zelvane {
namespace account_record {

// The struct id of the record's type, which every account field's descriptor
// names.
#define ZV_ACCOUNT_RECORD(StructId) constexpr int structId = StructId;
#define ZV_ACCOUNT_FIELD(FieldId, Name, Desc)
#include "zelvane/common/account_info.def"
#undef ZV_ACCOUNT_RECORD
#undef ZV_ACCOUNT_FIELD

// The record in the whole-message writers, inline with the fields around it
// (account_record.h, which whole_message.h brings in).
template <class Form>
std::size_t valueBytes(const CAccountInfoPtr& v);
template <class Form>
char* put(char* p, const CAccountInfoPtr& v);

// Out of line, in account_record_codec.cpp: one copy for every field.
// The record's bytes read in the walk of the document around it: its frame
// and every element checked as the validator checks them, nested one level.
// Null, with target unchanged, for anything malformed: the full check of the
// element then says what and where. An empty document under a field name is
// no record.
const char* readOwn(const char* v, const char* end, CAccountInfoPtr& target, bool namedKey);
void fromElement(const bson::BSONElement& e, CAccountInfoPtr& target);
void append(bson::BSONObjBuilder& b, mongo::StringData key, const CAccountInfoPtr& v, NamedForm);
void append(bson::BSONObjBuilder& b, mongo::StringData key, const CAccountInfoPtr& v,
            CompactForm);

}  // namespace account_record

template <>
struct MemberCodec<CAccountInfoPtr> {
    static constexpr EXT_DATA_TYPE code = EXT_DATA_TYPE_ACCOUNTINFO;
    static constexpr char typeName[] = "zelvane::CAccountInfoPtr";
    static constexpr char elementType = mongo::Object;
    static constexpr bool writesItself = true;

    template <class Form>
    static std::size_t valueBytes(const CAccountInfoPtr& v) {
        return account_record::valueBytes<Form>(v);
    }
    template <class Form>
    static char* put(char* p, const CAccountInfoPtr& v) {
        return account_record::put<Form>(p, v);
    }
    template <class Form>
    static const char* readOwn(const char* v, const char* end, CAccountInfoPtr& target) {
        return account_record::readOwn(v, end, target, std::is_same<Form, NamedForm>::value);
    }
    static void fromElement(const bson::BSONElement& e, CAccountInfoPtr& target) {
        account_record::fromElement(e, target);
    }
    template <class Form>
    static void append(bson::BSONObjBuilder& b, mongo::StringData key, const CAccountInfoPtr& v) {
        account_record::append(b, key, v, Form());
    }
    static bool equal(const CAccountInfoPtr& a, const CAccountInfoPtr& b) { return a == b; }
    // The only default of a record is none.
    template <class Row>
    static bool atDefault(const CAccountInfoPtr& v) {
        static_assert(Row::defaultValue == nullptr, "an account record's default is no record");
        return !v;
    }
};

}  // namespace zelvane
