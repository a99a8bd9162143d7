// What the fuzz targets require of every document the library accepts: written
// again, read back and written once more, it gives the same bytes, in both
// forms. Here for messages of every registered type.

#include <sstream>
#include <string>

#include "test_support.h"

using namespace zelvane;

namespace {

std::string writtenIn(const IData& msg, DocumentForm form) {
    return zvtest::written(form == DocumentForm::Named ? samples::namedDocument(msg)
                                                       : samples::compactDocument(msg));
}

// "" when the message writes, reads back and writes again to the same bytes.
std::string rewriteFault(const IData& msg, DocumentForm form) {
    const std::string first = writtenIn(msg, form);
    const boost::shared_ptr<IData> back = TypeManager::instance()->createFromBytes(
        msg.getStructDes().structId(), first.data(), first.size(), form);
    const std::string second = writtenIn(*back, form);
    if (second == first) return "";
    return msg.getStructDes().name() + (form == DocumentForm::Named ? " named: " : " compact: ") +
           zvtest::hex(first) + " then " + zvtest::hex(second);
}

bool hasAccountRecord(const StructDes& desc) {
    for (const FieldDes& f : desc.fieldList()) {
        if (f.type() == EXT_DATA_TYPE_ACCOUNTINFO) return true;
    }
    return false;
}

// Messages at their defaults but for their account records: the sample's
// record, or a record of empty texts (read from an empty document). The
// samples themselves are covered by the round-trip tests.
TEST(Rewrite, MessagesWithTheirRecordsWriteTheSameBytesAgain) {
    // Under a compact key an empty document reads as a record of empty texts.
    bson::BSONObjBuilder emptyRecord;
    emptyRecord.append("0", bson::BSONObj());
    const bson::BSONObj emptyRecordDoc = emptyRecord.obj();
    for (int id : TypeManager::instance()->structIds()) {
        const boost::shared_ptr<IData> sample = samples::sampleMessage(id);
        const boost::shared_ptr<IData> sampleRecord = TypeManager::instance()->create(id);
        const boost::shared_ptr<IData> emptyTexts = TypeManager::instance()->create(id);
        for (const FieldDes& f : sample->getStructDes().fieldList()) {
            if (f.type() != EXT_DATA_TYPE_ACCOUNTINFO) continue;
            f.parser()->assign(sampleRecord.get(), sample.get());
            f.parser()->fromBson(emptyTexts.get(), emptyRecordDoc.firstElement());
        }
        for (DocumentForm form : {DocumentForm::Named, DocumentForm::Compact}) {
            EXPECT_EQ("", rewriteFault(*sampleRecord, form));
            EXPECT_EQ("", rewriteFault(*emptyTexts, form));
        }
        // Without a record the compact form leaves the field out and is stable.
        EXPECT_EQ("", rewriteFault(*TypeManager::instance()->create(id), DocumentForm::Compact));
    }
}

// A message without an account record writes it in the named form as an
// empty document; read back, that is no record again, so the bytes, the
// stream form and the key stay what they were.
TEST(Rewrite, MessagesWithoutARecordWriteTheSameBytesAgain) {
    int types = 0;
    for (int id : TypeManager::instance()->structIds()) {
        const boost::shared_ptr<IData> fresh = TypeManager::instance()->create(id);
        if (!hasAccountRecord(fresh->getStructDes())) continue;
        ++types;
        EXPECT_EQ("", rewriteFault(*fresh, DocumentForm::Named));

        std::ostringstream before;
        fresh->toStream(before);
        const std::string named = writtenIn(*fresh, DocumentForm::Named);
        std::ostringstream after;
        TypeManager::instance()
            ->createFromBytes(id, named.data(), named.size(), DocumentForm::Named)
            ->toStream(after);
        EXPECT_EQ(before.str(), after.str()) << fresh->getStructDes().name();
    }
    EXPECT_LT(0, types);
}

}  // namespace
