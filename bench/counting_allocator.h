#pragma once
// Counts the heap blocks the benchmark process takes. Global operator new and
// delete are replaced, and so are malloc and its relatives (the BSON builder
// takes its buffer with malloc), so every block is seen, whoever asks for it.
// The counters belong to the calling thread; the benchmarks run on one.
// Built with ZV_BENCH_NO_COUNTING (sanitizer builds), nothing is replaced.

#include <cstddef>

namespace zvbench {

struct HeapCounts {
    long long news = 0;         // blocks taken through operator new
    long long mallocs = 0;      // blocks taken through malloc, calloc, realloc of null, ...
    long long reallocs = 0;     // blocks moved or grown by realloc
    long long heldBytes = 0;    // bytes of the blocks still held (their usable size)
    long long heldBlocks = 0;   // blocks still held
};

HeapCounts heapCounts();
// False in a build with sanitizers, which own the allocator: nothing is counted.
bool heapCounting();

}  // namespace zvbench
