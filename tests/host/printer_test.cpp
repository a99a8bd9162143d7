// What the host prints of a message: GBK text made fit for a terminal, one
// line per field in descriptor order, account records nested, secrets masked.

#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "host/gbk_text.h"
#include "host/message_printer.h"
#include "host/samples.h"
#include "zelvane/connect.h"

using namespace zelvane;

namespace {

TEST(SecretFields, NamesHoldingPasswordOrPwdInAnyCase) {
    const struct {
        const char* name;
        bool secret;
    } cases[] = {
        {"password", true}, {"oldPwd", true},        {"newPwd", true}, {"bankPwd", true},
        {"PASSWORD", true}, {"tradePassWord", true}, {"pwd", true},    {"passwd", false},
        {"pass", false},    {"accountType", false},  {"pw_d", false},  {"", false},
    };
    for (const auto& c : cases) EXPECT_EQ(c.secret, host::isSecretField(c.name)) << c.name;
}

TEST(GbkText, ConvertsForTheTerminalAndKeepsBadBytesVisible) {
    const struct {
        std::string gbk;
        std::string utf8;
        const char* quoted;
    } cases[] = {
        {"abc", "abc", "\"abc\""},
        {"\xb2\xe2\xca\xd4", "测试", "\"测试\""},
        {"\xb2\xe2\xff\xca\xd4", "测\\xff试",
         "\"测\\xff试\""},                     // a bad byte between two characters
        {"\xb2", "\\xb2", "\"\\xb2\""},        // a lead byte cut off by the end
        {"\xb2 x", "\\xb2 x", "\"\\xb2 x\""},  // a lead byte without a valid trail byte
        {"a\"b\\c", "a\"b\\c", "\"a\\\"b\\\\c\""},
        {"\x01\n\x7f", "\x01\n\x7f", "\"\\x01\\x0a\\x7f\""},
        {std::string("a\0b", 3), std::string("a\0b", 3), "\"a\\x00b\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(host::hexBytes(c.gbk));
        EXPECT_EQ(c.utf8, host::gbkToUtf8(c.gbk));
        EXPECT_EQ(c.quoted, host::quotedGbk(c.gbk));
    }
    EXPECT_EQ("\xb2\xe2\xca\xd4", host::utf8ToGbk("测试"));
    EXPECT_EQ("00ff7f", host::hexBytes(std::string("\x00\xff\x7f", 3)));
}

std::string printed(const IData& msg) {
    std::ostringstream os;
    host::printMessage(os, msg);
    return os.str();
}

boost::shared_ptr<IData> fromNamed(int structId, const bson::BSONObj& doc) {
    return TypeManager::instance()->createFromBson(structId, doc, DocumentForm::Named);
}

TEST(MessagePrinter, OneLinePerFieldWithItsValue) {
    bson::BSONObjBuilder b;
    b.append("fundAccount", "F1");
    b.append("secuid", "\xb2\xe2\xca\xd4\xff");
    b.append("password", "hunter2");
    b.append("startDate", -5);
    b.append("queryType", 7);
    const boost::shared_ptr<IData> query = fromNamed(11327, b.obj());
    EXPECT_EQ(
        "HGTQueryBusinessReq (struct id 11327, 11 fields)\n"
        "  1132701  fundAccount     std::string            \"F1\"\n"
        "  1132702  secuid          std::string            \"测试\\xff\"\n"
        "  1132703  password        std::string            ******\n"
        "  1132704  startDate       int                    -5\n"
        "  1132705  endDate         int                    2147483647\n"
        "  1132706  exchangeType    std::string            \"\"\n"
        "  1132707  stkCode         std::string            \"\"\n"
        "  1132708  queryDirection  std::string            \"\"\n"
        "  1132709  requestNum      int                    2147483647\n"
        "  1132710  positionStr     std::string            \"\"\n"
        "  1132711  queryType       zelvane::EQueryBizMod  7\n",
        printed(*query));

    bson::BSONObjBuilder f;
    f.appendBool("success", true);
    {
        bson::BSONObjBuilder account(f.subobjStart("m_accountInfo"));
        account.append("branchNo", "0101");
        account.append("fundAccount", "\xb2\xe2");
        account.done();
    }
    f.append("bizBalance", 0.1);
    f.append("balance", -1234.5);
    const boost::shared_ptr<IData> flow = fromNamed(11356, f.obj());
    EXPECT_EQ(
        "HGTQueryFundFlowResp (struct id 11356, 14 fields)\n"
        "  1135601  success        bool                      true\n"
        "  1135602  error          std::string               \"\"\n"
        "  1135603  m_accountInfo  zelvane::CAccountInfoPtr  CAccountInfo (struct id 504)\n"
        "      50401    branchNo     std::string  \"0101\"\n"
        "      50402    fundAccount  std::string  \"测\"\n"
        "      50403    accountType  std::string  \"\"\n"
        "      50404    clientId     std::string  \"\"\n"
        "  1135604  bizDate        int                       2147483647\n"
        "  1135605  bizTime        int                       2147483647\n"
        "  1135606  serialNo       std::string               \"\"\n"
        "  1135607  bizName        std::string               \"\"\n"
        "  1135608  bizBalance     double                    0.1\n"
        "  1135609  balance        double                    -1234.5\n"
        "  1135610  moneyType      std::string               \"0\"\n"
        "  1135611  exchangeType   std::string               \"\"\n"
        "  1135612  stockAccount   std::string               \"\"\n"
        "  1135613  stockCode      std::string               \"\"\n"
        "  1135614  positionStr    std::string               \"\"\n",
        printed(*flow));
}

TEST(MessagePrinter, NullRecordsLongLongsAndEmptySecrets) {
    const std::string defaults = printed(*TypeManager::instance()->create(11356));
    EXPECT_NE(std::string::npos, defaults.find("zelvane::CAccountInfoPtr  (no record)\n"))
        << defaults;
    EXPECT_NE(std::string::npos, defaults.find("1.7976931348623157e+308\n")) << defaults;

    bson::BSONObjBuilder m;
    m.append("quotaBal", -(1LL << 40));
    const std::string market = printed(*fromNamed(11330, m.obj()));
    EXPECT_NE(std::string::npos, market.find("quotaBal      long long    -1099511627776\n"))
        << market;

    // An empty secret may show as empty; a secret of any content is masked.
    bson::BSONObjBuilder p;
    p.append("oldPwd", "");
    p.append("newPwd", host::kMask);
    const std::string change = printed(*fromNamed(11357, p.obj()));
    EXPECT_NE(std::string::npos, change.find("oldPwd       std::string  \"\"\n")) << change;
    EXPECT_NE(std::string::npos, change.find("newPwd       std::string  ******\n")) << change;
}

// Every type's sample, printed: every field on its own line in descriptor
// order, every text shown as UTF-8, no secret shown at all.
TEST(MessagePrinter, EveryTypeShowsEveryFieldAndNoSecret) {
    std::set<std::string> secretNames;
    for (int id : TypeManager::instance()->structIds()) {
        SCOPED_TRACE(id);
        const boost::shared_ptr<IData> sample = samples::sampleMessage(id);
        ASSERT_TRUE(sample);
        const std::string text = printed(*sample);
        std::vector<std::string> lines;
        std::istringstream in(text);
        for (std::string line; std::getline(in, line);) lines.push_back(line);

        const StructDes& desc = sample->getStructDes();
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(desc.name() + " (struct id " + std::to_string(id) + ", " +
                      std::to_string(desc.fieldCount()) +
                      (desc.fieldCount() == 1 ? " field)" : " fields)"),
                  lines[0]);
        std::size_t next = 1;
        // Lines of one message's fields at one indentation, from lines[next].
        std::function<void(const StructDes&, const std::string&)> expectFields =
            [&](const StructDes& of, const std::string& indent) {
                for (const FieldDes& f : of.fieldList()) {
                    ASSERT_LT(next, lines.size()) << f.fieldId();
                    const std::string& line = lines[next++];
                    const std::string start = indent + std::to_string(f.fieldId()) + ' ';
                    EXPECT_EQ(start, line.substr(0, start.size())) << line;
                    const std::string shown = "\"" + f.fieldName() + "测试\"";  // the sample's text
                    if (host::isSecretField(f.fieldName())) {
                        secretNames.insert(f.fieldName());
                        EXPECT_EQ(host::kMask, line.substr(line.size() - 6)) << line;
                    } else if (f.type() == EXT_DATA_TYPE_STRING) {
                        EXPECT_EQ(shown, line.substr(line.size() - shown.size())) << line;
                    } else if (f.type() == EXT_DATA_TYPE_ACCOUNTINFO) {
                        const StructDes* record = TypeManager::instance()->findType(f.secondInt());
                        ASSERT_TRUE(record);
                        expectFields(*record, indent + "    ");
                    }
                }
            };
        expectFields(desc, "  ");
        EXPECT_EQ(lines.size(), next) << text;
        for (const std::string& name : secretNames) {
            EXPECT_EQ(std::string::npos, text.find(name + "测试")) << name;
        }
    }
    EXPECT_EQ((std::set<std::string>{"bankPwd", "newPwd", "oldPwd", "password"}), secretNames);
}

}  // namespace
