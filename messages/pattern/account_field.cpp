#include "messages/pattern/field_codec.h"

namespace zelvane {

void readAccountInfoField(const bson::BSONElement& element, CAccountInfoPtr& target) {
    if (element.type() != mongo::Object) return;
    CAccountInfoPtr record(new CAccountInfo());
    record->bsonValueFromObj(element.embeddedObject());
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
