#include "zelvane/messages/pattern/field_codec.h"

#include <boost/make_shared.hpp>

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

void appendAccountInfoField(bson::BSONObjBuilder& b, mongo::StringData key,
                            const CAccountInfoPtr& account) {
    bson::BSONObjBuilder sub(b.subobjStart(key));
    if (account) account->appendElements(sub);
    sub.done();
}

void appendAccountInfoFieldV2(bson::BSONObjBuilder& b, mongo::StringData key,
                              const CAccountInfoPtr& account) {
    bson::BSONObjBuilder sub(b.subobjStart(key));
    if (account) account->appendElements_v2(sub);
    sub.done();
}

}  // namespace zelvane
