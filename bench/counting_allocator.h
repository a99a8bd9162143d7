#pragma once
// Counts the heap blocks the process takes. In zv_bench_heap, global operator
// new and delete are replaced, and so are malloc and its relatives (the BSON
// builder takes its buffer with malloc), so every block is seen, whoever asks
// for it. The counters belong to the calling thread. zv_bench, which times,
// is built with ZV_BENCH_NO_COUNTING: nothing is replaced, nothing counted.

#include <cstddef>

namespace zvbench {

struct HeapCounts {
    long long news = 0;        // blocks taken through operator new
    long long mallocs = 0;     // blocks taken through malloc, calloc, realloc of null, ...
    long long reallocs = 0;    // blocks moved or grown by realloc
    long long heldBytes = 0;   // bytes of the blocks still held (their usable size)
    long long heldBlocks = 0;  // blocks still held
};

HeapCounts heapCounts();
// True in zv_bench_heap only.
bool heapCounting();

}  // namespace zvbench
