#include "zelvane/messages/pattern/field_codec.h"

#include <boost/make_shared.hpp>

#include "zelvane/framework/bson_validate.h"

#include "zelvane/messages/pattern/field_parser.h"
#include "zelvane/messages/pattern/type_registrar.h"

namespace zelvane {

void readAccountInfoField(const bson::BSONElement& element, CAccountInfoPtr& target) {
    if (element.type() != mongo::Object) return;
    const bson::BSONObj embedded = element.embeddedObject();
    // The named form writes "no record" as an empty document (a record, even
    // an empty one, writes its four texts there), so read it back as no
    // record. Under a compact key an empty document is a record whose fields
    // are all at their defaults.
    if (embedded.isEmpty() && !isCompactKey(element.fieldName())) {
        target.reset();
        return;
    }
    // One block for the record and its count. The record is read in full
    // before it replaces the member, so a failed read keeps the old one. The
    // document around it was checked, so the record reads without a second
    // check.
    CAccountInfoPtr record = boost::make_shared<CAccountInfo>();
    bson::BSONObjIterator it(embedded);
    record->bsonValueFromObj_v1(it);
    target.swap(record);
}

const char* readInPlace(const char* p, std::size_t, const char* end, CAccountInfoPtr& target) {
    if (static_cast<unsigned char>(*p) != mongo::Object) return nullptr;
    const char* next;
    try {
        // Counted from the element: the depth is the same as from the
        // message, only the offsets in a message would differ, and the
        // element-by-element path says those.
        next = checkElement(p, p, end);
    } catch (const bson::assertion&) {
        return nullptr;
    }
    readAccountInfoField(bson::BSONElement(p), target);
    return next;
}

namespace {

// The record is framed by hand and its fields go through the builder of the
// document around it, so that each is measured against that document, whose
// holder and form the builder knows. Its size, written once the record is
// complete, covers the length itself up to the record's terminator.
void appendRecord(bson::BSONObjBuilder& b, mongo::StringData key, const CAccountInfoPtr& account,
                  void (IData::*appendFields)(bson::BSONObjBuilder&) const) {
    writeOrRestore(b, [&](bson::BSONObjBuilder& into) {
        // Type byte, key and its NUL, length and terminator of the record.
        ensureRoom(into, key, key.size() + 7);
        mongo::BufBuilder& buffer = into.bb();
        buffer.appendNum(static_cast<char>(mongo::Object));
        buffer.appendStr(key);
        const int start = buffer.len();
        buffer.skip(4);
        if (account) ((*account).*appendFields)(into);
        // The fields were counted without the record's terminator.
        ensureRoom(into, key, 1);
        buffer.appendNum(static_cast<char>(mongo::EOO));
        mongo::DataView(buffer.buf() + start).writeLE(buffer.len() - start);
    });
}

// The record's fields as the whole-message writers of the messages around it
// write them.
#define ZV_ACCOUNT_FIELD(FieldId, Name, Desc)                                            \
    constexpr char record_##Name##_name[] = #Name;                                       \
    typedef FieldParser<CAccountInfo, std::string, &CAccountInfo::Name, FieldId % 100,   \
                        record_##Name##_name>                                            \
        record_##Name;
#include "zelvane/common/account_info.def"
#undef ZV_ACCOUNT_FIELD

typedef WholeMessage<CAccountInfo,
#define ZV_ACCOUNT_FIELD(FieldId, Name, Desc) record_##Name,
#include "zelvane/common/account_info.def"
#undef ZV_ACCOUNT_FIELD
                     EndOfFields>
    RecordFields;

template <bool Compact>
std::size_t recordBytes(const CAccountInfoPtr& account) {
    // Length and terminator; the named form writes "no record" as an empty
    // document, and so does the compact form.
    if (!account) return 5;
    return 5 + RecordFields::bytes<Compact>(*account);
}

}  // namespace

std::size_t accountRecordBytes(const CAccountInfoPtr& account, bool compact) {
    return compact ? recordBytes<true>(account) : recordBytes<false>(account);
}

char* putAccountRecord(char* p, const CAccountInfoPtr& account, bool compact) {
    char* q = p + 4;
    if (account) {
        q = compact ? RecordFields::write<true>(q, *account) : RecordFields::write<false>(q, *account);
    }
    *q++ = '\0';
    mongo::DataView(p).writeLE(static_cast<int>(q - p));
    return q;
}

void appendAccountInfoField(bson::BSONObjBuilder& b, mongo::StringData key,
                            const CAccountInfoPtr& account) {
    appendRecord(b, key, account, &IData::appendElements);
}

void appendAccountInfoFieldV2(bson::BSONObjBuilder& b, mongo::StringData key,
                              const CAccountInfoPtr& account) {
    appendRecord(b, key, account, &IData::appendElements_v2);
}

}  // namespace zelvane
