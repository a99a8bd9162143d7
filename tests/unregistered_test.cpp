// Before the host registers anything: messages work as values, descriptors
// are the empty default, and registration then fills them. Each test runs in
// a process of its own.

#include <sstream>
#include <stdexcept>

#include <gtest/gtest.h>

#include "vocabulary_counts.h"
#include "zelvane/connect.h"

using namespace zelvane;

namespace {

TEST(BeforeRegistration, DescriptorsAreTheEmptyDefault) {
    for (const StructDes* desc :
         {&HGTLoginReq::s_desc, &HGTPushBusinessResp::s_desc, &SgtQueryDeliveryResp::s_desc}) {
        EXPECT_EQ(-1, desc->structId());
        EXPECT_EQ(-1, desc->parentId());
        EXPECT_EQ("", desc->name());
        EXPECT_TRUE(desc->fields().empty());
    }
    const HGTLoginReq req;
    EXPECT_EQ(&HGTLoginReq::s_desc, &req.getStructDes());
    EXPECT_EQ(nullptr, TypeManager::instance()->findType(11301));
    EXPECT_EQ(nullptr, TypeManager::instance()->findType(19001));
}

TEST(BeforeRegistration, MessagesAreUsableValues) {
    HGTQueryDeliveryResp resp;
    resp.bizDate = 1;
    const HGTQueryDeliveryResp copied(resp);
    EXPECT_EQ(1, copied.bizDate);
    EXPECT_EQ("1____2147483647________________________",
              HGTQueryDeliveryResp::genKey(copied.bizDate, copied.bizTime, copied.fundAccount,
                                           copied.stkCode, copied.entrustBSName, copied.entrustNo,
                                           copied.bizNo, copied.m_accountInfo));
    // Without a registered descriptor there are no fields to write, compare or copy.
    bson::BSONObjBuilder b;
    resp.appendElements(b);
    EXPECT_TRUE(b.obj().isEmpty());
    HGTQueryDeliveryResp other;
    other = resp;
    EXPECT_EQ(2147483647, other.bizDate);
    EXPECT_TRUE(other == resp);
    // Two types without fields are still two types.
    const SgtQueryDeliveryResp sgt;
    EXPECT_FALSE(other.isEqual(&sgt));
    EXPECT_THROW(other.assign(&sgt), std::invalid_argument);
}

TEST(BeforeRegistration, RegistrationFillsEachLinkOnce) {
    EXPECT_EQ(0, regist_HGTCommon());
    EXPECT_EQ(11301, HGTLoginReq::s_desc.structId());
    EXPECT_EQ("HGTLoginReq", HGTLoginReq::s_desc.name());
    EXPECT_EQ(static_cast<std::size_t>(zvtest::vocabulary::fieldsOf(11301)),
              HGTLoginReq::s_desc.fields().size());
    EXPECT_EQ(-1, SgtLoginReq::s_desc.structId()) << "the links register apart";
    EXPECT_EQ(0, regist_SgtCommon());
    EXPECT_EQ(19001, SgtLoginReq::s_desc.structId());
    const std::size_t count = TypeManager::instance()->structIds().size();
    EXPECT_EQ(static_cast<std::size_t>(zvtest::vocabulary::kRegisteredTypes), count);
    EXPECT_EQ(0, regist_HGTCommon());
    EXPECT_EQ(0, regist_SgtCommon());
    EXPECT_EQ(count, TypeManager::instance()->structIds().size());
}

}  // namespace
