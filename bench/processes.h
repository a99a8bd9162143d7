#pragma once
// The processes a run is made of besides itself: the timing processes, each
// with its heap moved, whose medians the table takes; the heap-count run of
// zv_bench_heap; the instruction count under callgrind; fresh processes for
// registration.

#include <string>
#include <vector>

#include "bench/results.h"

namespace zvbench {

// Flags of the child processes.
extern const char kHeapChildFlag[];    // zv_bench_heap: count heap blocks, time nothing
extern const char kCountChildFlag[];   // under callgrind: count instructions, time nothing
extern const char kTimingChildFlag[];  // =FILE: time, and write the results to FILE
extern const char kHeapShiftFlag[];    // =BYTES: a block of this size taken first

// Iterations of every benchmark where they are fixed: enough that what the
// first one takes alone (a first block, a cold path) rounds away.
const int kHeapIterations = 1000;
const int kCountIterations = 1000;
// The benchmark whose loop does nothing: what the benchmark library itself
// runs around and in a loop, taken off every count.
extern const char kCountCalibration[];

// Runs path with args and waits for it; its standard output is taken into
// `out`, or left to this process's when `out` is null. False, with `error`,
// when it cannot be run or fails.
bool runChild(const std::string& path, const std::vector<std::string>& args, std::string* out,
              std::string& error);
// This executable's path.
std::string selfPath();

// Runs this executable `count` times with `args`, each taking a heap block of
// a random size first so that the heap lies elsewhere in each, and files the
// median of their times (and each one's) in `results`. The sizes taken go
// into `shifts`. What went wrong, or nothing.
std::string runTimingProcesses(int count, const std::vector<std::string>& args, Collector& results,
                               std::vector<int>& shifts);

// Runs the heap-count child over the benchmarks `filter` selects and files
// its counters with the results. What went wrong, or nothing.
std::string countHeapBlocks(Collector& results, const std::string& filter);

// Runs this executable under callgrind over the benchmarks `filter` selects,
// each a fixed number of times with only its timed loop collected, and files
// the instructions per iteration with the results. What went wrong (no
// valgrind, a failed run), or nothing.
std::string countInstructions(Collector& results, const std::string& filter);

}  // namespace zvbench
