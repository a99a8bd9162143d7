// The type manager on its own, with host types of its test's making: lookups
// of any struct id, a creator that makes no message, and readers racing
// registrations that make the registry grow.

#include <algorithm>
#include <atomic>
#include <chrono>
#include <climits>
#include <cstdint>
#include <iostream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <bson/bson.h>
#include <gtest/gtest.h>

#include "nothing_creator.h"
#include "zelvane/framework/bson.h"
#include "zelvane/framework/type_manager.h"

using namespace zelvane;

namespace {

using zvtest::NothingCreator;

boost::shared_ptr<IDataCreator> nothingCreator() {
    return boost::shared_ptr<IDataCreator>(new NothingCreator);
}

std::string nameOf(int structId) { return "T" + std::to_string(structId); }

StructDes hostType(int structId) {
    return StructDes(structId, -1, nameOf(structId), StructDes::FieldMap());
}

// `count` ids `step` apart from `first`, each an int however far they reach.
std::vector<int> spread(int first, std::int64_t step, int count) {
    std::vector<int> ids;
    for (int k = 0; k < count; ++k) {
        ids.push_back(static_cast<int>(
            static_cast<std::uint32_t>(static_cast<std::int64_t>(first) + step * k)));
    }
    return ids;
}

TEST(TypeManagerLookups, AnyStructIdFindsItsOwnRegistration) {
    TypeManager* manager = TypeManager::instance();
    const boost::shared_ptr<IDataCreator> creator = nothingCreator();
    // Both ends of the int range, both sides of zero and of the power-of-two
    // boundaries where a run of ids may end, and ids that agree with a
    // registered one in their low bits only.
    const std::vector<int> registered = {INT_MIN,
                                         INT_MIN + 1,
                                         -(1 << 30) + 5,
                                         -257,
                                         -256,
                                         -33,
                                         -32,
                                         -17,
                                         -16,
                                         -1,
                                         0,
                                         5,
                                         15,
                                         16,
                                         31,
                                         32,
                                         255,
                                         256,
                                         1 << 20,
                                         (1 << 30) + 5,
                                         INT_MAX};
    const std::vector<int> absent = {INT_MIN + 2,
                                     INT_MIN + 16,
                                     INT_MIN + 32,
                                     INT_MIN + 256,
                                     -(1 << 30) + 4,
                                     -258,
                                     -255,
                                     -34,
                                     -31,
                                     -18,
                                     -15,
                                     -2,
                                     1,
                                     4,
                                     6,
                                     14,
                                     17,
                                     30,
                                     33,
                                     254,
                                     257,
                                     5 + 16,
                                     5 + 32,
                                     5 + 64,
                                     5 + 256,
                                     5 + (1 << 16),
                                     5 + (1 << 29),
                                     (1 << 20) + 16,
                                     (1 << 20) + 256,
                                     (1 << 30) + 4,
                                     (1 << 30) + 6,
                                     INT_MAX - 1,
                                     INT_MAX - 16,
                                     INT_MAX - 256};
    for (int id : registered) manager->registerType(hostType(id), creator);

    const auto expectRegistered = [&](const char* when) {
        for (int id : registered) {
            const StructDes* desc = manager->findType(id);
            ASSERT_NE(nullptr, desc) << id << ", " << when;
            EXPECT_EQ(id, desc->structId()) << when;
            EXPECT_EQ(nameOf(id), desc->name()) << when;
            EXPECT_EQ(creator.get(), manager->findCreator(id).get()) << id << ", " << when;
        }
        for (int id : absent) {
            EXPECT_EQ(nullptr, manager->findType(id)) << id << ", " << when;
            EXPECT_FALSE(manager->findCreator(id)) << id << ", " << when;
        }
    };
    expectRegistered("alone");

    // Listed ascending, negative ids first.
    const std::vector<int> ids = manager->structIds();
    EXPECT_TRUE(std::is_sorted(ids.begin(), ids.end()));
    std::vector<int> listed;
    for (int id : ids) {
        if (std::find(registered.begin(), registered.end(), id) != registered.end() ||
            std::find(absent.begin(), absent.end(), id) != absent.end()) {
            listed.push_back(id);
        }
    }
    std::vector<int> expected = registered;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(expected, listed);

    // Registered again, each keeps its first registration; and what was
    // handed out stays where it was while thousands of ids join around it.
    std::vector<const StructDes*> handedOut;
    for (int id : registered) handedOut.push_back(manager->findType(id));
    const boost::shared_ptr<IDataCreator> other = nothingCreator();
    for (int id : registered) {
        manager->registerType(StructDes(id, -1, "again", StructDes::FieldMap()), other);
    }
    const std::vector<int> more = spread(INT_MIN + 1000, 1000003, 4000);
    for (int id : more) manager->registerType(hostType(id), other);
    for (std::size_t i = 0; i < registered.size(); ++i) {
        EXPECT_EQ(handedOut[i], manager->findType(registered[i])) << registered[i];
    }
    expectRegistered("among thousands more");
    for (int id : more) {
        const StructDes* desc = manager->findType(id);
        ASSERT_NE(nullptr, desc) << id;
        EXPECT_EQ(nameOf(id), desc->name());
        EXPECT_EQ(nullptr, manager->findType(id + 1)) << id + 1;
    }
}

TEST(TypeManagerRegistration, AnEmptyCreatorIsRefusedAndChangesNothing) {
    TypeManager* manager = TypeManager::instance();
    // One id in the table of small ids, one in the hashed pages, and one
    // already registered with a creator.
    const int kKept = 800003;
    manager->registerType(hostType(kKept), nothingCreator());
    const std::vector<int> before = manager->structIds();
    for (int id : {800001, 40001, kKept}) {
        SCOPED_TRACE(id);
        try {
            manager->registerType(StructDes(id, -1, "X", {}), boost::shared_ptr<IDataCreator>());
            ADD_FAILURE() << "an empty creator was taken";
        } catch (const std::invalid_argument& e) {
            EXPECT_NE(std::string::npos, std::string(e.what()).find(std::to_string(id)))
                << e.what();
        }
        EXPECT_FALSE(manager->create(id));
        EXPECT_EQ(id == kKept, manager->findType(id) != nullptr);
        if (id != kKept) {
            EXPECT_FALSE(manager->createFromBytes(id, "\x05\0\0\0\0", 5, DocumentForm::Compact));
        }
    }
    EXPECT_EQ(before, manager->structIds());
    EXPECT_EQ("T" + std::to_string(kKept), manager->findType(kKept)->name());
}

// The median of `rounds` timings of one lookup of each id, in ns per lookup.
double nsPerLookup(const std::vector<int>& ids) {
    TypeManager* manager = TypeManager::instance();
    std::vector<double> times;
    std::size_t found = 0;
    for (int round = 0; round < 15; ++round) {
        const auto start = std::chrono::steady_clock::now();
        for (int repeat = 0; repeat < 20; ++repeat) {
            for (int id : ids) found += manager->findType(id) != nullptr;
        }
        const std::chrono::duration<double, std::nano> took =
            std::chrono::steady_clock::now() - start;
        times.push_back(took.count() / (20.0 * static_cast<double>(ids.size())));
    }
    EXPECT_EQ(15 * 20 * ids.size(), found);
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

// Ids whose pages the plain multiplicative hash homes on one slot of every
// directory up to 2^14 slots: the top 14 bits of key * 0x9E3779B1 are those
// of the key of `near`'s page. Such a family packs into one run of slots that
// lookups of nearby keys walk from end to end.
std::vector<int> sharingAHome(int near, int count) {
    const std::uint32_t multiplier = 0x9E3779B1u;
    std::uint32_t inverse = multiplier;  // Newton's iteration for the inverse mod 2^32
    for (int i = 0; i < 5; ++i) inverse *= 2u - multiplier * inverse;
    const std::uint32_t top = (static_cast<std::uint32_t>(near) >> 4) * multiplier & 0xFFFC0000u;
    std::vector<int> ids;
    for (std::uint32_t low = 1; ids.size() < static_cast<std::size_t>(count) && low < (1u << 18);
         ++low) {
        const std::uint32_t key = (top | low) * inverse;
        // A page key is an id without its 4 slot bits, so it has 28 bits.
        if (key < (1u << 28) && key > 0x1000u) ids.push_back(static_cast<int>(key << 4 | 5));
    }
    return ids;
}

TEST(TypeManagerLookups, IdsThatShareAHomeSlowNoLookupDown) {
    TypeManager* manager = TypeManager::instance();
    // A link's own run of ids, and the same run where ids are hashed.
    for (int first : {11301, 611301}) {
        SCOPED_TRACE(first);
        const std::vector<int> run = spread(first, 1, 58);
        const std::vector<int> family = sharingAHome(first, 2048);
        ASSERT_EQ(2048u, family.size());
        for (int id : run) manager->registerType(hostType(id), nothingCreator());
        const double alone = nsPerLookup(run);
        for (int id : family) manager->registerType(hostType(id), nothingCreator());
        const double withFamily = nsPerLookup(run);
        const double ofFamily = nsPerLookup(family);
        std::cout << "ns per lookup from " << first << ": the run " << alone << " alone, "
                  << withFamily << " beside the family, the family's own " << ofFamily << "\n";
        // Packed, the run's lookups walked hundreds of slots: a hundred times slower.
        EXPECT_LT(withFamily, 4 * alone + 5);
        EXPECT_LT(ofFamily, 20 * alone + 20);
    }
}

// Bytes of libbson's making, and what it says of them.
std::vector<char> bytesOf(const bson_t* doc) {
    const char* data = reinterpret_cast<const char*>(bson_get_data(doc));
    return std::vector<char>(data, data + doc->len);
}

bool libbsonAccepts(const std::vector<char>& bytes) {
    bson_t doc;
    if (!bson_init_static(&doc, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size())) {
        return false;
    }
    std::size_t offset = 0;
    return bson_validate(&doc, BSON_VALIDATE_NONE, &offset);
}

TEST(TypeManagerCreation, ACreatorThatMakesNothingGivesNothingButStillChecksTheBytes) {
    const int kStructId = 770001;
    TypeManager* manager = TypeManager::instance();
    manager->registerType(hostType(kStructId), nothingCreator());

    bson_t* named = bson_new();
    BSON_APPEND_UTF8(named, "userName", "u");
    BSON_APPEND_INT32(named, "count", 7);
    bson_t* compact = bson_new();
    BSON_APPEND_UTF8(compact, "0", "u");
    BSON_APPEND_INT32(compact, "1", 7);
    bson_t* empty = bson_new();
    const std::vector<char> good = bytesOf(named);
    // {userName: "u", ...}: the type byte at 4, the text's length at 14.
    std::vector<char> unknownType = good;
    unknownType[4] = 0x20;
    std::vector<char> textPastTheEnd = good;
    textPastTheEnd[14] = 100;
    std::vector<char> noTerminator = good;
    noTerminator.back() = 1;
    std::vector<char> cut(good.begin(), good.end() - 1);
    const struct {
        const char* what;
        std::vector<char> bytes;
    } cases[] = {
        {"named", good},
        {"compact", bytesOf(compact)},
        {"empty", bytesOf(empty)},
        {"unknown element type", unknownType},
        {"text running past the end", textPastTheEnd},
        {"no terminating zero", noTerminator},
        {"cut by a byte", cut},
    };
    bson_destroy(named);
    bson_destroy(compact);
    bson_destroy(empty);

    EXPECT_FALSE(manager->create(kStructId));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // In a block of exactly their size, so that the address sanitizer
        // sees any read past them.
        const std::unique_ptr<char[]> data(new char[c.bytes.size()]);
        std::copy(c.bytes.begin(), c.bytes.end(), data.get());
        for (DocumentForm form : {DocumentForm::Named, DocumentForm::Compact}) {
            if (libbsonAccepts(c.bytes)) {
                EXPECT_FALSE(manager->createFromBytes(kStructId, data.get(), c.bytes.size(), form));
                const bson::BSONObj doc(data.get());
                EXPECT_FALSE(manager->createFromBson(kStructId, doc, form));
            } else {
                EXPECT_THROW(manager->createFromBytes(kStructId, data.get(), c.bytes.size(), form),
                             bson::assertion);
            }
        }
    }
}

// Readers look up what is registered while a writer adds thousands of ids,
// so that pages fill and the directory of pages grows under them many times
// over.
TEST(TypeManagerRacing, ReadersGoOnWhileTheRegistryGrows) {
    TypeManager* manager = TypeManager::instance();
    const boost::shared_ptr<IDataCreator> creator = nothingCreator();
    const std::vector<int> before = spread(-500000000, 7919, 50);
    for (int id : before) manager->registerType(hostType(id), creator);
    // Taken in turn: ids each on a page of its own, upwards and downwards,
    // and every other id of a run, which fills pages readers already see.
    const std::vector<int> series[] = {spread(100000000, 7919, 3000),
                                       spread(-100000000, -7919, 3000), spread(200000000, 2, 3000)};
    std::vector<int> ids;
    for (std::size_t k = 0; k < 3000; ++k) {
        for (const std::vector<int>& s : series) ids.push_back(s[k]);
    }
    std::vector<StructDes> descs;
    for (int id : ids) descs.push_back(hostType(id));

    std::atomic<std::size_t> done(0);
    const int readers = 4;
    std::atomic<int> waiting(readers);
    std::vector<int> wrong(readers, 0), rounds(readers, 0);
    std::vector<std::thread> pool;
    for (int r = 0; r < readers; ++r) {
        pool.emplace_back([&, r] {
            std::vector<const StructDes*> seen(ids.size(), nullptr);
            std::uint32_t pick = 12345u + static_cast<std::uint32_t>(r);
            std::size_t registeredNow = 0;
            --waiting;
            do {
                registeredNow = done.load(std::memory_order_acquire);
                for (int probe = 0; probe < 16 && registeredNow > 0; ++probe) {
                    pick = pick * 1664525u + 1013904223u;
                    // Mostly the latest ids, whose pages are the newest.
                    const std::size_t i =
                        probe % 2 == 0 ? registeredNow - 1 -
                                             (pick >> 8) % std::min<std::size_t>(registeredNow, 32)
                                       : (pick >> 8) % registeredNow;
                    const StructDes* desc = manager->findType(ids[i]);
                    if (desc == nullptr || desc->structId() != ids[i] ||
                        desc->name() != descs[i].name() || (seen[i] && seen[i] != desc) ||
                        manager->findType(ids[i] + 1) != nullptr) {
                        ++wrong[r];
                    }
                    seen[i] = desc;
                }
                // The ids being registered now: found or not, never half made.
                for (std::size_t i = registeredNow; i < std::min(registeredNow + 4, ids.size());
                     ++i) {
                    const StructDes* desc = manager->findType(ids[i]);
                    if (desc != nullptr &&
                        (desc->structId() != ids[i] || desc->name() != descs[i].name())) {
                        ++wrong[r];
                    }
                }
                for (int id : {before.front(), before.back()}) {
                    if (manager->findType(id) == nullptr) ++wrong[r];
                }
                ++rounds[r];
            } while (registeredNow < ids.size());
        });
    }
    while (waiting.load() > 0) std::this_thread::yield();
    for (std::size_t i = 0; i < ids.size(); ++i) {
        manager->registerType(descs[i], creator);
        done.store(i + 1, std::memory_order_release);
    }
    for (std::thread& thread : pool) thread.join();
    for (int r = 0; r < readers; ++r) {
        EXPECT_EQ(0, wrong[r]) << "reader " << r << ", " << rounds[r] << " rounds";
    }
    for (int id : ids) EXPECT_NE(nullptr, manager->findType(id)) << id;
}

}  // namespace
