// The library against hand-written code, side by side in one run: encoding
// and decoding in both document forms, copies, comparison and the delivery
// key of three messages, a plain copy of the encoded bytes as the memory
// bound, the heap blocks each operation takes, and the registration of both
// links in fresh processes with the memory it keeps. After the benchmarks a
// table of ratios to the hand-written code is printed.

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <benchmark/benchmark.h>
#include <boost/make_shared.hpp>

#include "bench/counting_allocator.h"
#include "bench/handwritten.h"
#include "host/samples.h"
#include "zelvane/connect.h"

namespace {

using zelvane::DocumentForm;
using zelvane::IData;
using zelvane::TypeManager;

const char kRegistrationChild[] = "--zv-registration-child";
const int kAccountRecordId = 504;

// ---- heap blocks per operation

class Allocations {
public:
    Allocations() : m_start(zvbench::heapCounts()) {}

    // Blocks taken in the timed loop, per iteration.
    void report(benchmark::State& state) const {
        const zvbench::HeapCounts now = zvbench::heapCounts();
        state.counters["new"] = benchmark::Counter(static_cast<double>(now.news - m_start.news),
                                                   benchmark::Counter::kAvgIterations);
        state.counters["malloc"] = benchmark::Counter(
            static_cast<double>(now.mallocs - m_start.mallocs + now.reallocs - m_start.reallocs),
            benchmark::Counter::kAvgIterations);
    }

private:
    zvbench::HeapCounts m_start;
};

// ---- the messages

template <class Msg, class Plain>
struct Workload {
    const char* label = "";
    int structId = 0;
    std::size_t fields = 0;
    // A message of the registered type with every field away from its
    // default, an equal copy, and a message to assign to.
    boost::shared_ptr<IData> message;
    Msg twin;
    Msg target;
    // The same content in the hand-written struct.
    Plain plain;
    Plain plainTwin;
    Plain plainTarget;
    bson::BSONObj named;
    bson::BSONObj compact;

    const Msg& msg() const { return static_cast<const Msg&>(*message); }
};

typedef Workload<zelvane::HGTLoginReq, zvbench::LoginReq> LoginWorkload;
typedef Workload<zelvane::HGTQueryBusinessResp, zvbench::BusinessResp> BusinessWorkload;
typedef Workload<zelvane::HGTQueryDeliveryResp, zvbench::DeliveryResp> DeliveryWorkload;

template <class Plain>
bson::BSONObj handNamed(const Plain& p) {
    bson::BSONObjBuilder b;
    zvbench::encodeNamed(p, b);
    return b.obj();
}

template <class Plain>
bson::BSONObj handCompact(const Plain& p) {
    bson::BSONObjBuilder b;
    zvbench::encodeCompact(p, b);
    return b.obj();
}

template <class Plain>
bson::BSONObj directNamed(const Plain& p) {
    bson::BSONObjBuilder b;
    zvbench::encodeDirectNamed(p, b);
    return b.obj();
}

template <class Plain>
bson::BSONObj directCompact(const Plain& p) {
    bson::BSONObjBuilder b;
    zvbench::encodeDirectCompact(p, b);
    return b.obj();
}

// The document's elements in reverse order: every key but one misses the
// expected-next guess and takes the lookup.
bson::BSONObj reversed(const bson::BSONObj& doc) {
    std::vector<bson::BSONElement> elements;
    for (bson::BSONObjIterator it(doc); it.more();) elements.push_back(it.next());
    bson::BSONObjBuilder b;
    for (auto e = elements.rbegin(); e != elements.rend(); ++e) b.append(*e);
    return b.obj();
}

// Fills the workload and checks that the hand-written code does the library's
// work: the same bytes in both forms, either form read back to the same
// content. Returns what differs, or nothing.
template <class Msg, class Plain>
std::string prepare(Workload<Msg, Plain>& w, const char* label, int structId) {
    w.label = label;
    w.structId = structId;
    const zelvane::StructDes* desc = TypeManager::instance()->findType(structId);
    if (desc == nullptr) return "not registered";
    w.fields = desc->fieldCount();
    w.message = zelvane::samples::sampleMessage(structId);
    if (!w.message || &w.message->getStructDes() != &Msg::s_desc) return "no sample message";
    w.twin = w.msg();
    w.named = zelvane::samples::namedDocument(*w.message);
    w.compact = zelvane::samples::compactDocument(*w.message);
    if (w.compact.nFields() != static_cast<int>(w.fields)) return "a field is at its default";

    zvbench::decodeNamed(w.named, w.plain);
    w.plainTwin = w.plain;
    if (!handNamed(w.plain).binaryEqual(w.named)) return "hand-written named form differs";
    if (!handCompact(w.plain).binaryEqual(w.compact)) return "hand-written compact form differs";
    Plain fromCompact;
    zvbench::decodeCompact(w.compact, fromCompact);
    if (!handNamed(fromCompact).binaryEqual(w.named)) return "hand-written compact read differs";
    if (!directNamed(w.plain).binaryEqual(w.named)) return "direct named form differs";
    if (!directCompact(w.plain).binaryEqual(w.compact)) return "direct compact form differs";
    const std::pair<const bson::BSONObj*, const char*> readers[] = {
        {&w.named, "expected-next named read differs"},
        {&w.compact, "expected-next compact read differs"}};
    for (const auto& reader : readers) {
        for (int order = 0; order < 2; ++order) {
            const bson::BSONObj doc = order == 0 ? *reader.first : reversed(*reader.first);
            Plain read;
            if (reader.first == &w.named) {
                zvbench::decodeExpectedNamed(doc, read);
            } else {
                zvbench::decodeExpectedCompact(doc, read);
            }
            if (!directNamed(read).binaryEqual(w.named)) return reader.second;
        }
    }
    if (!zvbench::equal(w.plain, w.plainTwin)) return "hand-written comparison fails";
    if (!(w.msg() == w.twin)) return "library comparison fails";
    const zelvane::samples::RoundTrip trip = zelvane::samples::roundTrip(*w.message);
    if (!trip.named || !trip.compact) return "library round trip fails: " + trip.detail;
    return std::string();
}

struct Workloads {
    LoginWorkload login;
    BusinessWorkload business;
    DeliveryWorkload delivery;
};

Workloads& workloads() {
    static Workloads w;
    return w;
}

// ---- the benchmarks

template <class W>
void libraryEncodeNamed(benchmark::State& state, const W* w) {
    const IData& m = *w->message;
    Allocations allocations;
    for (auto _ : state) {
        bson::BSONObjBuilder b;
        m.appendElements(b);
        benchmark::DoNotOptimize(b.done().objdata());
    }
    allocations.report(state);
}

template <class W>
void handEncodeNamed(benchmark::State& state, const W* w) {
    Allocations allocations;
    for (auto _ : state) {
        bson::BSONObjBuilder b;
        zvbench::encodeNamed(w->plain, b);
        benchmark::DoNotOptimize(b.done().objdata());
    }
    allocations.report(state);
}

template <class W>
void libraryEncodeCompact(benchmark::State& state, const W* w) {
    const IData& m = *w->message;
    Allocations allocations;
    for (auto _ : state) {
        bson::BSONObjBuilder b;
        m.appendElements_v2(b);
        benchmark::DoNotOptimize(b.done().objdata());
    }
    allocations.report(state);
}

template <class W>
void handEncodeCompact(benchmark::State& state, const W* w) {
    Allocations allocations;
    for (auto _ : state) {
        bson::BSONObjBuilder b;
        zvbench::encodeCompact(w->plain, b);
        benchmark::DoNotOptimize(b.done().objdata());
    }
    allocations.report(state);
}

template <class W>
void directEncode(benchmark::State& state, const W* w, DocumentForm form) {
    const bool named = form == DocumentForm::Named;
    Allocations allocations;
    for (auto _ : state) {
        bson::BSONObjBuilder b;
        if (named) {
            zvbench::encodeDirectNamed(w->plain, b);
        } else {
            zvbench::encodeDirectCompact(w->plain, b);
        }
        benchmark::DoNotOptimize(b.done().objdata());
    }
    allocations.report(state);
}

template <class W>
void expectedDecode(benchmark::State& state, const W* w, DocumentForm form) {
    typedef decltype(w->plain) Plain;
    const bool named = form == DocumentForm::Named;
    const bson::BSONObj& doc = named ? w->named : w->compact;
    Allocations allocations;
    for (auto _ : state) {
        boost::shared_ptr<Plain> m = boost::make_shared<Plain>();
        if (named) {
            zvbench::decodeExpectedNamed(doc, *m);
        } else {
            zvbench::decodeExpectedCompact(doc, *m);
        }
        benchmark::DoNotOptimize(m.get());
    }
    allocations.report(state);
}

template <class W>
void libraryDecode(benchmark::State& state, const W* w, DocumentForm form) {
    const TypeManager* manager = TypeManager::instance();
    const bson::BSONObj& doc = form == DocumentForm::Named ? w->named : w->compact;
    Allocations allocations;
    for (auto _ : state) {
        boost::shared_ptr<IData> m = manager->createFromBson(w->structId, doc, form);
        benchmark::DoNotOptimize(m.get());
    }
    allocations.report(state);
}

// The hand-written decoders fill a message made for the purpose, as the type
// manager does.
template <class W>
void handDecode(benchmark::State& state, const W* w, DocumentForm form) {
    typedef decltype(w->plain) Plain;
    const bool named = form == DocumentForm::Named;
    const bson::BSONObj& doc = named ? w->named : w->compact;
    Allocations allocations;
    for (auto _ : state) {
        boost::shared_ptr<Plain> m = boost::make_shared<Plain>();
        if (named) {
            zvbench::decodeNamed(doc, *m);
        } else {
            zvbench::decodeCompact(doc, *m);
        }
        benchmark::DoNotOptimize(m.get());
    }
    allocations.report(state);
}

template <class W>
void libraryCopyConstruct(benchmark::State& state, const W* w) {
    const auto& m = w->msg();
    Allocations allocations;
    for (auto _ : state) {
        auto copied(m);
        benchmark::DoNotOptimize(copied);
    }
    allocations.report(state);
}

template <class W>
void handCopyConstruct(benchmark::State& state, const W* w) {
    Allocations allocations;
    for (auto _ : state) {
        auto copied(w->plain);
        benchmark::DoNotOptimize(copied);
    }
    allocations.report(state);
}

template <class W>
void libraryCopyMethod(benchmark::State& state, const W* w) {
    const IData& m = *w->message;
    Allocations allocations;
    for (auto _ : state) {
        boost::shared_ptr<IData> copied = m.copy();
        benchmark::DoNotOptimize(copied.get());
    }
    allocations.report(state);
}

template <class W>
void handCopyMethod(benchmark::State& state, const W* w) {
    typedef decltype(w->plain) Plain;
    Allocations allocations;
    for (auto _ : state) {
        boost::shared_ptr<Plain> copied = boost::make_shared<Plain>(w->plain);
        benchmark::DoNotOptimize(copied.get());
    }
    allocations.report(state);
}

template <class W>
void libraryAssign(benchmark::State& state, W* w) {
    Allocations allocations;
    for (auto _ : state) {
        w->target = w->msg();
        benchmark::DoNotOptimize(w->target);
    }
    allocations.report(state);
}

template <class W>
void handAssign(benchmark::State& state, W* w) {
    Allocations allocations;
    for (auto _ : state) {
        w->plainTarget = w->plain;
        benchmark::DoNotOptimize(w->plainTarget);
    }
    allocations.report(state);
}

template <class W>
void libraryCompare(benchmark::State& state, const W* w) {
    Allocations allocations;
    for (auto _ : state) benchmark::DoNotOptimize(w->msg() == w->twin);
    allocations.report(state);
}

template <class W>
void handCompare(benchmark::State& state, const W* w) {
    Allocations allocations;
    for (auto _ : state) benchmark::DoNotOptimize(zvbench::equal(w->plain, w->plainTwin));
    allocations.report(state);
}

// The memory bound: the encoded bytes copied into a buffer that is already
// there.
void copyBytes(benchmark::State& state, const bson::BSONObj* doc) {
    const std::size_t size = static_cast<std::size_t>(doc->objsize());
    std::vector<char> buffer(size);
    Allocations allocations;
    for (auto _ : state) {
        std::memcpy(buffer.data(), doc->objdata(), size);
        benchmark::DoNotOptimize(buffer.data());
        benchmark::ClobberMemory();
    }
    allocations.report(state);
}

void libraryDeliveryKey(benchmark::State& state, const DeliveryWorkload* w) {
    const zelvane::HGTQueryDeliveryResp& m = w->msg();
    Allocations allocations;
    for (auto _ : state) {
        std::string key = zelvane::HGTQueryDeliveryResp::genKey(
            m.bizDate, m.bizTime, m.fundAccount, m.stkCode, m.entrustBSName, m.entrustNo,
            m.bizNo, m.m_accountInfo);
        benchmark::DoNotOptimize(key.data());
    }
    allocations.report(state);
}

void handDeliveryKey(benchmark::State& state, const DeliveryWorkload* w) {
    const zvbench::DeliveryResp& m = w->plain;
    Allocations allocations;
    for (auto _ : state) {
        std::string key = zvbench::deliveryKey(m.bizDate, m.bizTime, m.fundAccount, m.stkCode,
                                               m.entrustBSName, m.entrustNo, m.bizNo,
                                               m.m_accountInfo);
        benchmark::DoNotOptimize(key.data());
    }
    allocations.report(state);
}

// ---- registration, in a fresh process each time

struct RegistrationSample {
    double seconds = 0;
    long long heldBytes = 0;
    long long heldBlocks = 0;
    long long news = 0;
    long long types = 0;
    long long fields = 0;
};

// The child: registers both links, as a host does once, and prints what it
// took. Nothing but the account record may be registered before.
int registrationChild() {
    TypeManager* manager = TypeManager::instance();
    if (manager->structIds().size() != 1) {
        std::fprintf(stderr, "registration child: types were registered before\n");
        return 1;
    }
    const zvbench::HeapCounts before = zvbench::heapCounts();
    const std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
    zelvane::regist_HGTCommon();
    zelvane::regist_SgtCommon();
    const std::chrono::steady_clock::time_point end = std::chrono::steady_clock::now();
    const zvbench::HeapCounts after = zvbench::heapCounts();

    long long types = 0;
    long long fields = 0;
    for (int id : manager->structIds()) {
        if (id == kAccountRecordId) continue;
        ++types;
        fields += static_cast<long long>(manager->findType(id)->fieldCount());
    }
    const double seconds = std::chrono::duration<double>(end - start).count();
    std::printf("%.9f %lld %lld %lld %lld %lld\n", seconds, after.heldBytes - before.heldBytes,
                after.heldBlocks - before.heldBlocks, after.news - before.news, types, fields);
    return 0;
}

bool runRegistrationChild(RegistrationSample& sample, std::string& error) {
    int fds[2];
    if (pipe(fds) != 0) {
        error = "pipe failed";
        return false;
    }
    const pid_t pid = fork();
    if (pid < 0) {
        error = "fork failed";
        return false;
    }
    if (pid == 0) {
        dup2(fds[1], STDOUT_FILENO);
        close(fds[0]);
        close(fds[1]);
        execl("/proc/self/exe", "zv_bench", kRegistrationChild, static_cast<char*>(nullptr));
        _exit(127);
    }
    close(fds[1]);
    std::string out;
    char chunk[256];
    ssize_t n;
    while ((n = read(fds[0], chunk, sizeof chunk)) > 0) out.append(chunk, static_cast<size_t>(n));
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        error = "the registration child failed";
        return false;
    }
    std::istringstream in(out);
    if (!(in >> sample.seconds >> sample.heldBytes >> sample.heldBlocks >> sample.news >>
          sample.types >> sample.fields)) {
        error = "no result from the registration child";
        return false;
    }
    return true;
}

void registration(benchmark::State& state) {
    RegistrationSample last;
    for (auto _ : state) {
        std::string error;
        if (!runRegistrationChild(last, error)) {
            state.SkipWithError(error.c_str());
            break;
        }
        state.SetIterationTime(last.seconds);
    }
    state.counters["held_bytes"] = static_cast<double>(last.heldBytes);
    state.counters["held_blocks"] = static_cast<double>(last.heldBlocks);
    state.counters["new"] = static_cast<double>(last.news);
    state.counters["types"] = static_cast<double>(last.types);
    state.counters["fields"] = static_cast<double>(last.fields);
}

// ---- registering the benchmarks

std::string nameOf(const char* operation, const char* message, const char* side) {
    return std::string(operation) + "/" + message + "/" + side;
}

double fastest(const std::vector<double>& values) {
    return values.empty() ? 0.0 : *std::min_element(values.begin(), values.end());
}

// Repetitions also report their fastest run: other processes on the machine
// only ever add time, so the fastest run is the truest one of either side.
template <class... Args>
benchmark::internal::Benchmark* add(const std::string& name, Args&&... args) {
    return benchmark::RegisterBenchmark(name.c_str(), std::forward<Args>(args)...)
        ->ComputeStatistics("min", fastest);
}

template <class W>
void registerMessage(W* w) {
    const char* m = w->label;
    const DocumentForm named = DocumentForm::Named;
    const DocumentForm compact = DocumentForm::Compact;
    const W* c = w;
    add(nameOf("encode_named", m, "library"), libraryEncodeNamed<W>, c);
    add(nameOf("encode_named", m, "hand"), directEncode<W>, c, named);
    add(nameOf("encode_named", m, "builder"), handEncodeNamed<W>, c);
    add(nameOf("encode_named", m, "bytes"), copyBytes, &w->named);
    add(nameOf("encode_compact", m, "library"), libraryEncodeCompact<W>, c);
    add(nameOf("encode_compact", m, "hand"), directEncode<W>, c, compact);
    add(nameOf("encode_compact", m, "builder"), handEncodeCompact<W>, c);
    add(nameOf("encode_compact", m, "bytes"), copyBytes, &w->compact);
    add(nameOf("decode_named", m, "library"), libraryDecode<W>, c, named);
    add(nameOf("decode_named", m, "hand"), expectedDecode<W>, c, named);
    add(nameOf("decode_named", m, "builder"), handDecode<W>, c, named);
    add(nameOf("decode_compact", m, "library"), libraryDecode<W>, c, compact);
    add(nameOf("decode_compact", m, "hand"), expectedDecode<W>, c, compact);
    add(nameOf("decode_compact", m, "builder"), handDecode<W>, c, compact);
    add(nameOf("copy_construct", m, "library"), libraryCopyConstruct<W>, c);
    add(nameOf("copy_construct", m, "hand"), handCopyConstruct<W>, c);
    add(nameOf("copy_method", m, "library"), libraryCopyMethod<W>, c);
    add(nameOf("copy_method", m, "hand"), handCopyMethod<W>,
                                 c);
    add(nameOf("assign", m, "library"), libraryAssign<W>, w);
    add(nameOf("assign", m, "hand"), handAssign<W>, w);
    add(nameOf("compare", m, "library"), libraryCompare<W>, c);
    add(nameOf("compare", m, "hand"), handCompare<W>, c);
}

// ---- the table

struct Result {
    double ns = 0;  // CPU time per iteration; the measured time for registration
    std::map<std::string, double> counters;
};

// Keeps the result of every benchmark and shows it on the console: the single
// run, or of repetitions only the fastest.
class Collector : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        std::vector<Run> shown;
        for (const Run& run : runs) {
            if (run.error_occurred) {
                ++m_errors;
                shown.push_back(run);
                continue;
            }
            // The fastest repetition when there are repetitions, else the one run.
            const bool aggregate = run.run_type == Run::RT_Aggregate;
            if (aggregate && run.aggregate_name != "min") continue;
            const std::string name = run.run_name.function_name;
            if (!aggregate && m_fromRepetitions.count(name)) continue;
            if (aggregate) m_fromRepetitions[name] = true;
            Result& r = m_results[name];
            const bool manual = run.run_name.time_type == "manual_time";
            const double adjusted = manual ? run.GetAdjustedRealTime() : run.GetAdjustedCPUTime();
            r.ns = adjusted * 1e9 / benchmark::GetTimeUnitMultiplier(run.time_unit);
            r.counters.clear();
            for (const auto& counter : run.counters) r.counters[counter.first] = counter.second;
            shown.push_back(run);
        }
        if (!shown.empty()) ConsoleReporter::ReportRuns(shown);
    }

    int errors() const { return m_errors; }

    const Result* find(const std::string& name) const {
        const std::map<std::string, Result>::const_iterator it = m_results.find(name);
        return it == m_results.end() ? nullptr : &it->second;
    }

private:
    std::map<std::string, Result> m_results;
    std::map<std::string, bool> m_fromRepetitions;
    int m_errors = 0;
};

std::string cpuModel() {
    std::ifstream in("/proc/cpuinfo");
    std::string line;
    while (std::getline(in, line)) {
        if (line.compare(0, 10, "model name") == 0) {
            const std::string::size_type colon = line.find(':');
            if (colon != std::string::npos) return line.substr(colon + 2);
        }
    }
    return "unknown";
}

std::string compiler() {
#if defined(__clang__)
    return std::string("clang++ ") + __clang_version__;
#elif defined(__GNUC__)
    return std::string("g++ ") + __VERSION__;
#else
    return "unknown";
#endif
}

struct Operation {
    const char* name;    // benchmark prefix
    const char* title;   // shown in the table
    double goal;         // largest ratio to the hand-written code; 0: none
    bool againstBytes;   // also shown against the copy of the encoded bytes
};

const Operation kOperations[] = {
    {"encode_named", "encode, named form", 1.10, true},
    {"encode_compact", "encode, compact form", 1.10, true},
    {"decode_named", "decode, named form", 1.25, false},
    {"decode_compact", "decode, compact form", 1.25, false},
    {"copy_construct", "copy constructor", 1.25, false},
    {"copy_method", "copy()", 1.25, false},
    {"assign", "operator=", 1.25, false},
    {"compare", "operator==", 1.25, false},
};

std::string fixed(double value, int decimals) {
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

double counter(const Result* r, const char* name) {
    if (r == nullptr) return -1;
    const std::map<std::string, double>::const_iterator it = r->counters.find(name);
    return it == r->counters.end() ? -1 : it->second;
}

std::string blocks(const Result* r) {
    if (r == nullptr || !zvbench::heapCounting()) return "-";
    return fixed(counter(r, "new"), 0) + "+" + fixed(counter(r, "malloc"), 0);
}

// Prints the table; returns the number of goals missed.
int printTable(const Collector& results, const std::vector<std::pair<const char*, std::size_t> >& messages) {
    int missed = 0;
    std::printf("\n== Library against hand-written code, ratios from this run\n");
    std::printf("machine:  %s, %u logical cores\n", cpuModel().c_str(),
                std::thread::hardware_concurrency());
    std::printf("compiler: %s, build type %s\n", compiler().c_str(), ZV_BENCH_BUILD_TYPE);
    if (!zvbench::heapCounting()) {
        std::printf("sanitizer build: the times below say nothing of the library's speed\n");
    }
    std::printf("times: CPU ns per operation, the fastest repetition when repeated; blocks: heap\n"
                "blocks taken per operation, operator new + malloc (malloc: the BSON builder's\n"
                "buffer); x bytes: library time over a memcpy of the encoded document\n\n");
    std::printf("hand: direct writes and expected-next reads for encode and decode (builder:\n"
                "the driver's BSONObjBuilder::append and a switch on the names), else the\n"
                "compiler's copy and a member-wise comparison\n\n");
    std::printf("%-22s %-22s %6s %10s %10s %10s %7s %6s %4s %9s %8s %9s %9s\n", "operation",
                "message", "fields", "library", "hand", "builder", "ratio", "goal", "",
                "ns/field", "x bytes", "lib blks", "hand blks");
    for (const Operation& op : kOperations) {
        for (const auto& message : messages) {
            const Result* lib = results.find(nameOf(op.name, message.first, "library"));
            const Result* hand = results.find(nameOf(op.name, message.first, "hand"));
            const Result* bytes = results.find(nameOf(op.name, message.first, "bytes"));
            const Result* builder = results.find(nameOf(op.name, message.first, "builder"));
            if (lib == nullptr && hand == nullptr) continue;
            std::string ratio = "-";
            std::string verdict;
            if (lib != nullptr && hand != nullptr && hand->ns > 0) {
                const double value = lib->ns / hand->ns;
                ratio = fixed(value, 2);
                verdict = value <= op.goal ? "ok" : "MISS";
                if (value > op.goal) ++missed;
            }
            std::printf("%-22s %-22s %6zu %10s %10s %10s %7s %6s %4s %9s %8s %9s %9s\n",
                        op.title, message.first, message.second,
                        lib ? fixed(lib->ns, 1).c_str() : "-",
                        hand ? fixed(hand->ns, 1).c_str() : "-",
                        builder ? fixed(builder->ns, 1).c_str() : "", ratio.c_str(),
                        fixed(op.goal, 2).c_str(), verdict.c_str(),
                        lib ? fixed(lib->ns / static_cast<double>(message.second), 2).c_str() : "-",
                        op.againstBytes && lib && bytes && bytes->ns > 0
                            ? fixed(lib->ns / bytes->ns, 1).c_str()
                            : "",
                        blocks(lib).c_str(), blocks(hand).c_str());
        }
    }
    const char* const forms[][2] = {{"encode_named", "memcpy, named bytes"},
                                    {"encode_compact", "memcpy, compact bytes"}};
    for (const auto& message : messages) {
        for (const auto& form : forms) {
            const Result* bytes = results.find(nameOf(form[0], message.first, "bytes"));
            if (bytes == nullptr) continue;
            std::printf("%-22s %-22s %6zu %10s\n", form[1], message.first, message.second,
                        fixed(bytes->ns, 1).c_str());
        }
    }
    {
        const Result* lib = results.find("genKey/HGTQueryDeliveryResp/library");
        const Result* hand = results.find("genKey/HGTQueryDeliveryResp/hand");
        if (lib != nullptr || hand != nullptr) {
            std::printf("%-22s %-22s %6s %10s %10s %10s %7s %6s %4s %9s %8s %9s %9s\n",
                        "genKey (delivery)", "HGTQueryDeliveryResp", "8",
                        lib ? fixed(lib->ns, 1).c_str() : "-",
                        hand ? fixed(hand->ns, 1).c_str() : "-", "",
                        lib && hand ? fixed(lib->ns / hand->ns, 2).c_str() : "-", "-", "", "", "",
                        blocks(lib).c_str(), blocks(hand).c_str());
        }
    }
    const Result* reg = results.find("registration/both_links/library");
    if (reg != nullptr) {
        const double ms = reg->ns / 1e6;
        const bool ok = ms < 5.0;
        if (!ok) ++missed;
        std::printf("\nregistration of both links, fresh process: %.2f ms (goal < 5 ms) %s; "
                    "%.0f types, %.0f fields\n",
                    ms, ok ? "ok" : "MISS", counter(reg, "types"), counter(reg, "fields"));
        if (zvbench::heapCounting()) {
            std::printf("held after registration: %.0f bytes in %.0f heap blocks (%.0f operator "
                        "new calls during registration)\n",
                        counter(reg, "held_bytes"), counter(reg, "held_blocks"),
                        counter(reg, "new"));
        }
    }
    std::printf("\n%d goal(s) missed\n", missed);
    return missed;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && std::strcmp(argv[1], kRegistrationChild) == 0) return registrationChild();

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;

    // Registration is measured in child processes, so the parent may register
    // at once.
    add("registration/both_links/library", registration)
        ->UseManualTime()
        ->Unit(benchmark::kMicrosecond);
    zelvane::regist_HGTCommon();
    zelvane::regist_SgtCommon();

    Workloads& w = workloads();
    const std::string problems[] = {
        prepare(w.login, "HGTLoginReq", 11301),
        prepare(w.business, "HGTQueryBusinessResp", 11328),
        prepare(w.delivery, "HGTQueryDeliveryResp", 11334),
    };
    const char* labels[] = {"HGTLoginReq", "HGTQueryBusinessResp", "HGTQueryDeliveryResp"};
    for (int i = 0; i < 3; ++i) {
        if (!problems[i].empty()) {
            std::fprintf(stderr, "%s: %s\n", labels[i], problems[i].c_str());
            return 1;
        }
    }
    {
        const zelvane::HGTQueryDeliveryResp& m = w.delivery.msg();
        const zvbench::DeliveryResp& p = w.delivery.plain;
        if (zelvane::HGTQueryDeliveryResp::genKey(m.bizDate, m.bizTime, m.fundAccount, m.stkCode,
                                                  m.entrustBSName, m.entrustNo, m.bizNo,
                                                  m.m_accountInfo) !=
            zvbench::deliveryKey(p.bizDate, p.bizTime, p.fundAccount, p.stkCode, p.entrustBSName,
                                 p.entrustNo, p.bizNo, p.m_accountInfo)) {
            std::fprintf(stderr, "the hand-written delivery key differs\n");
            return 1;
        }
    }

    registerMessage(&w.login);
    registerMessage(&w.business);
    registerMessage(&w.delivery);
    add("genKey/HGTQueryDeliveryResp/library", libraryDeliveryKey, &w.delivery);
    add("genKey/HGTQueryDeliveryResp/hand", handDeliveryKey, &w.delivery);

    Collector collector;
    benchmark::RunSpecifiedBenchmarks(&collector);
    benchmark::Shutdown();
    std::fflush(stdout);
    printTable(collector, {{w.login.label, w.login.fields},
                           {w.business.label, w.business.fields},
                           {w.delivery.label, w.delivery.fields}});
    // Goals missed are for the reader of the table; a benchmark that could
    // not run is a failure.
    if (collector.errors() != 0) {
        std::fprintf(stderr, "%d benchmark(s) failed\n", collector.errors());
        return 1;
    }
    return 0;
}
