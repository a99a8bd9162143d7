// A trade push carries exactly its base's fields, the same parser objects:
// assignment and comparison between the two work field by field, in both
// directions, as between two messages of one class. Other field lists are
// still refused.

#include <stdexcept>

#include "test_support.h"

using namespace zelvane;

namespace {

struct PushAndBase {
    int push;
    int base;
};
const PushAndBase kPairs[] = {{11354, 11328}, {19025, 19022}};

TEST(PushAndBase, AssignAndCompareFieldByFieldBothWays) {
    for (const PushAndBase& pair : kPairs) {
        for (const auto& [from, to] :
             {std::make_pair(pair.push, pair.base), std::make_pair(pair.base, pair.push)}) {
            SCOPED_TRACE(std::to_string(from) + " into " + std::to_string(to));
            const boost::shared_ptr<IData> source = zvtest::sampled(from);
            const boost::shared_ptr<IData> target = zvtest::created(to);
            EXPECT_FALSE(target->isEqual(source.get()));
            EXPECT_FALSE(source->isEqual(target.get()));

            target->assign(source.get());
            EXPECT_TRUE(
                samples::namedDocument(*target).binaryEqual(samples::namedDocument(*source)));
            EXPECT_TRUE(target->isEqual(source.get()));
            EXPECT_TRUE(source->isEqual(target.get()));
            EXPECT_EQ(to, target->getStructDes().structId()) << "the target keeps its own type";

            // One field apart, in either direction of the comparison.
            const FieldDes& last = target->getStructDes().fieldList().back();
            bson::BSONObjBuilder b;
            b.append(last.fieldName(), "changed");
            target->bsonValueFromObj(b.obj());
            EXPECT_FALSE(target->isEqual(source.get()));
            EXPECT_FALSE(source->isEqual(target.get()));
        }
    }
}

TEST(PushAndBase, TheClassOperatorsTakeAPush) {
    const boost::shared_ptr<IData> sample = zvtest::sampled(11354);
    const HGTPushBusinessResp& push = static_cast<const HGTPushBusinessResp&>(*sample);
    HGTQueryBusinessResp r;
    EXPECT_FALSE(r == push);
    r = push;
    EXPECT_TRUE(r == push);
    EXPECT_EQ(push.positionStr, r.positionStr);
    r.positionStr += "x";
    EXPECT_FALSE(r == push);

    const boost::shared_ptr<IData> sgtSample = zvtest::sampled(19025);
    const SgtPushBusinessResp& sgtPush = static_cast<const SgtPushBusinessResp&>(*sgtSample);
    SgtQueryBusinessResp s;
    s = sgtPush;
    EXPECT_TRUE(s == sgtPush);
}

TEST(PushAndBase, OtherFieldListsAreStillRefused) {
    // The other link's trade response and push have the same field count and
    // names, but the parsers of another type; a login request has other fields.
    const struct {
        int target;
        int source;
    } refused[] = {{11328, 19022}, {11354, 19025}, {19022, 11354}, {11328, 11301}};
    for (const auto& c : refused) {
        SCOPED_TRACE(std::to_string(c.source) + " into " + std::to_string(c.target));
        const boost::shared_ptr<IData> source = zvtest::sampled(c.source);
        const boost::shared_ptr<IData> target = zvtest::sampled(c.target);
        const bson::BSONObj before = samples::namedDocument(*target).getOwned();
        EXPECT_THROW(target->assign(source.get()), std::invalid_argument);
        EXPECT_TRUE(samples::namedDocument(*target).binaryEqual(before));
        EXPECT_FALSE(target->isEqual(source.get()));
        EXPECT_FALSE(source->isEqual(target.get()));
    }
}

}  // namespace
