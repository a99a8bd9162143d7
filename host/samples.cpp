#include "host/samples.h"

#include <sstream>

namespace zelvane {
namespace samples {

namespace {

// "测试" in GBK: text that is not UTF-8.
const char kGbkText[] = "\xb2\xe2\xca\xd4";

void appendSample(bson::BSONObjBuilder& b, const FieldDes& field, std::size_t position,
                  int structId) {
    const std::string& name = field.fieldName();
    const int k = static_cast<int>(position);
    const int sign = position % 2 ? -1 : 1;
    switch (field.type()) {
        case EXT_DATA_TYPE_BOOL: b.appendBool(name, true); break;
        case EXT_DATA_TYPE_INT: b.append(name, sign * ((structId % 1000) * 100 + k + 1)); break;
        case EXT_DATA_TYPE_LONGLONG: b.append(name, sign * ((1LL << 40) + k)); break;
        case EXT_DATA_TYPE_DOUBLE: b.append(name, sign * (k + 0.25)); break;
        case EXT_DATA_TYPE_STRING: b.append(name, name + kGbkText); break;
        case EXT_DATA_TYPE_QUERYBIZMOD: b.append(name, 3 + k); break;
        case EXT_DATA_TYPE_ACCOUNTINFO: {
            bson::BSONObjBuilder account(b.subobjStart(name));
            const StructDes* record = TypeManager::instance()->findType(field.secondInt());
            if (record != nullptr) {
                const std::vector<FieldDes>& fields = record->fieldList();
                for (std::size_t i = 0; i < fields.size(); ++i) {
                    appendSample(account, fields[i], i, record->structId());
                }
            }
            account.done();
            break;
        }
    }
}

}  // namespace

bson::BSONObj sampleDocument(const StructDes& desc) {
    bson::BSONObjBuilder b;
    const std::vector<FieldDes>& fields = desc.fieldList();
    for (std::size_t i = 0; i < fields.size(); ++i) appendSample(b, fields[i], i, desc.structId());
    return b.obj();
}

boost::shared_ptr<IData> sampleMessage(int structId) {
    const StructDes* desc = TypeManager::instance()->findType(structId);
    if (desc == nullptr) return boost::shared_ptr<IData>();
    return TypeManager::instance()->createFromBson(structId, sampleDocument(*desc),
                                                   DocumentForm::Named);
}

bson::BSONObj namedDocument(const IData& msg) {
    bson::BSONObjBuilder b;
    msg.appendElements(b);
    return b.obj();
}

bson::BSONObj compactDocument(const IData& msg) {
    bson::BSONObjBuilder b;
    msg.appendElements_v2(b);
    return b.obj();
}

bool sameContent(const IData& a, const IData& b) {
    if (&a.getStructDes() != &b.getStructDes()) return false;
    const std::vector<FieldDes>& fields = a.getStructDes().fieldList();
    for (std::size_t i = 0; i < fields.size(); ++i) {
        const FieldDes& field = fields[i];
        if (field.type() != EXT_DATA_TYPE_ACCOUNTINFO) {
            if (!field.parser()->isEqual(&a, &b)) return false;
            continue;
        }
        // Compare the records through their own written form.
        bson::BSONObjBuilder left;
        bson::BSONObjBuilder right;
        field.parser()->toBson(left, &a);
        field.parser()->toBson(right, &b);
        if (!left.obj().binaryEqual(right.obj())) return false;
    }
    return true;
}

RoundTrip roundTrip(const IData& msg) {
    RoundTrip result;
    const int structId = msg.getStructDes().structId();
    std::ostringstream detail;
    const DocumentForm forms[] = {DocumentForm::Named, DocumentForm::Compact};
    for (DocumentForm form : forms) {
        const bool named = form == DocumentForm::Named;
        const bson::BSONObj written = named ? namedDocument(msg) : compactDocument(msg);
        const boost::shared_ptr<IData> back = TypeManager::instance()->createFromBytes(
            structId, written.objdata(), static_cast<std::size_t>(written.objsize()), form);
        bool ok = back && sameContent(msg, *back);
        if (ok) {
            const bson::BSONObj again = named ? namedDocument(*back) : compactDocument(*back);
            ok = again.binaryEqual(written);
        }
        if (!ok) detail << (named ? "named" : "compact") << " form did not read back the same; ";
        (named ? result.named : result.compact) = ok;
    }
    result.detail = detail.str();
    return result;
}

}  // namespace samples
}  // namespace zelvane
