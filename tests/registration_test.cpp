// The registered vocabulary against the wire contract in data/vocabulary.tsv,
// and the properties of registration that the contract does not show.

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <type_traits>
#include <typeinfo>

#include "contract.h"
#include "test_support.h"
#include "vocabulary_counts.h"
#include "zelvane/messages/pattern/internal/parsers.h"

using namespace zelvane;
namespace vocabulary = zvtest::vocabulary;

namespace {

using zvtest::contract;
using zvtest::ContractRow;

std::string boolMapText(const FieldDes::BoolMap& map) {
    std::string text;
    for (const auto& entry : map) {
        if (!text.empty()) text += ",";
        text += std::to_string(entry.first) + (entry.second ? ":true" : ":false");
    }
    return text;
}

void expectMatches(const ContractRow& row, const StructDes& desc, const char* which) {
    SCOPED_TRACE(std::string(which) + " " + row.name + "." + row.fieldName);
    EXPECT_EQ(row.structId, desc.structId());
    EXPECT_EQ(row.parentId, desc.parentId());
    EXPECT_EQ(row.name, desc.name());
    const FieldDes* f = desc.findField(row.fieldId);
    ASSERT_NE(nullptr, f);
    EXPECT_EQ(row.fieldId, f->fieldId());
    EXPECT_EQ(row.fieldName, f->fieldName());
    EXPECT_EQ(row.typeCode, static_cast<int>(f->type()));
    EXPECT_EQ(row.typeName, f->typeName());
    EXPECT_EQ(row.descriptionHex, zvtest::hex(f->description()));
    EXPECT_EQ(row.version, f->version());
    EXPECT_EQ(row.firstInt, f->firstInt());
    EXPECT_EQ(row.secondInt, f->secondInt());
    EXPECT_EQ(row.validList, f->validList());
    EXPECT_EQ(row.boolMap, boolMapText(f->boolMap()));
    EXPECT_TRUE(f->listMap().empty());
    EXPECT_FALSE(f->flag());
    EXPECT_TRUE(f->parser());
}

TEST(RegisteredVocabulary, MatchesTheContractFieldForField) {
    const std::vector<ContractRow> rows = contract();
    ASSERT_EQ(static_cast<std::size_t>(vocabulary::kFieldDescriptors), rows.size());
    std::map<int, std::size_t> fieldsPerType;
    for (const ContractRow& row : rows) {
        ++fieldsPerType[row.structId];
        const StructDes* registered = TypeManager::instance()->findType(row.structId);
        ASSERT_NE(nullptr, registered) << row.structId;
        expectMatches(row, *registered, "registered");
        expectMatches(row, zvtest::created(row.structId)->getStructDes(), "s_desc");
    }
    // Nothing registered beyond the contract but the account record.
    std::set<int> ids;
    for (int id : TypeManager::instance()->structIds()) ids.insert(id);
    ids.erase(vocabulary::kAccountRecordStructId);
    EXPECT_EQ(static_cast<std::size_t>(vocabulary::kClasses), ids.size());
    for (int id : ids) {
        ASSERT_TRUE(fieldsPerType.count(id)) << id;
        EXPECT_EQ(fieldsPerType[id], zvtest::registeredType(id).fieldCount()) << id;
    }
}

// The counts the tests take from vocabulary_counts.h come from the
// dictionaries, as the registry does, so that a test that only counts agrees
// with a dictionary that lost or gained a row. The contract's rows, which do
// not change with the dictionaries, hold them to what they should be. A row
// belongs to the link whose prefix begins its class name.
TEST(RegisteredVocabulary, DerivedCountsMatchTheContract) {
    const std::vector<ContractRow> rows = contract();
    EXPECT_EQ(static_cast<std::size_t>(vocabulary::kFieldDescriptors), rows.size());
    std::map<int, int> fieldsPerType;
    std::vector<vocabulary::Counts> perLink(vocabulary::kLinks);
    for (const ContractRow& row : rows) {
        int link = -1;
        for (int l = 0; l < vocabulary::kLinks; ++l) {
            if (row.name.rfind(vocabulary::linkPrefix(l), 0) != 0) continue;
            ASSERT_EQ(-1, link) << row.name << " begins with the prefixes of two links";
            link = l;
        }
        ASSERT_NE(-1, link) << row.name << " begins with the prefix of no link";
        vocabulary::Counts& counts = perLink[static_cast<std::size_t>(link)];
        if (fieldsPerType[row.structId]++ == 0) {
            ++counts.classes;
            if (row.parentId != -1) ++counts.pushes;
        }
        if (row.parentId == -1) ++counts.fields;
        ++counts.fieldDescriptors;
    }
    for (int l = 0; l < vocabulary::kLinks; ++l) {
        SCOPED_TRACE(vocabulary::linkPrefix(l));
        const vocabulary::Counts derived = vocabulary::countsOf(l);
        const vocabulary::Counts& table = perLink[static_cast<std::size_t>(l)];
        EXPECT_EQ(table.classes, derived.classes);
        EXPECT_EQ(table.pushes, derived.pushes);
        EXPECT_EQ(table.fields, derived.fields);
        EXPECT_EQ(table.fieldDescriptors, derived.fieldDescriptors);
    }
    EXPECT_EQ(static_cast<int>(fieldsPerType.size()), vocabulary::kClasses);
    EXPECT_EQ(vocabulary::kClasses + 1, vocabulary::kRegisteredTypes);
    for (const auto& type : fieldsPerType) {
        EXPECT_EQ(type.second, vocabulary::fieldsOf(type.first)) << type.first;
    }
}

// An element of the named form as the table writes a default.
std::string tableText(const bson::BSONElement& e) {
    switch (e.type()) {
        case mongo::Bool: return e.boolean() ? "true" : "false";
        case mongo::NumberInt: return std::to_string(e._numberInt());
        case mongo::NumberLong: return std::to_string(e._numberLong());
        case mongo::NumberDouble: {
            // The shortest text that reads back as the same double.
            char text[32];
            for (int digits = 1; digits <= 17; ++digits) {
                std::snprintf(text, sizeof text, "%.*g", digits, e._numberDouble());
                if (std::strtod(text, nullptr) == e._numberDouble()) break;
            }
            return text;
        }
        case mongo::String: {
            std::string quoted = "\"";
            for (const char c : std::string(e.valuestr(), e.valuestrsize() - 1)) {
                if (c == '"' || c == '\\') quoted += '\\';
                quoted += c;
            }
            return quoted + "\"";
        }
        case mongo::Object:
            return e.embeddedObject().isEmpty() ? "{}" : e.embeddedObject().toString();
        default: return "element of BSON type " + std::to_string(static_cast<int>(e.type()));
    }
}

TEST(RegisteredVocabulary, DefaultMessagesWriteTheTablesDefaults) {
    std::map<int, bson::BSONObj> written;
    for (const ContractRow& row : contract()) {
        SCOPED_TRACE(row.name + "." + row.fieldName);
        if (!written.count(row.structId)) {
            written[row.structId] = samples::namedDocument(*zvtest::created(row.structId));
        }
        const bson::BSONElement e = written[row.structId][row.fieldName];
        ASSERT_FALSE(e.eoo());
        EXPECT_EQ(zvtest::bsonTypeOf(static_cast<EXT_DATA_TYPE>(row.typeCode)), e.type());
        EXPECT_EQ(row.defaultText, tableText(e));
    }
}

// Key texts of every class, through genKey with the message's members and
// through toStream, whichever parameters the class's genKey takes.
template <class T>
std::string genKeyOf(const IData& any) {
    const T& m = dynamic_cast<const T&>(any);
    using Fn = decltype(&T::genKey);
    if constexpr (std::is_same<Fn, std::string (*)()>::value) {
        return T::genKey();
    } else if constexpr (std::is_same<Fn, std::string (*)(CAccountInfoPtr)>::value) {
        return T::genKey(m.m_accountInfo);
    } else if constexpr (std::is_same<Fn, std::string (*)(int, int, std::string, std::string,
                                                          std::string, std::string, std::string,
                                                          CAccountInfoPtr)>::value) {
        return T::genKey(m.bizDate, m.bizTime, m.fundAccount, m.stkCode, m.entrustBSName,
                         m.entrustNo, m.bizNo, m.m_accountInfo);
    } else {
        static_assert(
            std::is_same<Fn, std::string (*)(CAccountInfoPtr, int, std::string, std::string,
                                             std::string, std::string)>::value,
            "a genKey of no known form");
        return T::genKey(m.m_accountInfo, m.bizDate, m.serialNo, m.exchangeType, m.stockCode,
                         m.positionStr);
    }
}

std::map<int, std::string (*)(const IData&)> genKeyByStructId() {
    std::map<int, std::string (*)(const IData&)> table;
#define ZV_MESSAGE(Cls, StructId, KeyForm) table[StructId] = &genKeyOf<Cls>;
#define ZV_PUSH(Cls, StructId, Base, BaseStructId) table[StructId] = &genKeyOf<Cls>;
#include "zelvane/messages/links.def"
    return table;
}

TEST(RegisteredVocabulary, KeysFollowTheTablesKeyForm) {
    const std::string sep = "____";
    // The table's key form of each class, and its members by name.
    std::map<int, std::string> form;
    std::map<int, std::map<std::string, const ContractRow*> > members;
    const std::vector<ContractRow> rows = contract();
    for (const ContractRow& row : rows) {
        form[row.structId] = row.keyForm;
        members[row.structId][row.fieldName] = &row;
    }
    const std::map<int, std::string (*)(const IData&)> genKeys = genKeyByStructId();
    ASSERT_EQ(form.size(), genKeys.size());
    for (const auto& type : form) {
        SCOPED_TRACE(members[type.first].begin()->second->name + " " + type.second);
        // Every member filled: texts with their own name, numbers with their
        // position (negative on odd ones), the account record with a branch
        // and a fund account.
        const boost::shared_ptr<IData> msg = zvtest::created(type.first);
        std::map<std::string, std::string> text;
        const std::vector<FieldDes>& fields = msg->getStructDes().fieldList();
        for (std::size_t i = 0; i < fields.size(); ++i) {
            const FieldDes& f = fields[i];
            const int n = (i % 2 ? -1 : 1) * static_cast<int>(i + 1);
            switch (f.type()) {
                case EXT_DATA_TYPE_INT: zvtest::memberAt<int>(*msg, f) = n; break;
                case EXT_DATA_TYPE_STRING:
                    zvtest::memberAt<std::string>(*msg, f) = f.fieldName() + "!";
                    break;
                case EXT_DATA_TYPE_ACCOUNTINFO: {
                    CAccountInfoPtr record(new CAccountInfo);
                    record->branchNo = "8888";
                    record->fundAccount = f.fieldName();
                    zvtest::memberAt<CAccountInfoPtr>(*msg, f) = record;
                    break;
                }
                default: continue;
            }
            text[f.fieldName()] = f.type() == EXT_DATA_TYPE_INT      ? std::to_string(n)
                                  : f.type() == EXT_DATA_TYPE_STRING ? f.fieldName() + "!"
                                                                     : "8888:" + f.fieldName();
        }
        std::string expected;
        if (type.second == "AccountKey") {
            expected = text.at("m_accountInfo");
        } else if (type.second == "DeliveryKey") {
            for (const char* part : {"bizDate", "bizTime", "fundAccount", "stkCode",
                                     "entrustBSName", "entrustNo", "bizNo"}) {
                expected += text.at(part) + sep;
            }
            expected += text.at("m_accountInfo");
        } else if (type.second == "FundFlowKey") {
            expected = text.at("m_accountInfo");
            for (const char* part :
                 {"bizDate", "serialNo", "exchangeType", "stockCode", "positionStr"}) {
                expected += sep + text.at(part);
            }
        } else {
            ASSERT_EQ("EmptyKey", type.second);
        }
        std::ostringstream os;
        msg->toStream(os);
        EXPECT_EQ(expected, os.str());
        EXPECT_EQ(expected, genKeys.at(type.first)(*msg));
    }
}

TEST(RegisteredVocabulary, DictionaryIsInStructIdOrder) {
    std::vector<int> ids;
#define ZV_MESSAGE(Cls, StructId, KeyForm) ids.push_back(StructId);
#define ZV_PUSH(Cls, StructId, Base, BaseStructId) ids.push_back(StructId);
#include "zelvane/messages/links.def"
    ASSERT_EQ(static_cast<std::size_t>(vocabulary::kClasses), ids.size());
    for (std::size_t i = 1; i < ids.size(); ++i) EXPECT_LT(ids[i - 1], ids[i]);
    EXPECT_EQ(11301, ids.front());
    EXPECT_EQ(19031, ids.back());
}

TEST(RegisteredVocabulary, OffsetsLocateTheMembers) {
    HGTLoginResp resp;
    const char* base = reinterpret_cast<const char*>(&resp);
    EXPECT_EQ(reinterpret_cast<const char*>(&resp.success) - base, resp.getOffset(1130201));
    EXPECT_EQ(reinterpret_cast<const char*>(&resp.fundAccount) - base, resp.getOffset(1130206));
    EXPECT_EQ(-1, resp.getOffset(1130207));
    HGTLoginReq req;
    EXPECT_EQ(reinterpret_cast<const char*>(&req.accountType) - reinterpret_cast<const char*>(&req),
              zvtest::fieldOf(1130101).offset());
    // In every type they grow with the field number, from the first member
    // after the IData part on.
    for (int id : TypeManager::instance()->structIds()) {
        const std::vector<FieldDes>& fields = zvtest::registeredType(id).fieldList();
        ASSERT_FALSE(fields.empty()) << id;
        EXPECT_EQ(static_cast<int>(sizeof(IData)), fields.front().offset()) << id;
        for (std::size_t i = 1; i < fields.size(); ++i) {
            EXPECT_LT(fields[i - 1].offset(), fields[i].offset()) << fields[i].fieldId();
        }
    }
}

TEST(RegisteredVocabulary, EveryFieldHasAParserOfItsOwn) {
    std::set<const IFieldParse*> seen;
    for (int id : TypeManager::instance()->structIds()) {
        const StructDes& desc = zvtest::registeredType(id);
        if (desc.parentId() != -1) continue;  // the pushes share their base's parsers
        for (const FieldDes& f : desc.fieldList()) {
            EXPECT_TRUE(seen.insert(f.parser().get()).second) << f.fieldId();
        }
    }
    EXPECT_EQ(static_cast<std::size_t>(vocabulary::kFieldParsers), seen.size())
        << "one per field and per field of the account record";
    // Each the parser class of its own member, even where two classes have a
    // member of one name.
    const IFieldParse& loginType = *zvtest::fieldOf(1130101).parser();
    const IFieldParse& requestBranch = *zvtest::fieldOf(1130102).parser();
    const IFieldParse& responseBranch = *zvtest::fieldOf(1130203).parser();
    EXPECT_EQ(typeid(HGTLoginReq_accountType), typeid(loginType));
    EXPECT_EQ(typeid(HGTLoginReq_branchNo), typeid(requestBranch));
    EXPECT_EQ(typeid(HGTLoginResp_branchNo), typeid(responseBranch));
}

TEST(RegisteredVocabulary, TradePushesShareTheResponseDescriptors) {
    const std::pair<int, int> pushes[] = {{11354, 11328}, {19025, 19022}};
    for (const auto& push : pushes) {
        const StructDes* desc = TypeManager::instance()->findType(push.first);
        const StructDes* base = TypeManager::instance()->findType(push.second);
        ASSERT_TRUE(desc && base);
        EXPECT_EQ(push.second, desc->parentId());
        const int fields = vocabulary::fieldsOf(push.second);
        ASSERT_EQ(static_cast<std::size_t>(fields), desc->fieldCount());
        ASSERT_EQ(static_cast<std::size_t>(fields), base->fieldCount());
        for (std::size_t i = 0; i < desc->fieldCount(); ++i) {
            EXPECT_EQ(base->fieldList()[i].fieldId(), desc->fieldList()[i].fieldId());
            EXPECT_EQ(base->fieldList()[i].parser().get(), desc->fieldList()[i].parser().get());
        }
        EXPECT_EQ(push.second * 100 + 1, desc->fieldList().front().fieldId());
        EXPECT_EQ(push.second * 100 + fields, desc->fieldList().back().fieldId());
    }
}

TEST(RegisteredVocabulary, SecondRegistrationChangesNothing) {
    const std::vector<int> before = TypeManager::instance()->structIds();
    const StructDes* registered = TypeManager::instance()->findType(11301);
    const IFieldParse* parser = HGTLoginReq::s_desc.fieldList().front().parser().get();
    EXPECT_EQ(0, regist_HGTCommon());
    EXPECT_EQ(0, regist_SgtCommon());
    EXPECT_EQ(before, TypeManager::instance()->structIds());
    EXPECT_EQ(registered, TypeManager::instance()->findType(11301));
    EXPECT_EQ(parser, HGTLoginReq::s_desc.fieldList().front().parser().get());
}

}  // namespace
