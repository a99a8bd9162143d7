// A host may derive its own classes from a message class or from the account
// record: every operation on them answers as the framework's virtual path
// does (isEqual, IData::assign, the record's own appendElements), whatever
// shortcut the library takes for its own classes.

#include <cstddef>
#include <cstdint>
#include <string>

#include <boost/make_shared.hpp>

#include "test_support.h"

using namespace zelvane;

namespace {

// A host's parser of one text member of class C.
template <class C, std::string C::*Member>
class TextParser final : public IFieldParse {
public:
    static boost::shared_ptr<IFieldParse> make() {
        return boost::shared_ptr<IFieldParse>(
            new TextParser, [](IFieldParse* p) { delete static_cast<TextParser*>(p); });
    }
    void fromBson(IData* msg, const bson::BSONElement& e) const override {
        if (e.type() == mongo::String) static_cast<C*>(msg)->*Member = e.str();
    }
    void toBson(bson::BSONObjBuilder& b, const IData* msg) const override {
        b.append(m_name, static_cast<const C*>(msg)->*Member);
    }
    void toBsonIfChanged(bson::BSONObjBuilder& b, const IData* msg,
                         const bool& force) const override {
        const std::string& v = static_cast<const C*>(msg)->*Member;
        if (force || !v.empty()) b.append(std::to_string(m_position), v);
    }
    bool isEqual(const IData* a, const IData* b) const override {
        return static_cast<const C*>(a)->*Member == static_cast<const C*>(b)->*Member;
    }
    void assign(IData* dst, const IData* src) const override {
        static_cast<C*>(dst)->*Member = static_cast<const C*>(src)->*Member;
    }
    std::string m_name;
    std::size_t m_position = 0;
};

// The descriptor of a host class: the fields of base's descriptor and one
// text more, the last one, registered under fieldId.
template <class C, std::string C::*Member>
StructDes withOneMoreText(const StructDes& base, int structId, int fieldId, const char* name) {
    StructDes::FieldMap fields = base.fields();
    boost::shared_ptr<IFieldParse> parser = TextParser<C, Member>::make();
    auto* text = static_cast<TextParser<C, Member>*>(parser.get());
    text->m_name = name;
    text->m_position = fields.size();
    const C sample;
    const int offset = static_cast<int>(reinterpret_cast<std::uintptr_t>(&(sample.*Member)) -
                                        reinterpret_cast<std::uintptr_t>(&sample));
    fields.emplace(fieldId, FieldDes(fieldId, EXT_DATA_TYPE_STRING, "", 1.0, 0, -1, "",
                                     "std::string", {}, {}, name, parser, offset, false));
    return StructDes(structId, base.structId(), std::string("Host") + base.name(), fields);
}

// Compares logins by user name alone.
struct SameUserLogin : HGTLoginReq {
    bool isEqual(const IData* other) const override {
        const auto* login = dynamic_cast<const HGTLoginReq*>(other);
        return login != nullptr && login->userName == userName;
    }
};

// A login with a desk of its own, in a descriptor of its own.
struct DeskLogin : HGTLoginReq {
    std::string desk;
    const StructDes& getStructDes() const override {
        static const StructDes desc = withOneMoreText<DeskLogin, &DeskLogin::desk>(
            HGTLoginReq::s_desc, 91301, 1130199, "desk");
        return desc;
    }
};

// An account record with a desk of its own, in a descriptor of its own.
struct DeskRecord : CAccountInfo {
    std::string desk;
    const StructDes& getStructDes() const override {
        static const StructDes desc = withOneMoreText<DeskRecord, &DeskRecord::desk>(
            CAccountInfo::s_desc, 90504, 50499, "desk");
        return desc;
    }
};

template <class Login>
void fill(Login& login, const char* userName, const char* password) {
    login.accountType = "1";
    login.branchNo = "0001";
    login.userName = userName;
    login.password = password;
}

TEST(HostSubclass, ComparisonAndAssignmentAnswerAsTheVirtualPath) {
    SameUserLogin a, b;
    fill(a, "user", "one");
    fill(b, "user", "two");
    const HGTLoginReq& ra = a;
    const HGTLoginReq& rb = b;
    ASSERT_TRUE(a.isEqual(&b));
    EXPECT_TRUE(ra == rb) << "the host's isEqual says equal";

    DeskLogin x, y;
    fill(x, "user", "one");
    fill(y, "user", "one");
    x.desk = "east";
    y.desk = "west";
    HGTLoginReq& rx = x;
    const HGTLoginReq& ry = y;
    ASSERT_FALSE(x.isEqual(&y));
    EXPECT_FALSE(rx == ry) << "the desks differ, and the host's descriptor holds them";
    EXPECT_FALSE(ry == rx);

    rx = ry;
    EXPECT_EQ("west", x.desk) << "assignment takes every field of the host's descriptor";
    EXPECT_TRUE(rx == ry);

    // Between messages of the class itself nothing changes.
    HGTLoginReq p, q;
    fill(p, "user", "one");
    fill(q, "user", "two");
    EXPECT_FALSE(p == q);
    p = q;
    EXPECT_TRUE(p == q);
    EXPECT_EQ("two", p.password);
}

// The embedded document under `key` of a document, as its bytes.
std::string embedded(const bson::BSONObj& doc, const char* key) {
    const bson::BSONElement e = doc[key];
    if (e.type() != mongo::Object) return "(no document under " + std::string(key) + ")";
    const bson::BSONObj record = e.embeddedObject();
    return std::string(record.objdata(), static_cast<std::size_t>(record.objsize()));
}

std::string written(const IData& msg, void (IData::*append)(bson::BSONObjBuilder&) const) {
    bson::BSONObjBuilder b;
    (msg.*append)(b);
    return zvtest::written(b.obj());
}

TEST(HostSubclass, ARecordOfAHostClassIsWrittenAsItWritesItself) {
    const boost::shared_ptr<DeskRecord> record = boost::make_shared<DeskRecord>();
    record->branchNo = "0001";
    record->fundAccount = "880001";
    record->desk = "east";
    HGTOrderReq order;
    order.m_accountInfo = record;
    order.stkCode = "00700";

    const struct {
        const char* form;
        void (IData::*append)(bson::BSONObjBuilder&) const;
        const char* key;
    } forms[] = {{"named", &IData::appendElements, "m_accountInfo"},
                 {"compact", &IData::appendElements_v2, "0"}};
    for (const auto& f : forms) {
        SCOPED_TRACE(f.form);
        const std::string own = written(*record, f.append);
        const bson::BSONObj doc(own.data());
        EXPECT_EQ("east", doc.getField(std::string(f.form) == "named" ? "desk" : "4").str())
            << "the record's own writer writes its desk";

        bson::BSONObjBuilder whole;
        (order.*f.append)(whole);
        EXPECT_EQ(zvtest::hex(own), zvtest::hex(embedded(whole.obj(), f.key)))
            << "the message writes the record as the record writes itself";

        bson::BSONObjBuilder one;
        if (std::string(f.form) == "named") {
            zvtest::parserOf(HGTOrderReq::ITEM_m_accountInfo).toBson(one, &order);
        } else {
            zvtest::parserOf(HGTOrderReq::ITEM_m_accountInfo).toBsonIfChanged(one, &order, false);
        }
        EXPECT_EQ(zvtest::hex(own), zvtest::hex(embedded(one.obj(), f.key)))
            << "and so does the field's parser";
    }

    // A record of CAccountInfo itself keeps the direct writer's bytes: the
    // same as its own appendElements.
    const CAccountInfoPtr plain = boost::make_shared<CAccountInfo>();
    plain->branchNo = "0001";
    order.m_accountInfo = plain;
    bson::BSONObjBuilder whole;
    order.appendElements(whole);
    EXPECT_EQ(zvtest::hex(written(*plain, &IData::appendElements)),
              zvtest::hex(embedded(whole.obj(), "m_accountInfo")));
}

// A host's parser writes through the builder as it likes; what the field loop
// makes of a host class is still a document the reader takes, or a refusal
// that leaves the caller's builder as it was. The desk's text makes the
// document any size: at the reader's limit it is written and reads back, a
// byte over it is refused, in both forms, for the message and for a host
// record inside a message of the library.
TEST(HostSubclass, TheFieldLoopWritesNoDocumentTheReaderRefuses) {
    const std::size_t kLimit = 16793600;  // 16 MiB + 16 KiB
    DeskLogin login;
    fill(login, "user", "one");
    HGTOrderReq order;
    order.stkCode = "00700";
    const boost::shared_ptr<DeskRecord> record = boost::make_shared<DeskRecord>();
    record->branchNo = "0001";
    order.m_accountInfo = record;

    const struct {
        const char* what;
        const IData& msg;
        std::string& desk;
    } hosts[] = {{"host message", login, login.desk},
                 {"host record in a message", order, record->desk}};
    const struct {
        const char* form;
        void (IData::*append)(bson::BSONObjBuilder&) const;
    } forms[] = {{"named", &IData::appendElements}, {"compact", &IData::appendElements_v2}};
    for (const auto& h : hosts) {
        for (const auto& f : forms) {
            SCOPED_TRACE(std::string(h.what) + ", " + f.form);
            h.desk = "d";
            const std::size_t base = written(h.msg, f.append).size() - 1;
            ASSERT_LT(base, kLimit);

            h.desk.assign(kLimit - base, 'd');
            const std::string atLimit = written(h.msg, f.append);
            EXPECT_EQ(kLimit, atLimit.size());
            EXPECT_NO_THROW(validateDocument(atLimit.data(), atLimit.size()));

            h.desk.push_back('d');
            bson::BSONObjBuilder b;
            b.append("before", 1);
            const int lengthBefore = b.len();
            try {
                (h.msg.*f.append)(b);
                ADD_FAILURE() << "a document of " << kLimit + 1 << " bytes was written";
            } catch (const bson::assertion& e) {
                EXPECT_NE(std::string::npos, std::string(e.what()).find(std::to_string(kLimit)))
                    << e.what();
            }
            EXPECT_EQ(lengthBefore, b.len()) << "the caller's builder is as it was";
            EXPECT_EQ(1, b.obj()["before"].numberInt());
        }
    }
}

}  // namespace
