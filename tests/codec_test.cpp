// Conversions between members and BSON elements, through the registered field
// parsers of real message classes.

#include <cfloat>
#include <climits>
#include <cmath>
#include <limits>

#include "test_support.h"

using namespace zelvane;
using zvtest::boolElement;
using zvtest::elementOf;
using zvtest::parserOf;

namespace {

const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

// Reads one element into the member behind fieldId of a message that holds
// `start` there, through the field's parser.
template <class Msg, class T>
T readInto(int fieldId, T Msg::*member, T start, const bson::BSONElement& element) {
    Msg msg;
    msg.*member = start;
    parserOf(fieldId).fromBson(&msg, element);
    return msg.*member;
}

struct IntCase {
    const char* what;
    zvtest::OneElement element;
    int expected;
};

TEST(FieldConversion, IntMemberFromEveryElementType) {
    const IntCase cases[] = {
        {"int32", elementOf(5), 5},
        {"double truncated toward zero", elementOf(20.9), 20},
        {"negative double truncated toward zero", elementOf(-2.9), -2},
        {"int64 keeps its low 32 bits", elementOf((1LL << 32) + 1), 1},
        {"int64 2^32 + 2", elementOf((1LL << 32) + 2), 2},
        {"int64 -1", elementOf(-1LL), -1},
        {"int64 with the top bit of the low word set", elementOf(0x80000000LL), INT_MIN},
        {"NaN", elementOf(kNaN), INT_MIN},
        {"infinity", elementOf(kInf), INT_MIN},
        {"double above the range", elementOf(2147483648.0), INT_MIN},
        {"double below the range", elementOf(-2147483649.0), INT_MIN},
        {"range judged after truncation", elementOf(2147483647.9), INT_MAX},
        {"lowest value after truncation", elementOf(-2147483648.9), INT_MIN},
        {"string", elementOf(std::string("12")), 0},
        {"boolean", boolElement(true), 0},
    };
    for (const IntCase& c : cases) {
        EXPECT_EQ(c.expected, readInto(1130310, &HGTQueryOrderReq::requestNum, 77, c.element.element()))
            << c.what;
    }
}

struct LongCase {
    const char* what;
    zvtest::OneElement element;
    long long expected;
};

TEST(FieldConversion, LongLongMemberFromEveryElementType) {
    const LongCase cases[] = {
        {"int32 sign-extended", elementOf(-7), -7LL},
        {"int64", elementOf(LLONG_MIN + 1), LLONG_MIN + 1},
        {"double truncated", elementOf(-2.9), -2LL},
        {"large double", elementOf(1e18), 1000000000000000000LL},
        {"2^63 is out of range", elementOf(9223372036854775808.0), LLONG_MIN},
        {"NaN", elementOf(kNaN), LLONG_MIN},
        {"minus infinity", elementOf(-kInf), LLONG_MIN},
        {"string", elementOf(std::string("1")), 0LL},
    };
    for (const LongCase& c : cases) {
        EXPECT_EQ(c.expected, readInto(1133004, &HGTQueryMarketTradeInfoResp::quotaBal, 5LL,
                                       c.element.element()))
            << c.what;
    }
}

TEST(FieldConversion, DoubleMemberFromEveryElementType) {
    EXPECT_EQ(1.5, readInto(1130411, &HGTQueryOrderResp::entrustPrice, 9.0, elementOf(1.5).element()));
    EXPECT_EQ(-3.0, readInto(1130411, &HGTQueryOrderResp::entrustPrice, 9.0, elementOf(-3).element()));
    // 2^53 + 1 is not a double: the nearest is 2^53.
    EXPECT_EQ(9007199254740992.0, readInto(1130411, &HGTQueryOrderResp::entrustPrice, 9.0,
                                           elementOf((1LL << 53) + 1).element()));
    EXPECT_EQ(0.0, readInto(1130411, &HGTQueryOrderResp::entrustPrice, 9.0,
                            elementOf(std::string("1.5")).element()));
    EXPECT_EQ(0.0, readInto(1130411, &HGTQueryOrderResp::entrustPrice, 9.0, boolElement(true).element()));
}

TEST(FieldConversion, BoolMemberOnlyFromABoolean) {
    EXPECT_TRUE(readInto(1130201, &HGTLoginResp::success, false, boolElement(true).element()));
    EXPECT_FALSE(readInto(1130201, &HGTLoginResp::success, true, boolElement(false).element()));
    EXPECT_FALSE(readInto(1130201, &HGTLoginResp::success, true, elementOf(1).element()));
    EXPECT_FALSE(readInto(1130201, &HGTLoginResp::success, true, elementOf(std::string("true")).element()));

    // A boolean byte other than 0 or 1 reads as true.
    const zvtest::Buffer bytes(zvtest::document(zvtest::element(8, "k", zvtest::Bytes{2})));
    const bson::BSONObj doc(bytes.data.get());
    EXPECT_TRUE(readInto(1130201, &HGTLoginResp::success, false, doc.firstElement()));
}

TEST(FieldConversion, QueryModeIsAnyInt) {
    const EQueryBizMod start = static_cast<EQueryBizMod>(1);
    EXPECT_EQ(-5, static_cast<int>(readInto(1132711, &HGTQueryBusinessReq::queryType, start,
                                            elementOf(-5).element())));
    EXPECT_EQ(123456, static_cast<int>(readInto(1132711, &HGTQueryBusinessReq::queryType, start,
                                                elementOf(123456.7).element())));
    EXPECT_EQ(0, static_cast<int>(readInto(1132711, &HGTQueryBusinessReq::queryType, start,
                                           elementOf(std::string("2")).element())));
}

TEST(FieldConversion, TextMemberOnlyFromAString) {
    EXPECT_EQ("x", readInto(1130204, &HGTLoginResp::clientId, std::string("x"), elementOf(3).element()));
    EXPECT_EQ("ab", readInto(1130204, &HGTLoginResp::clientId, std::string("x"),
                             elementOf(std::string("ab")).element()));
    // The text ends at its first NUL even when the element's length covers more.
    EXPECT_EQ("ab", readInto(1130204, &HGTLoginResp::clientId, std::string("x"),
                             elementOf(std::string("ab\0c", 4)).element()));
    // GBK bytes are kept as they are.
    EXPECT_EQ("\xd5\xcb", readInto(1130204, &HGTLoginResp::clientId, std::string(),
                                   elementOf(std::string("\xd5\xcb")).element()));
}

TEST(FieldConversion, EndOfObjectChangesNoMember) {
    const bson::BSONObj empty;
    const bson::BSONElement eoo = empty.firstElement();
    ASSERT_TRUE(eoo.eoo());
    EXPECT_TRUE(readInto(1130201, &HGTLoginResp::success, true, eoo));
    EXPECT_EQ(77, readInto(1130310, &HGTQueryOrderReq::requestNum, 77, eoo));
    EXPECT_EQ(5LL, readInto(1133004, &HGTQueryMarketTradeInfoResp::quotaBal, 5LL, eoo));
    EXPECT_EQ(9.0, readInto(1130411, &HGTQueryOrderResp::entrustPrice, 9.0, eoo));
    EXPECT_EQ("x", readInto(1130204, &HGTLoginResp::clientId, std::string("x"), eoo));
    CAccountInfoPtr account(new CAccountInfo);
    EXPECT_EQ(account, readInto(1130901, &HGTQueryAssetsFundReq::m_accountInfo, account, eoo));
}

TEST(FieldConversion, AccountRecordOnlyFromAnEmbeddedDocument) {
    CAccountInfoPtr old(new CAccountInfo);
    // An array is not a document: the member stays.
    bson::BSONObjBuilder withArray;
    withArray.appendArray("k", bson::BSONObj());
    EXPECT_EQ(old, readInto(1130901, &HGTQueryAssetsFundReq::m_accountInfo, old,
                            withArray.obj().firstElement()));

    bson::BSONObjBuilder record;
    record.append("fundAccount", "F9");
    bson::BSONObjBuilder outer;
    outer.append("k", record.obj());
    const bson::BSONObj doc = outer.obj();
    const CAccountInfoPtr read = readInto(1130901, &HGTQueryAssetsFundReq::m_accountInfo, old,
                                          doc.firstElement());
    ASSERT_TRUE(read);
    EXPECT_NE(old, read) << "a document always brings a new record";
    EXPECT_EQ("F9", read->fundAccount);
    EXPECT_EQ("", old->fundAccount) << "the previous record is never written into";
}

// The named form writes a null record as an empty document; reading it back
// must give no record again, not an empty one (which would change the keys).
// Under a compact key an empty document is a record at its defaults.
TEST(FieldConversion, EmptyRecordDocumentByFormOfItsKey) {
    const CAccountInfoPtr old(new CAccountInfo);
    bson::BSONObjBuilder named;
    named.append("m_accountInfo", bson::BSONObj());
    EXPECT_FALSE(readInto(1130901, &HGTQueryAssetsFundReq::m_accountInfo, old,
                          named.obj().firstElement()));

    bson::BSONObjBuilder compact;
    compact.append("0", bson::BSONObj());
    const CAccountInfoPtr read = readInto(1130901, &HGTQueryAssetsFundReq::m_accountInfo, old,
                                          compact.obj().firstElement());
    ASSERT_TRUE(read);
    EXPECT_NE(old, read);
    EXPECT_EQ("", read->fundAccount);
}

TEST(FieldEquality, DoublesWithinTolerance) {
    const IFieldParse& parser = parserOf(1130411);
    struct Case {
        double a, b;
        bool equal;
    };
    const Case cases[] = {
        {1.0, 1.000000005, true},  {1.0, 1.00000002, false}, {DBL_MAX, DBL_MAX, true},
        {kInf, kInf, true},        {-kInf, kInf, false},     {kNaN, kNaN, false},
        {kNaN, 1.0, false},        {0.0, -0.0, true},
    };
    for (const Case& c : cases) {
        HGTQueryOrderResp a, b;
        a.entrustPrice = c.a;
        b.entrustPrice = c.b;
        EXPECT_EQ(c.equal, parser.isEqual(&a, &b)) << c.a << " vs " << c.b;
    }
}

TEST(FieldEquality, AccountRecordsByIdentity) {
    HGTQueryAssetsFundReq a, b;
    a.m_accountInfo.reset(new CAccountInfo);
    b.m_accountInfo.reset(new CAccountInfo);
    const IFieldParse& parser = parserOf(1130901);
    EXPECT_FALSE(parser.isEqual(&a, &b)) << "equal contents, different records";
    parser.assign(&b, &a);
    EXPECT_TRUE(parser.isEqual(&a, &b));
    EXPECT_EQ(a.m_accountInfo.get(), b.m_accountInfo.get());
    EXPECT_EQ(2, a.m_accountInfo.use_count());
}

TEST(FieldWriting, NamedAndCompactElements) {
    HGTLoginReq req;
    req.userName = "abc";
    const IFieldParse& parser = parserOf(1130103);
    {
        bson::BSONObjBuilder b;
        parser.toBson(b, &req);
        const bson::BSONObj doc = b.obj();
        // type 2, key "userName", length 4, "abc\0"
        EXPECT_EQ(std::string("\x02userName\0\x04\0\0\0abc\0", 18),
                  zvtest::written(doc).substr(4, 18));
    }
    const bool noForce = false;
    const bool force = true;
    {
        bson::BSONObjBuilder b;
        parser.toBsonIfChanged(b, &req, noForce);
        EXPECT_EQ("abc", b.obj()["2"].str());
    }
    req.userName.clear();
    {
        bson::BSONObjBuilder b;
        parser.toBsonIfChanged(b, &req, noForce);
        EXPECT_TRUE(b.obj().isEmpty());
    }
    {
        bson::BSONObjBuilder b;
        parser.toBsonIfChanged(b, &req, force);
        const bson::BSONObj doc = b.obj();
        EXPECT_EQ(mongo::String, doc["2"].type());
        EXPECT_EQ(1, doc["2"].valuestrsize());
    }
}

TEST(FieldWriting, TextWithEmbeddedNulKeepsAllBytes) {
    HGTLoginReq req;
    req.userName = std::string("a\0b", 3);
    bson::BSONObjBuilder b;
    parserOf(1130103).toBson(b, &req);
    const bson::BSONObj doc = b.obj();
    EXPECT_EQ(4, doc["userName"].valuestrsize());
    EXPECT_EQ(0, std::memcmp(doc["userName"].valuestr(), "a\0b\0", 4));
}

TEST(FieldWriting, ElementTypesFollowTheMemberType) {
    const HGTQueryBusinessReq req;  // queryType: EQueryBizMod
    const HGTLoginResp resp;
    const HGTQueryMarketTradeInfoResp info;
    const HGTQueryOrderResp order;
    const HGTQueryOrderReq orderReq;
    struct Case {
        int fieldId;
        const IData* msg;
        mongo::BSONType type;
    };
    const Case cases[] = {
        {1130201, &resp, mongo::Bool},           {1130310, &orderReq, mongo::NumberInt},
        {1132711, &req, mongo::NumberInt},       {1133004, &info, mongo::NumberLong},
        {1130411, &order, mongo::NumberDouble},  {1130204, &resp, mongo::String},
    };
    for (const Case& c : cases) {
        const bool force = true;
        bson::BSONObjBuilder named, compact;
        parserOf(c.fieldId).toBson(named, c.msg);
        parserOf(c.fieldId).toBsonIfChanged(compact, c.msg, force);
        EXPECT_EQ(c.type, named.obj().firstElement().type()) << c.fieldId;
        EXPECT_EQ(c.type, compact.obj().firstElement().type()) << c.fieldId;
    }
}

TEST(FieldWriting, AccountRecordAsEmbeddedDocument) {
    HGTQueryAssetsFundReq req;
    const IFieldParse& parser = parserOf(1130901);
    const bool noForce = false;
    const bool force = true;
    {
        bson::BSONObjBuilder b;
        parser.toBson(b, &req);
        const bson::BSONObj doc = b.obj();
        ASSERT_EQ(mongo::Object, doc["m_accountInfo"].type());
        EXPECT_TRUE(doc["m_accountInfo"].embeddedObject().isEmpty());
    }
    {
        bson::BSONObjBuilder b;
        parser.toBsonIfChanged(b, &req, noForce);
        EXPECT_TRUE(b.obj().isEmpty()) << "a null record is the default";
        bson::BSONObjBuilder forced;
        parser.toBsonIfChanged(forced, &req, force);
        EXPECT_TRUE(forced.obj()["0"].embeddedObject().isEmpty());
    }
    req.m_accountInfo.reset(new CAccountInfo);
    req.m_accountInfo->fundAccount = "F1";
    {
        bson::BSONObjBuilder named, compact;
        parser.toBson(named, &req);
        parser.toBsonIfChanged(compact, &req, noForce);
        EXPECT_EQ("F1", named.obj()["m_accountInfo"].embeddedObject()["fundAccount"].str());
        // The record writes its own fields in the form of the document around it.
        const bson::BSONObj doc = compact.obj();
        const bson::BSONObj record = doc["0"].embeddedObject();
        EXPECT_EQ("F1", record["1"].str());
        EXPECT_EQ(1, record.nFields());
    }
}

TEST(FieldWriting, CompactKeyIsThePositionAsText) {
    // Field 11 of a type writes under "10", field 43 under "42".
    HGTQueryDeliveryResp resp;
    resp.m_accountInfo.reset(new CAccountInfo);
    const bool force = true;
    bson::BSONObjBuilder b;
    parserOf(1133411).toBsonIfChanged(b, &resp, force);
    parserOf(1133443).toBsonIfChanged(b, &resp, force);
    const bson::BSONObj doc = b.obj();
    EXPECT_TRUE(doc.hasField("10"));
    EXPECT_TRUE(doc.hasField("42"));
}

}  // namespace
