// The first registration raced by many threads, in a process of its own: each
// call returns only when its link is completely registered.

#include <atomic>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <lua5.1/lua.hpp>

#include "vocabulary_counts.h"
#include "zelvane/connect.h"

using namespace zelvane;
namespace vocabulary = zvtest::vocabulary;

namespace {

// A link as the list of links gives it: its entry points, and every class
// with its struct id.
struct Link {
    const char* prefix;
    int (*regist)();
    bool (*init)(lua_State*);
    std::vector<std::pair<const StructDes*, int> > classes;
};

std::vector<Link> links() {
    std::vector<Link> all;
#define ZV_LINK(Prefix) \
    all.push_back(Link{#Prefix, &regist_##Prefix##Common, &init_##Prefix##Common, {}});
#define ZV_MESSAGE(Cls, StructId, KeyForm) all.back().classes.emplace_back(&Cls::s_desc, StructId);
#define ZV_PUSH(Cls, StructId, Base, BaseStructId) \
    all.back().classes.emplace_back(&Cls::s_desc, StructId);
#include "zelvane/messages/links.def"
    return all;
}

// How many classes of the link hold their registered descriptor and are
// made by the type manager, which another thread may still be filling with
// another link's types.
int registeredOf(const Link& link) {
    int count = 0;
    for (const auto& type : link.classes) {
        const boost::shared_ptr<IData> made = TypeManager::instance()->create(type.second);
        if (type.first->structId() == type.second && type.first->fieldCount() > 0 && made &&
            &made->getStructDes() == type.first) {
            ++count;
        }
    }
    return count;
}

TEST(RacingRegistration, EveryCallReturnsWithItsLinkComplete) {
    const std::vector<Link> all = links();
    const std::size_t n = all.size();
    ASSERT_EQ(static_cast<std::size_t>(vocabulary::kLinks), n);
    for (std::size_t l = 0; l < n; ++l) {
        ASSERT_EQ(static_cast<std::size_t>(vocabulary::countsOf(static_cast<int>(l)).classes),
                  all[l].classes.size())
            << all[l].prefix;
    }
    const int threads = 8;
    std::atomic<int> waiting(threads);
    // Per thread and link: the classes seen registered when its call returned,
    // the call's result, and whether the Lua entry point succeeded.
    std::vector<std::vector<int> > seen(threads, std::vector<int>(n, -1));
    std::vector<std::vector<int> > results(threads, std::vector<int>(n, -1));
    std::vector<std::vector<char> > lua(threads, std::vector<char>(n, 0));
    std::vector<std::thread> pool;
    for (int t = 0; t < threads; ++t) {
        pool.emplace_back([&, t] {
            lua_State* L = luaL_newstate();
            --waiting;
            while (waiting.load() > 0) {
            }
            // Every link, the threads starting with different ones.
            for (std::size_t step = 0; step < n; ++step) {
                const std::size_t l = (static_cast<std::size_t>(t) + step) % n;
                results[t][l] = all[l].regist();
                seen[t][l] = registeredOf(all[l]);
                lua[t][l] = all[l].init(L);
            }
            lua_close(L);
        });
    }
    for (std::thread& thread : pool) thread.join();
    for (int t = 0; t < threads; ++t) {
        for (std::size_t l = 0; l < n; ++l) {
            SCOPED_TRACE(std::string(all[l].prefix) + ", thread " + std::to_string(t));
            EXPECT_EQ(static_cast<int>(all[l].classes.size()), seen[t][l]);
            EXPECT_EQ(0, results[t][l]);
            EXPECT_TRUE(lua[t][l]);
        }
    }
    // Once every call has returned, each type is registered exactly once.
    for (const Link& link : all) {
        for (const auto& type : link.classes) {
            const StructDes* desc = TypeManager::instance()->findType(type.second);
            ASSERT_NE(nullptr, desc) << type.second;
            EXPECT_EQ(type.first->fieldCount(), desc->fieldCount()) << type.second;
        }
    }
    EXPECT_EQ(static_cast<std::size_t>(vocabulary::kRegisteredTypes),
              TypeManager::instance()->structIds().size())
        << "with the account record";
}

// A host uses the types of the first link while other threads register the
// others: lookups never see the registry half-changed.
TEST(RacingRegistration, LookupsGoOnWhileTheOtherLinksRegister) {
    const std::vector<Link> all = links();
    ASSERT_LE(2u, all.size());
    const Link& first = all.front();
    const int pairs = 4;
    std::atomic<bool> firstReady(false);
    std::atomic<int> othersDone(0);
    std::vector<int> missing(pairs, 0), rounds(pairs, 0);
    std::vector<std::vector<int> > seen(pairs, std::vector<int>(all.size(), -1));
    std::vector<std::thread> pool;
    for (int t = 0; t < pairs; ++t) {
        pool.emplace_back([&, t] {
            first.regist();
            firstReady = true;
            do {
                missing[t] += static_cast<int>(first.classes.size()) - registeredOf(first);
                ++rounds[t];
            } while (othersDone.load() < pairs);
        });
        pool.emplace_back([&, t] {
            while (!firstReady.load()) {
            }
            for (std::size_t l = 1; l < all.size(); ++l) {
                all[l].regist();
                seen[t][l] = registeredOf(all[l]);
            }
            ++othersDone;
        });
    }
    for (std::thread& thread : pool) thread.join();
    for (int t = 0; t < pairs; ++t) {
        EXPECT_EQ(0, missing[t]) << "thread " << t << ", " << rounds[t] << " rounds";
        for (std::size_t l = 1; l < all.size(); ++l) {
            EXPECT_EQ(static_cast<int>(all[l].classes.size()), seen[t][l])
                << all[l].prefix << ", thread " << t;
        }
    }
}

}  // namespace
