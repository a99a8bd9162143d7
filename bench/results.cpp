/*
 * Gathers what the benchmarks measure into one map keyed by benchmark name, while passing the runs
 * it keeps on to the console reporter. A probe brackets each timed loop that makes one and hands
 * heap counts to the library as counters, which come back through the reporter into the map. A
 * process can write its map as text lines; another reads them and merges several such maps into
 * medians. Heap and instruction counts from separate runs are attached by name afterwards, so the
 * times have to be in the map first.
 */
#include "bench/results.h"

#include <algorithm>
#include <cstdlib>
#include <istream>
#include <ostream>
#include <sstream>

#include "bench/counting_allocator.h"

#ifdef ZV_BENCH_HAVE_CALLGRIND
#include <valgrind/callgrind.h>
#endif

namespace zvbench {

// One object per process, built on first use and changed through the reference. Registration reads
// fixedIterations from it, so it has to be set before benchmarks are added.
RunMode& runMode() {
    static RunMode mode;
    return mode;
}

LoopProbe::LoopProbe() {
    const HeapCounts now = heapCounts();
    m_news = now.news;
    m_mallocs = now.mallocs + now.reallocs;
#ifdef ZV_BENCH_HAVE_CALLGRIND
    // The toggle comes last here and first in report(), which keeps the probe's own bookkeeping
    // out of the instructions. It flips a state, so each probe needs exactly one report() call.
    if (runMode().counting) CALLGRIND_TOGGLE_COLLECT;
#endif
}

void LoopProbe::report(benchmark::State& state) const {
#ifdef ZV_BENCH_HAVE_CALLGRIND
    if (runMode().counting) CALLGRIND_TOGGLE_COLLECT;
#endif
    if (!heapCounting()) return;
    const HeapCounts now = heapCounts();
    // kAvgIterations divides by the iterations of the run: 3000 blocks over 1000 iterations show
    // as 3.
    state.counters["new"] = benchmark::Counter(static_cast<double>(now.news - m_news),
                                               benchmark::Counter::kAvgIterations);
    // A realloc counts as a malloc, as in the constructor's snapshot; the two sums must stay alike
    // for the difference to hold.
    state.counters["malloc"] =
        benchmark::Counter(static_cast<double>(now.mallocs + now.reallocs - m_mallocs),
                           benchmark::Counter::kAvgIterations);
}

void dumpCount(const std::string& name) {
#ifdef ZV_BENCH_HAVE_CALLGRIND
    // Callgrind zeroes its counters after a dump, so the next benchmark starts from nothing.
    if (runMode().counting) CALLGRIND_DUMP_STATS_AT(name.c_str());
#else
    (void)name;
#endif
}

void Collector::ReportRuns(const std::vector<Run>& runs) {
    std::vector<Run> shown;
    for (const Run& run : runs) {
        if (run.error_occurred) {
            ++m_errors;
            shown.push_back(run);
            continue;
        }
        // The fastest repetition when there are repetitions, else the one run.
        const bool aggregate = run.run_type == Run::RT_Aggregate;
        // The library computes other aggregates too, such as mean and stddev; they are neither
        // kept nor shown.
        if (aggregate && run.aggregate_name != "min") continue;
        // The function name lacks the suffixes the library appends for threads, repetitions or
        // real time, so it equals the name given at registration.
        const std::string name = run.run_name.function_name;
        // Once a minimum is filed, a single repetition must not overwrite it.
        if (!aggregate && m_fromRepetitions.count(name)) continue;
        if (aggregate) m_fromRepetitions[name] = true;
        Result& r = m_results[name];
        const bool wall =
            run.run_name.time_type == "manual_time" || run.run_name.time_type == "real_time";
        const double adjusted = wall ? run.GetAdjustedRealTime() : run.GetAdjustedCPUTime();
        // The adjusted time is in the run's own unit: 2.5 us gives 2.5 * 1e9 / 1e6 = 2500 ns.
        r.ns = adjusted * 1e9 / benchmark::GetTimeUnitMultiplier(run.time_unit);
        r.counters.clear();
        for (const auto& counter : run.counters) r.counters[counter.first] = counter.second;
        shown.push_back(run);
    }
    if (!shown.empty()) ConsoleReporter::ReportRuns(shown);
}

bool Collector::ReportContext(const Context& context) {
    // The base class's ReportContext is not called, so the state it would set up for the column
    // layout is set here.
    name_field_width_ = context.name_field_width;
    printed_header_ = false;
    prev_counters_.clear();
    std::ostringstream text;
    PrintBasicContext(&text, context);
    std::istringstream lines(text.str());
    std::string line;
    while (std::getline(lines, line)) {
        if (line.find("Library was built as DEBUG") != std::string::npos) {
            GetErrorStream() << "benchmark library: the distribution's build, without NDEBUG; its "
                                "checks run around the timed loops, which are compiled here\n";
            continue;
        }
        GetErrorStream() << line << '\n';
    }
    return true;
}

const Result* Collector::find(const std::string& name) const {
    const std::map<std::string, Result>::const_iterator it = m_results.find(name);
    return it == m_results.end() ? nullptr : &it->second;
}

// A name without a result is dropped rather than given an entry with no time, and the flag is
// raised only once a name has matched.
void Collector::addHeap(const std::string& name, const std::map<std::string, double>& counters) {
    const std::map<std::string, Result>::iterator it = m_results.find(name);
    if (it == m_results.end()) return;
    it->second.heap = counters;
    m_haveHeap = true;
}

void Collector::addInstructions(const std::string& name, double instructions) {
    const std::map<std::string, Result>::iterator it = m_results.find(name);
    if (it == m_results.end()) return;
    it->second.instructions = instructions;
    m_haveInstructions = true;
}

namespace {

// Works on a copy, so the caller's values keep their process order. Needs at least one value: {5,
// 3, 9} gives 5, {4, 2, 8, 6} gives (4 + 6) / 2 = 5.
double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

}  // namespace

void Collector::merge(const std::vector<std::map<std::string, Result> >& processes) {
    m_processes = static_cast<int>(processes.size());
    for (const std::map<std::string, Result>& process : processes) {
        for (const auto& entry : process) {
            Result& r = m_results[entry.first];
            r.processes.push_back(entry.second.ns);
            // Counters are taken from the first process that has some; only times are combined.
            if (r.counters.empty()) r.counters = entry.second.counters;
        }
    }
    for (auto& entry : m_results) entry.second.ns = median(entry.second.processes);
}

void Collector::writeResults(std::ostream& out) const {
    // Seventeen significant digits bring a double back exactly when it is read again.
    out.precision(17);
    for (const auto& entry : m_results) {
        out << entry.first << '\t' << entry.second.ns;
        for (const auto& c : entry.second.counters) out << '\t' << c.first << '=' << c.second;
        out << '\n';
    }
}

std::map<std::string, Result> Collector::readResults(std::istream& in) {
    std::map<std::string, Result> results;
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string name, field;
        // A line without both a name and a time is skipped, before an entry is made for it.
        if (!std::getline(fields, name, '\t') || !std::getline(fields, field, '\t')) continue;
        Result& r = results[name];
        r.ns = std::atof(field.c_str());
        while (std::getline(fields, field, '\t')) {
            const std::string::size_type eq = field.find('=');
            if (eq != std::string::npos) {
                r.counters[field.substr(0, eq)] = std::atof(field.c_str() + eq + 1);
            }
        }
    }
    return results;
}

}  // namespace zvbench
