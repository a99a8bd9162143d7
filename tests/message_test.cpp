// The message-class pattern: defaults, copies, assignment, comparison, the
// field-id constants and the trade push.

#include <cfloat>
#include <climits>
#include <cmath>
#include <limits>
#include <typeinfo>

#include "test_support.h"
#include "vocabulary_counts.h"

using namespace zelvane;

namespace {

TEST(MessageDefaults, EveryTypeStartsAtItsDefaults) {
    // A default message has nothing to say in the compact form, and says every
    // field when forced.
    for (int id : TypeManager::instance()->structIds()) {
        const boost::shared_ptr<IData> msg = TypeManager::instance()->create(id);
        ASSERT_TRUE(msg) << id;
        EXPECT_TRUE(samples::compactDocument(*msg).isEmpty()) << id;
        bson::BSONObjBuilder forced;
        const bool force = true;
        const std::vector<FieldDes>& fields = msg->getStructDes().fieldList();
        for (const FieldDes& f : fields) f.parser()->toBsonIfChanged(forced, msg.get(), force);
        const bson::BSONObj doc = forced.obj();
        ASSERT_EQ(static_cast<int>(fields.size()), doc.nFields()) << id;
        int position = 0;
        for (bson::BSONObjIterator it(doc); it.more(); ++position) {
            EXPECT_EQ(std::to_string(position), it.next().fieldName()) << id;
        }
    }
}

TEST(MessageDefaults, TypeDefaultsAndTheNamedExceptions) {
    const HGTQueryOrderReq req;
    EXPECT_EQ(INT_MAX, req.requestNum);
    EXPECT_TRUE(req.fundAccount.empty());
    const HGTQueryOrderResp resp;
    EXPECT_FALSE(resp.success);
    EXPECT_EQ(DBL_MAX, resp.entrustPrice);
    const SgtQueryPositionResp position;
    EXPECT_EQ(LLONG_MAX, position.stkBuy);
    EXPECT_FALSE(HGTQueryAssetsFundReq().m_accountInfo);
    EXPECT_EQ(1, static_cast<int>(HGTQueryBusinessReq().queryType));
    // The two departures of each link.
    EXPECT_EQ(0.0, HGTQueryFundResp().financialMoney);
    EXPECT_EQ("0", HGTQueryFundFlowResp().moneyType);
    EXPECT_EQ(0.0, SgtQueryFundResp().financialMoney);
    EXPECT_EQ("0", SgtQueryFundFlowResp().moneyType);
}

TEST(MessageDefaults, ADepartingDefaultDecidesTheCompactForm) {
    HGTQueryFundFlowResp resp;
    EXPECT_TRUE(samples::compactDocument(resp).isEmpty());
    resp.moneyType.clear();
    const bson::BSONObj doc = samples::compactDocument(resp);
    ASSERT_EQ(1, doc.nFields());
    EXPECT_EQ("", doc["9"].str());
    // Reading a document without the field leaves the departing default.
    const boost::shared_ptr<IData> back =
        TypeManager::instance()->createFromBson(11356, bson::BSONObj(), DocumentForm::Compact);
    ASSERT_TRUE(back);
    EXPECT_EQ("0", static_cast<HGTQueryFundFlowResp&>(*back).moneyType);
}

TEST(MessageCopy, CopiesShareTheAccountRecord) {
    HGTQueryFundFlowReq req;
    req.m_accountInfo.reset(new CAccountInfo);
    req.fundAccount = "F";
    req.setBaseText("base");
    const HGTQueryFundFlowReq copied(req);
    EXPECT_EQ(req.m_accountInfo.get(), copied.m_accountInfo.get());
    EXPECT_EQ(2, req.m_accountInfo.use_count());
    EXPECT_EQ("F", copied.fundAccount);
    EXPECT_EQ("base", copied.baseText());
    EXPECT_TRUE(copied == req);

    const boost::shared_ptr<IData> viaCopy = req.copy();
    EXPECT_EQ(3, req.m_accountInfo.use_count());
    EXPECT_NE(viaCopy.get(), &req);
    const IData& copyObject = *viaCopy;
    EXPECT_EQ(typeid(HGTQueryFundFlowReq), typeid(copyObject));
    EXPECT_EQ(&req.getStructDes(), &viaCopy->getStructDes());
    EXPECT_TRUE(req.isEqual(viaCopy.get()));

    // A change through one message shows through the other.
    req.m_accountInfo->fundAccount = "shared";
    EXPECT_EQ("shared", copied.m_accountInfo->fundAccount);
}

TEST(MessageAssignment, CopiesFieldsThroughTheFramework) {
    HGTQueryAssetsFundReq a, b;
    a.m_accountInfo.reset(new CAccountInfo);
    a.fundAccount = "A";
    a.setBaseText("a's");
    b.setBaseText("b's");
    EXPECT_FALSE(a == b);
    b = a;
    EXPECT_TRUE(a == b);
    EXPECT_EQ(a.m_accountInfo.get(), b.m_accountInfo.get());
    EXPECT_EQ("A", b.fundAccount);
    EXPECT_EQ("b's", b.baseText()) << "assignment copies the registered fields only";
    const HGTQueryAssetsFundReq& same = b;
    b = same;
    EXPECT_TRUE(a == b);
}

TEST(MessageAssignment, RefusesAMessageOfAnotherType) {
    HGTLoginReq req;
    HGTLoginResp resp;
    EXPECT_THROW(req.assign(&resp), std::invalid_argument);
    EXPECT_THROW(req.assign(nullptr), std::invalid_argument);
    EXPECT_FALSE(req.isEqual(&resp));
    EXPECT_FALSE(req.isEqual(nullptr));
}

// Assignment and comparison of a whole message must agree, field by field,
// with the registered parsers, for every type: a message that differs from
// another in one field only is unequal to it, and assigning makes it equal.
TEST(MessageAssignment, WholeMessageAgreesWithTheParsersOfEveryType) {
    std::size_t typesWithOps = 0;
    for (int id : TypeManager::instance()->structIds()) {
        const boost::shared_ptr<IData> sample = zvtest::sampled(id);
        if (sample->getStructDes().messageOps() != nullptr) ++typesWithOps;
        for (const FieldDes& f : sample->getStructDes().fieldList()) {
            const boost::shared_ptr<IData> oneField = zvtest::created(id);
            f.parser()->assign(oneField.get(), sample.get());
            const boost::shared_ptr<IData> fresh = zvtest::created(id);
            EXPECT_FALSE(fresh->isEqual(oneField.get())) << f.fieldId();
            EXPECT_FALSE(oneField->isEqual(fresh.get())) << f.fieldId();
            fresh->assign(oneField.get());
            EXPECT_TRUE(fresh->isEqual(oneField.get())) << f.fieldId();
            for (const FieldDes& g : sample->getStructDes().fieldList()) {
                EXPECT_TRUE(g.parser()->isEqual(fresh.get(), oneField.get()))
                    << f.fieldId() << " then " << g.fieldId();
            }
        }
    }
    EXPECT_EQ(TypeManager::instance()->structIds().size(), typesWithOps)
        << "every registered type, the trade pushes and the account record included";
}

TEST(MessageEquality, NaNAndInfinity) {
    HGTQueryOrderResp resp;
    resp.entrustPrice = std::numeric_limits<double>::infinity();
    EXPECT_TRUE(HGTQueryOrderResp(resp) == resp) << "a message equals its own copy";
    resp.entrustPrice = std::numeric_limits<double>::quiet_NaN();
    EXPECT_FALSE(HGTQueryOrderResp(resp) == resp);
    // Within the parsers' tolerance doubles are equal.
    resp.entrustPrice = 1.0;
    HGTQueryOrderResp near(resp);
    near.entrustPrice = 1.0 + 1e-9;
    EXPECT_TRUE(near == resp);
    near.entrustPrice = 1.0 + 1e-7;
    EXPECT_FALSE(near == resp);
}

TEST(MessageConstants, FieldIdsAreDefinedData) {
    EXPECT_EQ(1130101, HGTLoginReq::ITEM_accountType);
    EXPECT_EQ(1130206, HGTLoginResp::ITEM_fundAccount);
    EXPECT_EQ(1130432, HGTQueryOrderResp::ITEM_positionStr);
    EXPECT_EQ(1900104, SgtLoginReq::ITEM_password);
    // Usable by address, as a host that names fields by id may need.
    const int* id = &HGTLoginReq::ITEM_userName;
    EXPECT_EQ(1130103, *id);
}

TEST(TradePush, IsAFullMessageOfItsOwnType) {
    const HGTPushBusinessResp push;
    const HGTQueryBusinessResp response;
    // Equal values, yet not the same content: a push read back as a response
    // is no round trip.
    EXPECT_FALSE(samples::sameContent(push, response));
    EXPECT_FALSE(samples::sameContent(response, push));
    EXPECT_EQ(&HGTPushBusinessResp::s_desc, &push.getStructDes());
    EXPECT_NE(&HGTQueryBusinessResp::s_desc, &push.getStructDes());
    EXPECT_EQ(11354, push.getStructDes().structId());
    EXPECT_EQ(11328, push.getStructDes().parentId());
    EXPECT_TRUE(samples::namedDocument(push).binaryEqual(samples::namedDocument(response)))
        << "a push starts with the values of a trade-query response";

    const boost::shared_ptr<IData> pushed = samples::sampleMessage(11354);
    ASSERT_TRUE(pushed);
    const IData& pushObject = *pushed;
    EXPECT_EQ(typeid(HGTPushBusinessResp), typeid(pushObject));
    const boost::shared_ptr<IData> copied = pushed->copy();
    const IData& copiedObject = *copied;
    EXPECT_EQ(typeid(HGTPushBusinessResp), typeid(copiedObject));
    EXPECT_TRUE(pushed->isEqual(copied.get()));
    // A push holds a response's fields: equal values make equal messages.
    EXPECT_TRUE(response.isEqual(&push));

    const boost::shared_ptr<IData> sgt = samples::sampleMessage(19025);
    ASSERT_TRUE(sgt);
    const IData& sgtObject = *sgt;
    EXPECT_EQ(typeid(SgtPushBusinessResp), typeid(sgtObject));
    EXPECT_EQ(static_cast<std::size_t>(zvtest::vocabulary::fieldsOf(19022)),
              sgt->getStructDes().fieldCount());
    const SgtPushBusinessResp copiedSgt(static_cast<const SgtPushBusinessResp&>(*sgt));
    EXPECT_TRUE(copiedSgt == static_cast<const SgtPushBusinessResp&>(*sgt));
}

TEST(MessageCreation, CreatorsMakeMessagesOfTheirClass) {
    const boost::shared_ptr<IDataCreator> creator = TypeManager::instance()->findCreator(11302);
    ASSERT_TRUE(creator);
    const boost::shared_ptr<IData> created = creator->create();
    ASSERT_TRUE(created);
    const IData& createdObject = *created;
    EXPECT_EQ(typeid(HGTLoginResp), typeid(createdObject));
    EXPECT_EQ(&HGTLoginResp::s_desc, &created->getStructDes());
    EXPECT_TRUE(static_cast<HGTLoginResp&>(*created) == HGTLoginResp());

    const boost::shared_ptr<IDataCreator> fund = TypeManager::instance()->findCreator(19016);
    ASSERT_TRUE(fund);
    const boost::shared_ptr<IData> sgt = fund->create();
    ASSERT_TRUE(sgt);
    EXPECT_EQ(&SgtQueryFundResp::s_desc, &sgt->getStructDes());

    // The caller's iterator is the one the creator reads.
    bson::BSONObjBuilder b;
    b.appendBool("success", true);
    b.append("clientId", "c");
    const bson::BSONObj doc = b.obj();
    bson::BSONObjIterator it(doc);
    const boost::shared_ptr<IData> read = creator->createFromBsonV1(it);
    ASSERT_TRUE(read);
    EXPECT_FALSE(it.more());
    EXPECT_TRUE(static_cast<HGTLoginResp&>(*read).success);
    EXPECT_EQ("c", static_cast<HGTLoginResp&>(*read).clientId);
}

}  // namespace
