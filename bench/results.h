#pragma once
// Names of the benchmarks and what the run found for each: the collector
// behind the console output, and the table printed from it.

#include <cstddef>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include <benchmark/benchmark.h>

namespace zvbench {

// "operation/subject/side", e.g. "encode_named/HGTLoginReq/library".
inline std::string nameOf(const std::string& operation, const std::string& subject,
                          const std::string& side) {
    return operation + "/" + subject + "/" + side;
}

// Registers a benchmark whose repetitions also report their fastest run:
// other processes on the machine only ever add time, so the fastest run is
// the truest one of either side.
template <class... Args>
benchmark::internal::Benchmark* add(const std::string& name, Args&&... args) {
    return benchmark::RegisterBenchmark(name.c_str(), std::forward<Args>(args)...)
        ->ComputeStatistics("min", [](const std::vector<double>& values) {
            double best = values.empty() ? 0.0 : values.front();
            for (double v : values) best = v < best ? v : best;
            return best;
        });
}

struct Result {
    double ns = 0;  // CPU time per iteration; wall time for real-time and manual benchmarks
    std::map<std::string, double> counters;
};

// Keeps the result of every benchmark and shows it on the console: the single
// run, or of repetitions only the fastest.
class Collector : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override;
    int errors() const { return m_errors; }
    const Result* find(const std::string& name) const;

private:
    std::map<std::string, Result> m_results;
    std::map<std::string, bool> m_fromRepetitions;
    int m_errors = 0;
};

struct Message {
    std::string label;
    std::size_t fields;
};

// One row of the cost across all types.
struct TypeRow {
    int structId;
    std::string name;
    std::size_t fields;  // an account record counts as itself and its four texts
};

// Prints the table from one run; returns the number of goals missed.
int printTable(const Collector& results, const std::vector<Message>& messages,
               const std::vector<TypeRow>& types, const std::string& typesFile);

}  // namespace zvbench
