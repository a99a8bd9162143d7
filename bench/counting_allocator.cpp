/*
 * Puts a counting layer between the program and glibc's allocator. Each replaced operator or C
 * function bumps a request counter, forwards to a `__libc_` entry point and passes the result
 * through `taken`; the freeing side goes through `released` first. Both work on one thread-local
 * record, which `heapCounts` copies out. With ZV_BENCH_NO_COUNTING only two stubs remain.
 */
#include "bench/counting_allocator.h"

#ifdef ZV_BENCH_NO_COUNTING

namespace zvbench {
HeapCounts heapCounts() { return HeapCounts(); }
bool heapCounting() { return false; }
}  // namespace zvbench

#else

#include <malloc.h>

#include <cerrno>
#include <cstdlib>
#include <new>

// glibc's own allocator, under the names it exports for whoever replaces
// malloc.
extern "C" {
// The wrappers below call these directly: going through malloc or free would land in the
// replacements again, recursing or counting a block twice.
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* block, std::size_t size);
void* __libc_memalign(std::size_t alignment, std::size_t size);
void* __libc_valloc(std::size_t size);
void* __libc_pvalloc(std::size_t size);
void __libc_free(void* block);
}

namespace zvbench {

namespace {

// Initial-exec TLS of the executable: usable from the first allocation on,
// before any constructor has run.
thread_local HeapCounts t_counts;

// Books a block by its usable size, which may exceed the size asked for. Null passes through
// unbooked, though the caller has already counted the request.
inline void* taken(void* block) {
    if (block != nullptr) {
        t_counts.heldBytes += static_cast<long long>(malloc_usable_size(block));
        ++t_counts.heldBlocks;
    }
    return block;
}

// Must run before the block is freed, since its size is read from the block itself. A thread
// freeing blocks that another one took can drive its own totals below zero, hence the signed
// counters.
inline void released(void* block) {
    if (block == nullptr) return;
    t_counts.heldBytes -= static_cast<long long>(malloc_usable_size(block));
    --t_counts.heldBlocks;
}

void* newBlock(std::size_t size) {
    ++t_counts.news;
    // A request for 0 bytes becomes 1, so null here means only failure.
    void* block = taken(__libc_malloc(size == 0 ? 1 : size));
    if (block == nullptr) throw std::bad_alloc();
    return block;
}

void* newAlignedBlock(std::size_t size, std::size_t alignment) {
    ++t_counts.news;
    void* block = taken(__libc_memalign(alignment, size == 0 ? 1 : size));
    if (block == nullptr) throw std::bad_alloc();
    return block;
}

void deleteBlock(void* block) {
    released(block);
    __libc_free(block);
}

}  // namespace

// Returns a copy, so a caller can subtract two snapshots taken on the same thread.
HeapCounts heapCounts() { return t_counts; }
bool heapCounting() { return true; }

}  // namespace zvbench

using zvbench::deleteBlock;
using zvbench::newAlignedBlock;
using zvbench::newBlock;

// The replacements must be seen by the shared libraries too, whatever
// visibility the build gives the executable's own symbols.
#define ZV_REPLACES __attribute__((visibility("default")))

ZV_REPLACES void* operator new(std::size_t size) { return newBlock(size); }
ZV_REPLACES void* operator new[](std::size_t size) { return newBlock(size); }
ZV_REPLACES void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return newBlock(size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}
ZV_REPLACES void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    // Delegates to the scalar form, so the request is counted once.
    return operator new(size, std::nothrow);
}
ZV_REPLACES void* operator new(std::size_t size, std::align_val_t alignment) {
    return newAlignedBlock(size, static_cast<std::size_t>(alignment));
}
ZV_REPLACES void* operator new[](std::size_t size, std::align_val_t alignment) {
    return newAlignedBlock(size, static_cast<std::size_t>(alignment));
}
// Every delete form ends in `deleteBlock`; the size and alignment arguments are not needed, as
// glibc's free also takes memalign blocks.
ZV_REPLACES void operator delete(void* block) noexcept { deleteBlock(block); }
ZV_REPLACES void operator delete[](void* block) noexcept { deleteBlock(block); }
ZV_REPLACES void operator delete(void* block, std::size_t) noexcept { deleteBlock(block); }
ZV_REPLACES void operator delete[](void* block, std::size_t) noexcept { deleteBlock(block); }
ZV_REPLACES void operator delete(void* block, const std::nothrow_t&) noexcept {
    deleteBlock(block);
}
ZV_REPLACES void operator delete[](void* block, const std::nothrow_t&) noexcept {
    deleteBlock(block);
}
ZV_REPLACES void operator delete(void* block, std::align_val_t) noexcept { deleteBlock(block); }
ZV_REPLACES void operator delete[](void* block, std::align_val_t) noexcept { deleteBlock(block); }
ZV_REPLACES void operator delete(void* block, std::size_t, std::align_val_t) noexcept {
    deleteBlock(block);
}
ZV_REPLACES void operator delete[](void* block, std::size_t, std::align_val_t) noexcept {
    deleteBlock(block);
}

extern "C" {

ZV_REPLACES void* malloc(std::size_t size) {
    ++zvbench::t_counts.mallocs;
    return zvbench::taken(__libc_malloc(size));
}

ZV_REPLACES void* calloc(std::size_t count, std::size_t size) {
    ++zvbench::t_counts.mallocs;
    return zvbench::taken(__libc_calloc(count, size));
}

ZV_REPLACES void* realloc(void* block, std::size_t size) {
    // Counted as a malloc, not as a realloc.
    if (block == nullptr) return malloc(size);
    if (size == 0) {
        free(block);
        return nullptr;
    }
    ++zvbench::t_counts.reallocs;
    // Read before the call, because the old block may be gone afterwards. Growing from 24 to 40
    // usable bytes adds 16 to `heldBytes`, and `heldBlocks` stays the same. On failure the old
    // block is still held, so nothing is adjusted.
    const long long before = static_cast<long long>(malloc_usable_size(block));
    void* moved = __libc_realloc(block, size);
    if (moved != nullptr) {
        zvbench::t_counts.heldBytes += static_cast<long long>(malloc_usable_size(moved)) - before;
    }
    return moved;
}

ZV_REPLACES void free(void* block) {
    zvbench::released(block);
    __libc_free(block);
}

ZV_REPLACES void* memalign(std::size_t alignment, std::size_t size) {
    ++zvbench::t_counts.mallocs;
    return zvbench::taken(__libc_memalign(alignment, size));
}

ZV_REPLACES void* aligned_alloc(std::size_t alignment, std::size_t size) {
    return memalign(alignment, size);
}

ZV_REPLACES int posix_memalign(void** out, std::size_t alignment, std::size_t size) {
    // A power of two shares no bit with its predecessor: 16 & 15 is 0, but 24 & 23 is 16, so 24 is
    // refused. Zero fails the first test. On either error `*out` is left untouched.
    if (alignment < sizeof(void*) || (alignment & (alignment - 1)) != 0) return EINVAL;
    void* block = memalign(alignment, size);
    if (block == nullptr) return ENOMEM;
    *out = block;
    return 0;
}

ZV_REPLACES void* valloc(std::size_t size) {
    ++zvbench::t_counts.mallocs;
    return zvbench::taken(__libc_valloc(size));
}

ZV_REPLACES void* pvalloc(std::size_t size) {
    ++zvbench::t_counts.mallocs;
    return zvbench::taken(__libc_pvalloc(size));
}

}  // extern "C"

#endif  // ZV_BENCH_NO_COUNTING
