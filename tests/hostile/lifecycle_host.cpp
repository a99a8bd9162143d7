// A host that links only the framework: it loads the message library with
// dlopen, looks its entry points up by their C++ names, uses every type,
// releases what it made, unloads the library and exits with messages still
// alive. The steps build on each other and run in order in one process.
//
//   zv_lifecycle_host PATH_TO_libzelvane_connect.so

#include <dlfcn.h>

#include <cstdio>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <boost/weak_ptr.hpp>

#include "host/samples.h"
#include "test_support.h"
#include "vocabulary_counts.h"
#include "zelvane/common/account_info.h"
#include "zelvane/framework/framework.h"

using namespace zelvane;

namespace {

std::string g_library;
void* g_handle = nullptr;

// Held past the end of main: destroyed among the static objects at exit, after
// the library's own.
boost::shared_ptr<IData> g_liveMessage;
boost::shared_ptr<IData> g_liveRecord;

// Mangled names of the entry points and of a few class members.
const char kRegistHGT[] = "_ZN7zelvane16regist_HGTCommonEv";
const char kRegistSgt[] = "_ZN7zelvane16regist_SgtCommonEv";
const char kLoginReqDesc[] = "_ZN7zelvane11HGTLoginReq6s_descE";
const char kPushDesc[] = "_ZN7zelvane19HGTPushBusinessResp6s_descE";
const char kSgtLoginReqDesc[] = "_ZN7zelvane11SgtLoginReq6s_descE";
const char kLoginReqKey[] = "_ZN7zelvane11HGTLoginReq6genKeyB5cxx11Ev";
const char kClientDebtKey[] =
    "_ZN7zelvane21HGTQueryClientDebtReq6genKeyB5cxx11EN5boost10shared_ptrINS_12CAccountInfoEEE";
const char kDeliveryKey[] =
    "_ZN7zelvane20HGTQueryDeliveryResp6genKeyEiiNSt7__cxx1112basic_stringIcSt11char_"
    "traitsIcESaIcEEES6_"
    "S6_S6_S6_N5boost10shared_ptrINS_12CAccountInfoEEE";

typedef int (*RegistFn)();
typedef std::string (*EmptyKeyFn)();
typedef std::string (*AccountKeyFn)(CAccountInfoPtr);
typedef std::string (*DeliveryKeyFn)(int, int, std::string, std::string, std::string, std::string,
                                     std::string, CAccountInfoPtr);

template <class T>
T symbol(const char* name) {
    void* p = dlsym(g_handle, name);
    if (p == nullptr) throw std::runtime_error(std::string("no symbol ") + name);
    return reinterpret_cast<T>(p);
}

bool loaded() {
    void* h = dlopen(g_library.c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (h != nullptr) dlclose(h);
    return h != nullptr;
}

// Descriptor address and parser addresses of every registered type.
std::vector<const void*> registrySnapshot() {
    std::vector<const void*> out;
    for (int id : TypeManager::instance()->structIds()) {
        const StructDes& desc = zvtest::registeredType(id);
        out.push_back(&desc);
        for (const FieldDes& f : desc.fieldList()) out.push_back(f.parser().get());
    }
    return out;
}

TEST(Lifecycle, NothingOfTheLibraryBeforeItIsLoaded) {
    EXPECT_FALSE(loaded());
    EXPECT_TRUE(TypeManager::instance()->structIds().empty()) << "the account record comes with it";
}

TEST(Lifecycle, LoadedButNotRegistered) {
    g_handle = dlopen(g_library.c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(nullptr, g_handle) << dlerror();
    // Only the account record registers itself at load.
    EXPECT_EQ(std::vector<int>{zvtest::vocabulary::kAccountRecordStructId},
              TypeManager::instance()->structIds());
    for (const char* name : {kLoginReqDesc, kPushDesc, kSgtLoginReqDesc}) {
        const StructDes& desc = *symbol<const StructDes*>(name);
        EXPECT_EQ(-1, desc.structId()) << name;
        EXPECT_EQ(-1, desc.parentId()) << name;
        EXPECT_EQ("", desc.name()) << name;
        EXPECT_TRUE(desc.fieldList().empty()) << name;
    }
    EXPECT_EQ(nullptr, TypeManager::instance()->findType(11301));
    EXPECT_FALSE(TypeManager::instance()->create(11301));
    const char empty[] = {5, 0, 0, 0, 0};
    EXPECT_FALSE(TypeManager::instance()->createFromBytes(11301, empty, 5, DocumentForm::Named));

    // Keys work already, and so do account records as values. (The host
    // knows the record's class only by name: everything goes through IData.)
    EXPECT_EQ("", symbol<EmptyKeyFn>(kLoginReqKey)());
    EXPECT_EQ("", symbol<AccountKeyFn>(kClientDebtKey)(CAccountInfoPtr()));
    EXPECT_EQ(
        "1____2____f____s____b____e____n____",
        symbol<DeliveryKeyFn>(kDeliveryKey)(1, 2, "f", "s", "b", "e", "n", CAccountInfoPtr()));
    const boost::shared_ptr<IData> record = TypeManager::instance()->create(504);
    ASSERT_TRUE(record);
    bson::BSONObjBuilder fields;
    fields.append("branchNo", "B");
    fields.append("fundAccount", "F");
    record->bsonValueFromObj(fields.obj());
    EXPECT_EQ("B:F", zvtest::keyText(*record));
    const boost::shared_ptr<IData> copied = record->copy();
    EXPECT_TRUE(copied->isEqual(record.get()));
    EXPECT_EQ("B:F", zvtest::keyText(*copied));
}

TEST(Lifecycle, RegistrationFillsTheDescriptors) {
    namespace vocabulary = zvtest::vocabulary;
    constexpr int hgtClasses = vocabulary::countsOf(vocabulary::linkNamed("HGT")).classes;
    EXPECT_EQ(0, symbol<RegistFn>(kRegistHGT)());
    EXPECT_EQ(static_cast<std::size_t>(hgtClasses + 1), TypeManager::instance()->structIds().size())
        << "the Shanghai link and the account record";
    EXPECT_EQ(0, symbol<RegistFn>(kRegistSgt)());
    EXPECT_EQ(static_cast<std::size_t>(vocabulary::kRegisteredTypes),
              TypeManager::instance()->structIds().size());
    const StructDes& login = *symbol<const StructDes*>(kLoginReqDesc);
    EXPECT_EQ(11301, login.structId());
    ASSERT_FALSE(login.fieldList().empty());
    EXPECT_EQ(login.fieldList()[0].parser().get(),
              zvtest::registeredType(11301).fieldList()[0].parser().get())
        << "messages of the class use the registered parsers";
    EXPECT_EQ(11328, symbol<const StructDes*>(kPushDesc)->parentId());
}

TEST(Lifecycle, RegistrationTwiceChangesNothing) {
    const std::vector<const void*> before = registrySnapshot();
    EXPECT_EQ(0, symbol<RegistFn>(kRegistHGT)());
    EXPECT_EQ(0, symbol<RegistFn>(kRegistSgt)());
    EXPECT_EQ(before, registrySnapshot());
}

TEST(Lifecycle, EveryTypeIsUsedAndReleased) {
    std::vector<boost::weak_ptr<IData> > made;
    {
        for (int id : TypeManager::instance()->structIds()) {
            const boost::shared_ptr<IData> fresh = TypeManager::instance()->create(id);
            const boost::shared_ptr<IData> sample = samples::sampleMessage(id);
            ASSERT_TRUE(fresh && sample) << id;
            EXPECT_EQ(id, fresh->getStructDes().structId());
            const samples::RoundTrip trip = samples::roundTrip(*sample);
            EXPECT_TRUE(trip.named && trip.compact) << id << ": " << trip.detail;
            const boost::shared_ptr<IData> copied = sample->copy();
            EXPECT_TRUE(copied->isEqual(sample.get())) << id;
            fresh->assign(copied.get());
            EXPECT_EQ(zvtest::keyText(*sample), zvtest::keyText(*fresh)) << id;
            EXPECT_EQ(id, sample->toBsonWithBson()["_typeId"].numberInt());
            made.push_back(fresh);
            made.push_back(sample);
            made.push_back(copied);
        }
    }
    for (const boost::weak_ptr<IData>& m : made)
        EXPECT_TRUE(m.expired()) << "something kept a message";
}

TEST(Lifecycle, UnloadingLeavesTheLibraryMappedAndTheTypesUsable) {
    ASSERT_EQ(0, dlclose(g_handle)) << dlerror();
    g_handle = nullptr;
    // Linked with -z nodelete: the framework holds parsers and creators whose
    // code lives in the library.
    EXPECT_TRUE(loaded());
    for (int id : {11301, 11354, 19025, 504}) {
        const boost::shared_ptr<IData> sample = samples::sampleMessage(id);
        ASSERT_TRUE(sample) << id;
        const samples::RoundTrip trip = samples::roundTrip(*sample);
        EXPECT_TRUE(trip.named && trip.compact) << id << ": " << trip.detail;
    }
    // Loaded again, it is the same library, registered once.
    g_handle = dlopen(g_library.c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(nullptr, g_handle) << dlerror();
    const std::vector<const void*> before = registrySnapshot();
    EXPECT_EQ(0, symbol<RegistFn>(kRegistHGT)());
    EXPECT_EQ(before, registrySnapshot());
    EXPECT_EQ(0, dlclose(g_handle));
    g_handle = nullptr;
}

TEST(Lifecycle, MessagesOutliveMain) {
    g_liveMessage = samples::sampleMessage(11356);
    g_liveRecord = TypeManager::instance()->create(504);
    static const boost::shared_ptr<IData> localLive = samples::sampleMessage(19025);
    ASSERT_TRUE(g_liveMessage && g_liveRecord && localLive);
    // Nothing more to check here: the process must exit cleanly.
}

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: zv_lifecycle_host PATH_TO_libzelvane_connect.so\n");
        return 2;
    }
    g_library = argv[1];
    return RUN_ALL_TESTS();
}
