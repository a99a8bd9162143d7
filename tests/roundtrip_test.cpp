// Documents written by the library are read back equal and written again to
// the same bytes, by struct id, in both forms; the login messages are written byte for byte as
// expected; reading follows the keys wherever they stand.

#include "test_support.h"
#include "vocabulary_counts.h"

using namespace zelvane;

namespace {

std::string writtenIn(const IData& msg, DocumentForm form) {
    return zvtest::written(form == DocumentForm::Named ? samples::namedDocument(msg)
                                                       : samples::compactDocument(msg));
}

// The messages of a type that go through both forms: its sample, which
// differs from the default in every field; the default itself, which holds no
// account record (the named form writes it as an empty document, which reads
// back as no record); the default with the sample's records; and the default
// with records of empty texts (read from an empty document under a compact
// key).
struct Variant {
    const char* name;
    boost::shared_ptr<IData> (*make)(int structId);
};

boost::shared_ptr<IData> withRecords(int structId, bool emptyTexts) {
    bson::BSONObjBuilder emptyRecord;
    emptyRecord.append("0", bson::BSONObj());
    const bson::BSONObj emptyRecordDoc = emptyRecord.obj();
    const boost::shared_ptr<IData> sample = zvtest::sampled(structId);
    const boost::shared_ptr<IData> msg = zvtest::created(structId);
    for (const FieldDes& f : msg->getStructDes().fieldList()) {
        if (f.type() != EXT_DATA_TYPE_ACCOUNTINFO) continue;
        if (emptyTexts) {
            f.parser()->fromBson(msg.get(), emptyRecordDoc.firstElement());
        } else {
            f.parser()->assign(msg.get(), sample.get());
        }
    }
    return msg;
}

const Variant kVariants[] = {
    {"sample", [](int id) { return samples::sampleMessage(id); }},
    {"default", [](int id) { return TypeManager::instance()->create(id); }},
    {"default with the sample's records", [](int id) { return withRecords(id, false); }},
    {"default with records of empty texts", [](int id) { return withRecords(id, true); }},
};

// Written, read back by struct id, and written again: the same content, the
// same bytes, the same key.
TEST(RoundTrip, EveryVariantOfEveryTypeThroughBothForms) {
    const std::vector<int> ids = TypeManager::instance()->structIds();
    ASSERT_EQ(static_cast<std::size_t>(zvtest::vocabulary::kRegisteredTypes), ids.size());
    for (int id : ids) {
        const boost::shared_ptr<IData> fresh = zvtest::created(id);
        for (const Variant& variant : kVariants) {
            const boost::shared_ptr<IData> msg = variant.make(id);
            ASSERT_TRUE(msg) << id;
            for (DocumentForm form : {DocumentForm::Named, DocumentForm::Compact}) {
                SCOPED_TRACE(msg->getStructDes().name() + ", " + variant.name +
                             (form == DocumentForm::Named ? ", named" : ", compact"));
                const std::string first = writtenIn(*msg, form);
                const boost::shared_ptr<IData> back =
                    TypeManager::instance()->createFromBytes(id, first.data(), first.size(), form);
                ASSERT_TRUE(back);
                EXPECT_TRUE(samples::sameContent(*msg, *back));
                EXPECT_EQ(zvtest::hex(first), zvtest::hex(writtenIn(*back, form)));
                EXPECT_EQ(zvtest::keyText(*msg), zvtest::keyText(*back));
            }
        }
        // The sample differs from the default in every field.
        const boost::shared_ptr<IData> sample = zvtest::sampled(id);
        for (const FieldDes& f : sample->getStructDes().fieldList()) {
            EXPECT_FALSE(f.parser()->isEqual(sample.get(), fresh.get())) << f.fieldId();
        }
        // A default read back equals the default by the message's own comparison.
        for (DocumentForm form : {DocumentForm::Named, DocumentForm::Compact}) {
            const bson::BSONObj doc = form == DocumentForm::Named
                                          ? samples::namedDocument(*fresh)
                                          : samples::compactDocument(*fresh);
            const boost::shared_ptr<IData> back =
                TypeManager::instance()->createFromBson(id, doc, form);
            ASSERT_TRUE(back) << id;
            EXPECT_TRUE(fresh->isEqual(back.get()))
                << id << (form == DocumentForm::Named ? " named" : " compact");
        }
    }
}

TEST(RoundTrip, LoginDocumentsByteForByte) {
    HGTLoginReq req;
    req.accountType = "Z";
    req.userName = "abc";
    const std::string named = zvtest::written(samples::namedDocument(req));
    const std::string expected(
        "\x48\x00\x00\x00"
        "\x02"
        "accountType\0"
        "\x02\x00\x00\x00"
        "Z\0"
        "\x02"
        "branchNo\0"
        "\x01\x00\x00\x00"
        "\0"
        "\x02"
        "userName\0"
        "\x04\x00\x00\x00"
        "abc\0"
        "\x02"
        "password\0"
        "\x01\x00\x00\x00"
        "\0"
        "\x00",
        0x48);
    EXPECT_EQ(zvtest::hex(expected), zvtest::hex(named));

    const std::string compact = zvtest::written(samples::compactDocument(req));
    const std::string expectedCompact(
        "\x19\x00\x00\x00"
        "\x02"
        "0\0"
        "\x02\x00\x00\x00"
        "Z\0"
        "\x02"
        "2\0"
        "\x04\x00\x00\x00"
        "abc\0"
        "\x00",
        0x19);
    EXPECT_EQ(zvtest::hex(expectedCompact), zvtest::hex(compact));

    HGTLoginResp resp;
    resp.success = true;
    resp.clientId = "c";
    const std::string respCompact = zvtest::written(samples::compactDocument(resp));
    EXPECT_EQ(zvtest::hex(std::string("\x12\x00\x00\x00"
                                      "\x08"
                                      "0\0"
                                      "\x01"
                                      "\x02"
                                      "3\0"
                                      "\x02\x00\x00\x00"
                                      "c\0"
                                      "\x00",
                                      0x12)),
              zvtest::hex(respCompact));

    for (const IData* msg : {static_cast<const IData*>(&req), static_cast<const IData*>(&resp)}) {
        const samples::RoundTrip trip = samples::roundTrip(*msg);
        EXPECT_TRUE(trip.named && trip.compact) << trip.detail;
    }
}

boost::shared_ptr<IData> readNamed(int structId, const bson::BSONObj& doc) {
    return TypeManager::instance()->createFromBson(structId, doc, DocumentForm::Named);
}

TEST(Reading, KeysInAnyOrderUnknownKeysSkipped) {
    bson::BSONObjBuilder b;
    b.append("fundAccount", "F");
    b.append("unknown", 5);
    b.append("clientId", "C");
    b.appendBool("success", true);
    b.append("7", "not a position of this type");
    b.append("01", "not a compact key");
    const boost::shared_ptr<IData> read = readNamed(11302, b.obj());
    ASSERT_TRUE(read);
    const HGTLoginResp& resp = static_cast<const HGTLoginResp&>(*read);
    EXPECT_EQ("F", resp.fundAccount);
    EXPECT_EQ("C", resp.clientId);
    EXPECT_TRUE(resp.success);
    EXPECT_EQ("", resp.error);
    EXPECT_EQ("", resp.branchNo);
}

TEST(Reading, AKeyMetTwiceKeepsTheLastValue) {
    bson::BSONObjBuilder b;
    b.append("userName", "first");
    b.append("2", "second");
    const boost::shared_ptr<IData> read =
        TypeManager::instance()->createFromBson(11301, b.obj(), DocumentForm::Compact);
    ASSERT_TRUE(read);
    EXPECT_EQ("second", static_cast<const HGTLoginReq&>(*read).userName);
}

TEST(Reading, TheAccountRecordInEitherForm) {
    // The record inside a compact document is compact too.
    HGTQueryFundFlowResp resp;
    resp.m_accountInfo.reset(new CAccountInfo);
    resp.m_accountInfo->branchNo = "8888";
    resp.m_accountInfo->clientId = "c1";
    for (DocumentForm form : {DocumentForm::Named, DocumentForm::Compact}) {
        const bson::BSONObj doc = form == DocumentForm::Named ? samples::namedDocument(resp)
                                                              : samples::compactDocument(resp);
        const boost::shared_ptr<IData> read =
            TypeManager::instance()->createFromBson(11356, doc, form);
        ASSERT_TRUE(read);
        const CAccountInfoPtr& account =
            static_cast<const HGTQueryFundFlowResp&>(*read).m_accountInfo;
        ASSERT_TRUE(account);
        EXPECT_EQ("8888", account->branchNo);
        EXPECT_EQ("c1", account->clientId);
        EXPECT_EQ("", account->fundAccount);
    }
}

TEST(Reading, UnknownStructIdGivesNoMessage) {
    EXPECT_FALSE(TypeManager::instance()->create(11359));
    EXPECT_FALSE(readNamed(0, bson::BSONObj()));
    EXPECT_FALSE(TypeManager::instance()->findCreator(19032));
}

}  // namespace
