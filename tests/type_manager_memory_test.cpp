// The heap the type manager holds for what it registers, in a process of its
// own: the figure is the whole process's heap before and after.

#include <malloc.h>

#include <climits>
#include <cstddef>
#include <cstdint>
#include <iostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "nothing_creator.h"
#include "zelvane/framework/type_manager.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define ZV_SANITIZER_HEAP 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define ZV_SANITIZER_HEAP 1
#endif
#ifdef ZV_SANITIZER_HEAP
#include <sanitizer/allocator_interface.h>
#endif

using namespace zelvane;

namespace {

// Bytes of heap in use. The sanitizers own the allocator and count for
// themselves; glibc's counts cover only the arena of the main thread, which
// is the only one that allocates here.
std::size_t heapInUse() {
#ifdef ZV_SANITIZER_HEAP
    return __sanitizer_get_current_allocated_bytes();
#else
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
#endif
}

using zvtest::NothingCreator;

TEST(TypeManagerMemory, TwoThousandRegistrationsHoldWellUnderTwoMegabytes) {
    const struct {
        const char* what;
        int first;
        std::int64_t step;
    } patterns[] = {
        {"a run of consecutive ids", 2000000, 1},
        {"ids a hundred apart", 3000000, 100},
        {"ids scattered over the whole range", INT_MIN + 11, 2000003},
    };
    const int count = 2000;
    const std::size_t limit = 1 << 20;
    TypeManager* manager = TypeManager::instance();
    // One creator for all, and descriptors without fields under short names,
    // made before the count starts: the manager's copies share what they
    // hold, so what is counted is the manager's own.
    const boost::shared_ptr<IDataCreator> creator(new NothingCreator);
    for (const auto& pattern : patterns) {
        std::vector<StructDes> descs;
        descs.reserve(count);
        for (int k = 0; k < count; ++k) {
            const int id = static_cast<int>(static_cast<std::uint32_t>(
                static_cast<std::int64_t>(pattern.first) + pattern.step * k));
            descs.push_back(StructDes(id, -1, "T", StructDes::FieldMap()));
        }
        const std::size_t before = heapInUse();
        for (const StructDes& desc : descs) manager->registerType(desc, creator);
        const std::size_t held = heapInUse() - before;
        std::cout << pattern.what << ": " << held << " bytes held for " << count
                  << " registrations\n";
        EXPECT_LT(held, limit) << pattern.what;
        ASSERT_NE(nullptr, manager->findType(descs.back().structId()));
    }
}

}  // namespace
