// The first registration raced by many threads, in a process of its own: each
// call returns only when its link is completely registered.

#include <atomic>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <lua5.1/lua.hpp>

#include "zelvane/connect.h"

using namespace zelvane;

namespace {

typedef std::vector<std::pair<const StructDes*, int> > Link;

// Every class of a link with its struct id, from its dictionary.
Link classesOf(bool shanghai) {
    Link link;
#define ZV_MESSAGE(Cls, StructId, KeyForm) link.emplace_back(&Cls::s_desc, StructId);
#define ZV_PUSH(Cls, StructId, Base, BaseStructId) link.emplace_back(&Cls::s_desc, StructId);
#include "zelvane/messages/pattern/dictionary_rows.h"
    if (shanghai) {
#include "zelvane/messages/hgt/hgt_messages.def"
    } else {
#include "zelvane/messages/sgt/sgt_messages.def"
    }
#include "zelvane/messages/pattern/dictionary_rows_end.h"
    return link;
}

// How many classes of the link hold their registered descriptor and are
// made by the type manager, which another thread may still be filling with
// the other link's types.
int registeredOf(const Link& link) {
    int count = 0;
    for (const auto& type : link) {
        const boost::shared_ptr<IData> made = TypeManager::instance()->create(type.second);
        if (type.first->structId() == type.second && type.first->fieldCount() > 0 && made &&
            &made->getStructDes() == type.first) {
            ++count;
        }
    }
    return count;
}

TEST(RacingRegistration, EveryCallReturnsWithItsLinkComplete) {
    const Link hgt = classesOf(true);
    const Link sgt = classesOf(false);
    ASSERT_EQ(58u, hgt.size());
    ASSERT_EQ(31u, sgt.size());
    const int threads = 8;
    std::atomic<int> waiting(threads);
    std::vector<int> seenHgt(threads), seenSgt(threads), results(threads * 2, -1);
    std::vector<char> lua(threads * 2);
    std::vector<std::thread> pool;
    for (int t = 0; t < threads; ++t) {
        pool.emplace_back([&, t] {
            lua_State* L = luaL_newstate();
            --waiting;
            while (waiting.load() > 0) {
            }
            // Half the threads start with each link.
            for (int step = 0; step < 2; ++step) {
                if ((t + step) % 2 == 0) {
                    results[t * 2 + step] = regist_HGTCommon();
                    seenHgt[t] = registeredOf(hgt);
                    lua[t * 2 + step] = init_HGTCommon(L);
                } else {
                    results[t * 2 + step] = regist_SgtCommon();
                    seenSgt[t] = registeredOf(sgt);
                    lua[t * 2 + step] = init_SgtCommon(L);
                }
            }
            lua_close(L);
        });
    }
    for (std::thread& thread : pool) thread.join();
    for (int t = 0; t < threads; ++t) {
        EXPECT_EQ(58, seenHgt[t]) << "thread " << t;
        EXPECT_EQ(31, seenSgt[t]) << "thread " << t;
        EXPECT_EQ(0, results[t * 2]);
        EXPECT_EQ(0, results[t * 2 + 1]);
        EXPECT_TRUE(lua[t * 2] && lua[t * 2 + 1]);
    }
    // Once every call has returned, each type is registered exactly once.
    for (const Link* link : {&hgt, &sgt}) {
        for (const auto& type : *link) {
            const StructDes* desc = TypeManager::instance()->findType(type.second);
            ASSERT_NE(nullptr, desc) << type.second;
            EXPECT_EQ(type.first->fieldCount(), desc->fieldCount()) << type.second;
        }
    }
    EXPECT_EQ(90u, TypeManager::instance()->structIds().size());  // with the account record
}

// A host uses the types of one link while another thread registers the
// other: lookups never see the registry half-changed.
TEST(RacingRegistration, LookupsGoOnWhileTheOtherLinkRegisters) {
    const Link hgt = classesOf(true);
    const Link sgt = classesOf(false);
    const int pairs = 4;
    std::atomic<bool> hgtReady(false);
    std::atomic<int> sgtDone(0);
    std::vector<int> missing(pairs, 0), rounds(pairs, 0), seenSgt(pairs, 0);
    std::vector<std::thread> pool;
    for (int t = 0; t < pairs; ++t) {
        pool.emplace_back([&, t] {
            regist_HGTCommon();
            hgtReady = true;
            do {
                missing[t] += static_cast<int>(hgt.size()) - registeredOf(hgt);
                ++rounds[t];
            } while (sgtDone.load() < pairs);
        });
        pool.emplace_back([&, t] {
            while (!hgtReady.load()) {
            }
            regist_SgtCommon();
            seenSgt[t] = registeredOf(sgt);
            ++sgtDone;
        });
    }
    for (std::thread& thread : pool) thread.join();
    for (int t = 0; t < pairs; ++t) {
        EXPECT_EQ(0, missing[t]) << "thread " << t << ", " << rounds[t] << " rounds";
        EXPECT_EQ(31, seenSgt[t]) << "thread " << t;
    }
}

}  // namespace
