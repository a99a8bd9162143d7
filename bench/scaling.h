#pragma once
// Benchmarks of how the cost scales: with threads (a message encoded and
// decoded per thread, copy() of one shared message, beside a pure-CPU control
// loop), and across all registered types (encode and decode of a full sample
// of each).

#include <vector>

#include "bench/results.h"

namespace zvbench {

// `quick`: no per-benchmark times or repetitions, as for a smoke run.
// `handCopy`: the hand-written copy of one shared struct of the same content.
void registerThreadBenchmarks(int structId, void (*handCopy)(benchmark::State&), bool quick);
// Returns the rows of the table, one per registered message type.
std::vector<TypeRow> registerTypeBenchmarks(bool quick);

}  // namespace zvbench
