// Conversions between members and BSON elements, through the registered field
// parsers of real message classes.

#include <cfloat>
#include <climits>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>
#include <variant>

#include "contract.h"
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

// A member's value as the member's own type; a query mode as an int.
using Value = std::variant<bool, int, long long, double, std::string>;

template <class T>
struct Held {
    typedef T type;
};
template <>
struct Held<EQueryBizMod> {
    typedef int type;
};

// readInto for a member of the class Msg, with its values as a Value.
template <class Msg, class T, T Msg::*member>
Value readValue(int fieldId, const Value& start, const bson::BSONElement& element) {
    typedef typename Held<T>::type H;
    return Value(
        static_cast<H>(readInto(fieldId, member, static_cast<T>(std::get<H>(start)), element)));
}

// A member to read into: its field and the class member it names.
struct Member {
    int fieldId;
    Value (*read)(int fieldId, const Value& start, const bson::BSONElement& element);
};
const Member kBool{1130201, &readValue<HGTLoginResp, bool, &HGTLoginResp::success>};
const Member kInt{1130310, &readValue<HGTQueryOrderReq, int, &HGTQueryOrderReq::requestNum>};
const Member kLongLong{
    1133004,
    &readValue<HGTQueryMarketTradeInfoResp, long long, &HGTQueryMarketTradeInfoResp::quotaBal>};
const Member kDouble{1130411,
                     &readValue<HGTQueryOrderResp, double, &HGTQueryOrderResp::entrustPrice>};
const Member kQueryMode{
    1132711, &readValue<HGTQueryBusinessReq, EQueryBizMod, &HGTQueryBusinessReq::queryType>};
const Member kText{1130204, &readValue<HGTLoginResp, std::string, &HGTLoginResp::clientId>};

// The first element of a document given as bytes, which nothing checks.
zvtest::OneElement rawElement(const zvtest::Bytes& bytes) {
    const zvtest::Buffer buffer(bytes);
    return zvtest::OneElement{bson::BSONObj(buffer.data.get()).getOwned()};
}

struct ReadCase {
    const char* what;
    const Member* member;
    Value start;  // what the member holds before the read
    zvtest::OneElement element;
    Value expected;
};

// Each member type read from each element type it may meet, from the end of
// an object, and at the edges of its range.
TEST(FieldConversion, MembersFromEveryElementType) {
    using namespace std::string_literals;
    const zvtest::OneElement eoo{bson::BSONObj()};
    const ReadCase cases[] = {
        {"int from int32", &kInt, 77, elementOf(5), 5},
        {"int from double truncated toward zero", &kInt, 77, elementOf(20.9), 20},
        {"int from negative double truncated toward zero", &kInt, 77, elementOf(-2.9), -2},
        {"int from int64 keeps its low 32 bits", &kInt, 77, elementOf((1LL << 32) + 1), 1},
        {"int from int64 2^32 + 2", &kInt, 77, elementOf((1LL << 32) + 2), 2},
        {"int from int64 -1", &kInt, 77, elementOf(-1LL), -1},
        {"int from int64 with the top bit of the low word set", &kInt, 77, elementOf(0x80000000LL),
         INT_MIN},
        {"int from NaN", &kInt, 77, elementOf(kNaN), INT_MIN},
        {"int from infinity", &kInt, 77, elementOf(kInf), INT_MIN},
        {"int from double above the range", &kInt, 77, elementOf(2147483648.0), INT_MIN},
        {"int from double below the range", &kInt, 77, elementOf(-2147483649.0), INT_MIN},
        {"int range judged after truncation", &kInt, 77, elementOf(2147483647.9), INT_MAX},
        {"int lowest value after truncation", &kInt, 77, elementOf(-2147483648.9), INT_MIN},
        {"int from string", &kInt, 77, elementOf("12"s), 0},
        {"int from boolean", &kInt, 77, boolElement(true), 0},
        {"int at end of object", &kInt, 77, eoo, 77},

        {"long long from int32 sign-extended", &kLongLong, 5LL, elementOf(-7), -7LL},
        {"long long from int64", &kLongLong, 5LL, elementOf(LLONG_MIN + 1), LLONG_MIN + 1},
        {"long long from double truncated", &kLongLong, 5LL, elementOf(-2.9), -2LL},
        {"long long from large double", &kLongLong, 5LL, elementOf(1e18), 1000000000000000000LL},
        {"long long from 2^63, out of range", &kLongLong, 5LL, elementOf(9223372036854775808.0),
         LLONG_MIN},
        {"long long from NaN", &kLongLong, 5LL, elementOf(kNaN), LLONG_MIN},
        {"long long from minus infinity", &kLongLong, 5LL, elementOf(-kInf), LLONG_MIN},
        {"long long from string", &kLongLong, 5LL, elementOf("1"s), 0LL},
        {"long long at end of object", &kLongLong, 5LL, eoo, 5LL},

        {"double from double", &kDouble, 9.0, elementOf(1.5), 1.5},
        {"double from int32", &kDouble, 9.0, elementOf(-3), -3.0},
        // 2^53 + 1 is not a double: the nearest is 2^53.
        {"double from int64 2^53 + 1", &kDouble, 9.0, elementOf((1LL << 53) + 1),
         9007199254740992.0},
        {"double from string", &kDouble, 9.0, elementOf("1.5"s), 0.0},
        {"double from boolean", &kDouble, 9.0, boolElement(true), 0.0},
        {"double at end of object", &kDouble, 9.0, eoo, 9.0},

        {"bool from true", &kBool, false, boolElement(true), true},
        {"bool from false", &kBool, true, boolElement(false), false},
        {"bool from int32", &kBool, true, elementOf(1), false},
        {"bool from string", &kBool, true, elementOf("true"s), false},
        {"bool from a boolean byte other than 0 or 1", &kBool, false,
         rawElement(zvtest::document(zvtest::element(8, "k", zvtest::Bytes{2}))), true},
        {"bool at end of object", &kBool, true, eoo, true},

        // A query mode is any int.
        {"query mode from int32", &kQueryMode, 1, elementOf(-5), -5},
        {"query mode from double", &kQueryMode, 1, elementOf(123456.7), 123456},
        {"query mode from string", &kQueryMode, 1, elementOf("2"s), 0},
        {"query mode at end of object", &kQueryMode, 1, eoo, 1},

        {"text from int32", &kText, "x"s, elementOf(3), "x"s},
        {"text from string", &kText, "x"s, elementOf("ab"s), "ab"s},
        // The text ends at its first NUL even when the element's length covers more.
        {"text from string with a NUL", &kText, "x"s, elementOf("ab\0c"s), "ab"s},
        {"text from GBK bytes, kept as they are", &kText, ""s, elementOf("\xd5\xcb"s), "\xd5\xcb"s},
        {"text at end of object", &kText, "x"s, eoo, "x"s},
    };
    ASSERT_TRUE(eoo.element().eoo());
    for (const ReadCase& c : cases) {
        EXPECT_EQ(c.expected, c.member->read(c.member->fieldId, c.start, c.element.element()))
            << c.what;
    }
}

TEST(FieldConversion, AccountRecordOnlyFromAnEmbeddedDocument) {
    CAccountInfoPtr old(new CAccountInfo);
    // Nor is the end of an object.
    EXPECT_EQ(old, readInto(1130901, &HGTQueryAssetsFundReq::m_accountInfo, old,
                            bson::BSONObj().firstElement()));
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
    const CAccountInfoPtr read =
        readInto(1130901, &HGTQueryAssetsFundReq::m_accountInfo, old, doc.firstElement());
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
    EXPECT_FALSE(
        readInto(1130901, &HGTQueryAssetsFundReq::m_accountInfo, old, named.obj().firstElement()));

    bson::BSONObjBuilder compact;
    compact.append("0", bson::BSONObj());
    const CAccountInfoPtr read =
        readInto(1130901, &HGTQueryAssetsFundReq::m_accountInfo, old, compact.obj().firstElement());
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
        {1.0, 1.000000005, true}, {1.0, 1.00000002, false}, {DBL_MAX, DBL_MAX, true},
        {kInf, kInf, true},       {-kInf, kInf, false},     {kNaN, kNaN, false},
        {kNaN, 1.0, false},       {0.0, -0.0, true},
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

// The default of a field as the contract gives it (data/vocabulary.tsv: the
// member's value in a default-constructed message).
double contractDefault(int fieldId) {
    for (const zvtest::ContractRow& row : zvtest::contract()) {
        if (row.fieldId == fieldId) return std::stod(row.defaultText);
    }
    throw std::runtime_error("no field " + std::to_string(fieldId) + " in the contract");
}

// A double within 1e-8 of its default is at its default, and the compact
// form leaves it out, through the whole-message writer and the field's own:
// for a default of 0.0 (financialMoney) and for one at the largest double
// (postBalance), where no other double is that close.
TEST(FieldWriting, DoublesWithinToleranceOfTheirDefaultAreLeftOut) {
    const int kFinancialMoney = 1134119, kPostBalance = 1134104;
    const double zero = contractDefault(kFinancialMoney);
    const double largest = contractDefault(kPostBalance);
    ASSERT_EQ(0.0, zero);
    ASSERT_EQ(DBL_MAX, largest);
    const struct {
        int fieldId;
        double value;
        bool leftOut;
    } cases[] = {
        {kFinancialMoney, zero, true},
        {kFinancialMoney, zero + 5e-9, true},
        {kFinancialMoney, zero - 5e-9, true},
        {kFinancialMoney, zero + 2e-8, false},
        {kFinancialMoney, -0.0, true},
        {kPostBalance, largest, true},
        {kPostBalance, std::nextafter(largest, 0.0), false},
        {kPostBalance, kInf, false},
        {kPostBalance, zero, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.fieldId) + " = " + std::to_string(c.value));
        HGTQueryFundResp msg;
        const FieldDes& field = zvtest::fieldOf(c.fieldId);
        zvtest::memberAt<double>(msg, field) = c.value;
        const std::string key = std::to_string(c.fieldId % 100 - 1);

        bson::BSONObjBuilder whole;
        msg.appendElements_v2(whole);
        const bson::BSONObj doc = whole.obj();
        EXPECT_EQ(c.leftOut, doc[key].eoo()) << doc.toString();
        if (!c.leftOut) {
            EXPECT_EQ(c.value, doc[key].Double());
        }

        bson::BSONObjBuilder one;
        field.parser()->toBsonIfChanged(one, &msg, false);
        EXPECT_EQ(c.leftOut, one.obj().isEmpty());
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
        {1130201, &resp, mongo::Bool},          {1130310, &orderReq, mongo::NumberInt},
        {1132711, &req, mongo::NumberInt},      {1133004, &info, mongo::NumberLong},
        {1130411, &order, mongo::NumberDouble}, {1130204, &resp, mongo::String},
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
