#pragma once
// Names of the benchmarks and what the run found for each: the collector
// behind the console output, and the table printed from it.

#include <cstddef>
#include <iosfwd>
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
    // The heap-count run of zv_bench_heap, and the instruction count under
    // callgrind: every benchmark this many times; 0 in the timed runs.
    int fixedIterations = 0;
    // Under callgrind: each timed loop collects its instructions, and each
    // benchmark dumps them under its name.
    bool counting = false;
};
RunMode& runMode();

// Around a benchmark's timed loop, made right before it and told right after
// it: the heap blocks the loop takes, in the heap-count run, and under
// callgrind its instructions, collected only in the loop.
class LoopProbe {
public:
    LoopProbe();
    void report(benchmark::State& state) const;

private:
    long long m_news;
    long long m_mallocs;
};

// Under callgrind, the instructions collected since the last dump, written
// out under the benchmark's name.
void dumpCount(const std::string& name);

// Registers a benchmark whose repetitions also report their fastest run:
// other processes on the machine only ever add time, so the fastest run is
// the truest one of either side.
template <class Fn, class... Args>
benchmark::internal::Benchmark* add(const std::string& name, Fn fn, Args... args) {
    benchmark::internal::Benchmark* b =
        benchmark::RegisterBenchmark(name.c_str(), [name, fn, args...](benchmark::State& state) {
            fn(state, args...);
            dumpCount(name);
        })->ComputeStatistics("min", [](const std::vector<double>& values) {
            double best = values.empty() ? 0.0 : values.front();
            for (double v : values) best = v < best ? v : best;
            return best;
        });
    if (runMode().fixedIterations > 0) b->Iterations(runMode().fixedIterations);
    return b;
}

struct Result {
    double ns = 0;  // CPU time per iteration; wall time for real-time and manual benchmarks
    // Each process's time when several ran the benchmark (ns is their
    // median); empty otherwise.
    std::vector<double> processes;
    std::map<std::string, double> counters;
    // Counters of the same benchmark from the heap-count run: "new" and
    // "malloc" blocks per iteration, what registration keeps.
    std::map<std::string, double> heap;
    // Instructions per iteration of the timed loop, from callgrind; -1: not
    // counted.
    double instructions = -1;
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
    // Instructions per iteration of a benchmark this run has a result for.
    void addInstructions(const std::string& name, double instructions);
    bool haveInstructions() const { return m_haveInstructions; }
    // Results of several processes, each as it wrote them (writeResults):
    // every benchmark's median time, and each process's.
    void merge(const std::vector<std::map<std::string, Result> >& processes);
    int processes() const { return m_processes; }
    // The results as lines "name<TAB>ns<TAB>key=value...", and back.
    void writeResults(std::ostream& out) const;
    static std::map<std::string, Result> readResults(std::istream& in);
    void countError() { ++m_errors; }

    // The benchmark library's own context, less its warning of a build
    // without NDEBUG, which says nothing of the code timed here.
    bool ReportContext(const Context& context) override;

private:
    std::map<std::string, Result> m_results;
    std::map<std::string, bool> m_fromRepetitions;
    int m_errors = 0;
    int m_processes = 1;
    bool m_haveHeap = false;
    bool m_haveInstructions = false;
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
    std::string typesFile;        // the cost of every type, for the plot
    std::string floorFile;        // every type's library and floor costs
    std::string messagesFile;     // the three messages' library, hand and libbson costs
    std::string heapNote;         // why heap blocks are missing, when they are
    std::string countNote;        // why instructions are missing, when they are
    std::vector<int> heapShifts;  // the block each timing process took first, when several ran
};

// Prints the table from one run; returns the number of goals missed.
int printTable(const Collector& results, const std::vector<Message>& messages,
               const std::vector<TypeRow>& types, const TableOptions& options);

}  // namespace zvbench
