#pragma once
// Benchmarks of how the cost scales: with threads (a message encoded and
// decoded per thread, copy() of a message per thread and of one shared
// message, beside a pure-CPU control loop), and across all registered types
// (encode and decode of a full sample of each).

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
// Returns the rows of the table, one per registered message type.
std::vector<TypeRow> registerTypeBenchmarks();

// Elements of a document, those of embedded documents included: an account
// record is a field of its own and four texts, all written and read.
std::size_t elementCount(const bson::BSONObj& doc);

}  // namespace zvbench
