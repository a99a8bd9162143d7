#pragma once
// Benchmarks of how the cost scales with threads: a message encoded and
// decoded per thread, copy() of a message per thread and of one shared
// message, beside a pure-CPU control loop.

#include <cstddef>
#include <vector>

#include "bench/results.h"
#include "zelvane/framework/bson_fwd.h"

namespace zvbench {

// The plain struct's copies for the thread rows: `own`, each thread copying a
// struct of its own (with its own record); `shared`, every thread copying one
// struct.
struct HandCopies {
    void (*own)(benchmark::State&);
    void (*shared)(benchmark::State&);
};

void registerThreadBenchmarks(int structId, const HandCopies& hand);

}  // namespace zvbench
