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

// How this process runs the benchmarks.
struct RunMode {
    // A smoke run: no run times or repetitions of our own, and nothing judged.
    bool quick = false;
    // The heap-count run of zv_bench_heap: every benchmark this many times,
    // untimed; 0 in the timed runs.
    int fixedIterations = 0;
};
RunMode& runMode();

// Registers a benchmark whose repetitions also report their fastest run:
// other processes on the machine only ever add time, so the fastest run is
// the truest one of either side.
template <class... Args>
benchmark::internal::Benchmark* add(const std::string& name, Args&&... args) {
    benchmark::internal::Benchmark* b =
        benchmark::RegisterBenchmark(name.c_str(), std::forward<Args>(args)...)
            ->ComputeStatistics("min", [](const std::vector<double>& values) {
                double best = values.empty() ? 0.0 : values.front();
                for (double v : values) best = v < best ? v : best;
                return best;
            });
    if (runMode().fixedIterations > 0) b->Iterations(runMode().fixedIterations);
    return b;
}

struct Result {
    double ns = 0;  // CPU time per iteration; wall time for real-time and manual benchmarks
    std::map<std::string, double> counters;
    // Counters of the same benchmark from the heap-count run: "new" and
    // "malloc" blocks per iteration, what registration keeps.
    std::map<std::string, double> heap;
};

// Keeps the result of every benchmark and shows it on the console: the single
// run, or of repetitions only the fastest.
class Collector : public benchmark::ConsoleReporter {
public:
    explicit Collector(OutputOptions options) : ConsoleReporter(options) {}
    void ReportRuns(const std::vector<Run>& runs) override;
    int errors() const { return m_errors; }
    const Result* find(const std::string& name) const;
    const std::map<std::string, Result>& results() const { return m_results; }
    // Heap counters of a benchmark this run has a result for.
    void addHeap(const std::string& name, const std::map<std::string, double>& counters);
    bool haveHeap() const { return m_haveHeap; }

private:
    std::map<std::string, Result> m_results;
    std::map<std::string, bool> m_fromRepetitions;
    int m_errors = 0;
    bool m_haveHeap = false;
};

struct Message {
    std::string label;
    std::size_t fields;
    std::size_t elements;  // an account record counted as itself and its four texts, as in the plot
};

// One row of the cost across all types.
struct TypeRow {
    int structId;
    std::string name;
    std::size_t fields;  // an account record counts as itself and its four texts
    std::size_t namedBytes;
    std::size_t compactBytes;
};

struct TableOptions {
    std::string typesFile;     // the cost of every type, for the plot
    std::string messagesFile;  // the three messages' library, hand and libbson costs
    std::string heapNote;      // why heap blocks are missing, when they are
};

// Prints the table from one run; returns the number of goals missed.
int printTable(const Collector& results, const std::vector<Message>& messages,
               const std::vector<TypeRow>& types, const TableOptions& options);

}  // namespace zvbench
