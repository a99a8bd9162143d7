// The default run's report when a type does not survive its round trip: the
// type's line says so and the report fails. In a process of its own, as it
// registers a faulty type next to both links.

#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "host/vocabulary.h"
#include "vocabulary_counts.h"
#include "zelvane/connect.h"

using namespace zelvane;

namespace {

// A message whose one field reads back one more than was written.
struct Skewed : IData {
    int value = 0;
    static StructDes s_desc;
    const StructDes& getStructDes() const override { return s_desc; }
    boost::shared_ptr<IData> copy() const override {
        return boost::shared_ptr<IData>(new Skewed(*this));
    }
    std::ostringstream& toStream(std::ostringstream& os) const override { return os; }
    std::ostringstream& toLogStream(std::ostringstream& os) const override { return os; }
};
StructDes Skewed::s_desc;

int& valueOf(IData* msg) { return static_cast<Skewed*>(msg)->value; }
int valueOf(const IData* msg) { return static_cast<const Skewed*>(msg)->value; }

class OffByOne final : public IFieldParse {
public:
    void fromBson(IData* msg, const bson::BSONElement& e) const override {
        if (e.isNumber()) valueOf(msg) = e.numberInt() + 1;
    }
    void toBson(bson::BSONObjBuilder& b, const IData* msg) const override {
        b.append("value", valueOf(msg));
    }
    void toBsonIfChanged(bson::BSONObjBuilder& b, const IData* msg, const bool&) const override {
        b.append("0", valueOf(msg));
    }
    bool isEqual(const IData* a, const IData* b) const override { return valueOf(a) == valueOf(b); }
    void assign(IData* dst, const IData* src) const override { valueOf(dst) = valueOf(src); }
};

class SkewedCreator final : public IDataCreator {
public:
    boost::shared_ptr<IData> createFromBsonV1(bson::BSONObjIterator& it) const override {
        boost::shared_ptr<IData> msg(new Skewed);
        msg->bsonValueFromObj_v1(it);
        return msg;
    }
    boost::shared_ptr<IData> createFromBsonV2(bson::BSONObjIterator& it) const override {
        boost::shared_ptr<IData> msg(new Skewed);
        msg->bsonValueFromObj_v2(it);
        return msg;
    }
    boost::shared_ptr<IData> create() const override {
        return boost::shared_ptr<IData>(new Skewed);
    }
};

TEST(RoundTripReport, AFaultyTypeFailsTheReport) {
    regist_HGTCommon();
    regist_SgtCommon();
    StructDes::FieldMap fields;
    fields.emplace(9900101, FieldDes(9900101, EXT_DATA_TYPE_INT, "", 1.0, 0, -1, "", "int", {}, {},
                                     "value", boost::shared_ptr<IFieldParse>(new OffByOne),
                                     static_cast<int>(sizeof(IData)), false));
    Skewed::s_desc = StructDes(99001, -1, "Skewed", fields);
    TypeManager::instance()->registerType(Skewed::s_desc,
                                          boost::shared_ptr<IDataCreator>(new SkewedCreator));

    std::ostringstream report;
    EXPECT_FALSE(host::writeRoundTripReport(report));
    std::string skewedLine, lastLine;
    std::size_t passed = 0;
    std::istringstream lines(report.str());
    for (std::string line; std::getline(lines, line);) {
        if (line.find("Skewed") != std::string::npos) skewedLine = line;
        if (line.find(" ok      ok") != std::string::npos) ++passed;
        if (!line.empty()) lastLine = line;
    }
    EXPECT_NE(std::string::npos, skewedLine.find("99001")) << skewedLine;
    EXPECT_NE(std::string::npos, skewedLine.find("FAILED  FAILED")) << skewedLine;
    EXPECT_NE(std::string::npos, skewedLine.find("named form did not read back the same"))
        << skewedLine;
    using zvtest::vocabulary::kClasses;
    using zvtest::vocabulary::kRegisteredTypes;
    EXPECT_EQ(static_cast<std::size_t>(kRegisteredTypes), passed) << report.str();
    EXPECT_EQ(std::to_string(kClasses) +
                  " message types and 1 account record and 1 other type: 1 of " +
                  std::to_string(kRegisteredTypes + 1) + " round trips FAILED",
              lastLine);
}

}  // namespace
