#include "zelvane/codec/internal/codecs/account_record_codec.h"

#include <boost/make_shared.hpp>

#include "zelvane/codec/internal/account_record.h"
#include "zelvane/framework/internal/raw_documents.h"

namespace zelvane {
namespace account_record {

namespace {

// The record is framed by hand and its fields go through the builder of the
// document around it, so that each is measured against that document, whose
// holder and form the builder knows. Its size, written once the record is
// complete, covers the length itself up to the record's terminator.
void appendRecord(bson::BSONObjBuilder& b, mongo::StringData key, const CAccountInfoPtr& v,
                  void (IData::*appendFields)(bson::BSONObjBuilder&) const) {
    writeOrRestore(b, [&](bson::BSONObjBuilder& into) {
        // Type byte, key and its NUL, length and terminator of the record.
        ensureRoom(into, key, key.size() + 7);
        mongo::BufBuilder& buffer = into.bb();
        buffer.appendNum(static_cast<char>(mongo::Object));
        buffer.appendStr(key);
        const int start = buffer.len();
        buffer.skip(4);
        if (v) ((*v).*appendFields)(into);
        // The fields were counted without the record's terminator.
        ensureRoom(into, key, 1);
        buffer.appendNum(static_cast<char>(mongo::EOO));
        mongo::DataView(buffer.buf() + start).writeLE(buffer.len() - start);
    });
}

}  // namespace

void append(bson::BSONObjBuilder& b, mongo::StringData key, const CAccountInfoPtr& v, NamedForm) {
    appendRecord(b, key, v, &IData::appendElements);
}
void append(bson::BSONObjBuilder& b, mongo::StringData key, const CAccountInfoPtr& v,
            CompactForm) {
    appendRecord(b, key, v, &IData::appendElements_v2);
}

namespace {

// The record an embedded document of `size` bytes stands for. The named form
// writes "no record" as an empty document (a record, even an empty one,
// writes its four texts there), so it reads back as no record; under a
// compact key an empty document is a record whose fields are all at their
// defaults. Otherwise `read` fills a new record (one block with its count),
// which replaces the member only once complete.
template <class Read>
void readRecord(CAccountInfoPtr& target, int size, bool namedKey, Read read) {
    if (size == 5 && namedKey) {
        target.reset();
        return;
    }
    CAccountInfoPtr record = boost::make_shared<CAccountInfo>();
    read(*record);
    target.swap(record);
}

}  // namespace

const char* readOwn(const char* v, const char* end, CAccountInfoPtr& target, bool namedKey) {
    if (end - v < 5) return nullptr;
    const int size = mongo::ConstDataView(v).readLE<int>();
    // The record ends before the terminator of the document around it.
    if (size < 5 || size > end - v) return nullptr;
    const char* last = v + size - 1;
    if (*last != '\0') return nullptr;
    try {
        // Its elements are one level below the message's.
        readRecord(target, size, namedKey, [&](CAccountInfo& record) {
            detail::RawReader::readUnchecked(record, v, v + 4, last, 2);
        });
    } catch (const bson::assertion&) {
        return nullptr;
    }
    return v + size;
}

void fromElement(const bson::BSONElement& e, CAccountInfoPtr& target) {
    if (e.type() != mongo::Object) return;
    const char* v = e.value();
    const int size = mongo::ConstDataView(v).readLE<int>();
    readRecord(target, size, !isCompactKey(e.fieldName()), [&](CAccountInfo& record) {
        detail::RawReader::readChecked(record, v + 4, v + size - 1);
    });
}

}  // namespace account_record
}  // namespace zelvane
