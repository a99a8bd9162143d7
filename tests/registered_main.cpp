// Test main: both links and the Lua entry points are set up once, as a host
// does after loading the library, before any test runs.

#include <gtest/gtest.h>

#include "zelvane/connect.h"

namespace {

class RegisteredVocabulary : public ::testing::Environment {
public:
    void SetUp() override {
        ASSERT_EQ(0, zelvane::regist_HGTCommon());
        ASSERT_EQ(0, zelvane::regist_SgtCommon());
    }
};

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::AddGlobalTestEnvironment(new RegisteredVocabulary);
    return RUN_ALL_TESTS();
}
