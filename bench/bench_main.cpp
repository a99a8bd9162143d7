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
#include "bench/other_codecs.h"
#include "bench/results.h"
#include "bench/scaling.h"
#include "bench/validator.h"
#include "host/samples.h"
#include "zelvane/connect.h"

namespace {

using zelvane::DocumentForm;
using zelvane::IData;
using zelvane::TypeManager;
using zvbench::add;
using zvbench::nameOf;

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
    std::string binary;  // the fixed binary layout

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

// The hand validator must judge peer bytes as the library does: the document
// itself, every prefix of it with its length patched, and every byte of it set
// to each of a few telling values, each accepted by both or refused by both.
std::string sameVerdicts(const bson::BSONObj& doc) {
    const std::string original(doc.objdata(), static_cast<std::size_t>(doc.objsize()));
    const auto verdicts = [](const std::string& bytes, std::string& detail) {
        bool library = true;
        try {
            zelvane::validateDocument(bytes.data(), bytes.size());
        } catch (const bson::assertion& e) {
            library = false;
            detail = e.what();
        }
        std::string handError;
        const bool hand = zvbench::validateBytes(bytes.data(), bytes.size(), &handError);
        if (hand == library) return true;
        detail = library ? "hand validator refuses (" + handError + ")"
                         : "hand validator accepts (library: " + detail + ")";
        return false;
    };
    std::string detail;
    std::vector<std::string> cases{original};
    for (std::size_t size = 5; size < original.size(); ++size) {
        std::string prefix = original.substr(0, size);
        const std::int32_t length = static_cast<std::int32_t>(size);
        std::memcpy(&prefix[0], &length, 4);
        prefix[size - 1] = '\0';  // cut inside an element, not at a missing end byte
        cases.push_back(prefix);
    }
    const unsigned char values[] = {0x00, 0x01, 0x02, 0x05, 0x7f, 0x80, 0xff};
    for (std::size_t at = 0; at < original.size(); ++at) {
        for (unsigned char value : values) {
            if (static_cast<unsigned char>(original[at]) == value) continue;
            std::string changed = original;
            changed[at] = static_cast<char>(value);
            cases.push_back(changed);
        }
    }
    for (std::size_t i = 0; i < cases.size(); ++i) {
        if (!verdicts(cases[i], detail)) {
            return "validators disagree on case " + std::to_string(i) + ": " + detail;
        }
    }
    return std::string();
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
    for (int form = 0; form < 2; ++form) {
        const bool compact = form == 1;
        const bson::BSONObj& doc = compact ? w.compact : w.named;
        std::string bytes;
        zvbench::libbsonEncode(w.plain, compact, bytes);
        if (bytes.size() != static_cast<std::size_t>(doc.objsize()) ||
            std::memcmp(bytes.data(), doc.objdata(), bytes.size()) != 0) {
            return compact ? "libbson compact form differs" : "libbson named form differs";
        }
        for (int order = 0; order < 2; ++order) {
            const bson::BSONObj input = order == 0 ? doc : reversed(doc);
            Plain read;
            if (!zvbench::libbsonDecode(input.objdata(), static_cast<std::size_t>(input.objsize()),
                                        compact, read) ||
                !directNamed(read).binaryEqual(w.named)) {
                return compact ? "libbson compact read differs" : "libbson named read differs";
            }
        }
        const std::string strictness = sameVerdicts(doc);
        if (!strictness.empty()) return strictness;
    }
    zvbench::binaryEncode(w.plain, w.binary);
    {
        Plain read;
        if (!zvbench::binaryDecode(w.binary.data(), w.binary.size(), read) ||
            !directNamed(read).binaryEqual(w.named)) {
            return "fixed binary layout read differs";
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
void libbsonEncode(benchmark::State& state, const W* w, DocumentForm form) {
    const bool compact = form == DocumentForm::Compact;
    Allocations allocations;
    for (auto _ : state) benchmark::DoNotOptimize(zvbench::libbsonEncodeAndDrop(w->plain, compact));
    allocations.report(state);
}

template <class W>
void libbsonDecode(benchmark::State& state, const W* w, DocumentForm form) {
    typedef decltype(w->plain) Plain;
    const bool compact = form == DocumentForm::Compact;
    const bson::BSONObj& doc = compact ? w->compact : w->named;
    const std::size_t size = static_cast<std::size_t>(doc.objsize());
    Allocations allocations;
    for (auto _ : state) {
        boost::shared_ptr<Plain> m = boost::make_shared<Plain>();
        zvbench::libbsonDecode(doc.objdata(), size, compact, *m);
        benchmark::DoNotOptimize(m.get());
    }
    allocations.report(state);
}

template <class W>
void binaryEncode(benchmark::State& state, const W* w) {
    std::string out;
    Allocations allocations;
    for (auto _ : state) {
        zvbench::binaryEncode(w->plain, out);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    allocations.report(state);
}

template <class W>
void binaryDecode(benchmark::State& state, const W* w) {
    typedef decltype(w->plain) Plain;
    Allocations allocations;
    for (auto _ : state) {
        boost::shared_ptr<Plain> m = boost::make_shared<Plain>();
        zvbench::binaryDecode(w->binary.data(), w->binary.size(), *m);
        benchmark::DoNotOptimize(m.get());
    }
    allocations.report(state);
}

// Bytes from a peer: the library's createFromBytes, and by hand the check of
// validator.cpp followed by the expected-next read.
template <class W>
void libraryFromBytes(benchmark::State& state, const W* w, DocumentForm form) {
    const TypeManager* manager = TypeManager::instance();
    const bson::BSONObj& doc = form == DocumentForm::Named ? w->named : w->compact;
    const std::size_t size = static_cast<std::size_t>(doc.objsize());
    Allocations allocations;
    for (auto _ : state) {
        boost::shared_ptr<IData> m = manager->createFromBytes(w->structId, doc.objdata(), size, form);
        benchmark::DoNotOptimize(m.get());
    }
    allocations.report(state);
}

template <class W>
void handFromBytes(benchmark::State& state, const W* w, DocumentForm form) {
    typedef decltype(w->plain) Plain;
    const bool named = form == DocumentForm::Named;
    const bson::BSONObj& doc = named ? w->named : w->compact;
    const std::size_t size = static_cast<std::size_t>(doc.objsize());
    Allocations allocations;
    for (auto _ : state) {
        if (!zvbench::validateBytes(doc.objdata(), size, nullptr)) {
            state.SkipWithError("the hand validator refused the document");
            break;
        }
        boost::shared_ptr<Plain> m = boost::make_shared<Plain>();
        const bson::BSONObj checked(doc.objdata());
        if (named) {
            zvbench::decodeExpectedNamed(checked, *m);
        } else {
            zvbench::decodeExpectedCompact(checked, *m);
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

// The hand-written copy of one shared struct, on as many threads as the
// benchmark runs.
void handCopyShared(benchmark::State& state) {
    const zvbench::DeliveryResp& shared = workloads().delivery.plain;
    for (auto _ : state) {
        boost::shared_ptr<zvbench::DeliveryResp> copied =
            boost::make_shared<zvbench::DeliveryResp>(shared);
        benchmark::DoNotOptimize(copied.get());
    }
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
    add(nameOf("encode_named", m, "libbson"), libbsonEncode<W>, c, named);
    add(nameOf("encode_compact", m, "libbson"), libbsonEncode<W>, c, compact);
    add(nameOf("decode_named", m, "libbson"), libbsonDecode<W>, c, named);
    add(nameOf("decode_compact", m, "libbson"), libbsonDecode<W>, c, compact);
    add(nameOf("encode_binary", m, "floor"), binaryEncode<W>, c);
    add(nameOf("decode_binary", m, "floor"), binaryDecode<W>, c);
    add(nameOf("from_bytes_named", m, "library"), libraryFromBytes<W>, c, named);
    add(nameOf("from_bytes_named", m, "hand"), handFromBytes<W>, c, named);
    add(nameOf("from_bytes_compact", m, "library"), libraryFromBytes<W>, c, compact);
    add(nameOf("from_bytes_compact", m, "hand"), handFromBytes<W>, c, compact);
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

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && std::strcmp(argv[1], kRegistrationChild) == 0) return registrationChild();

    // Our own flags, taken out before Google Benchmark reads the rest:
    //   --zv_quick           no per-benchmark run times or repetitions (smoke runs)
    //   --zv_types_out=FILE  the cost of every type, ns per message, as columns
    bool quick = false;
    std::string typesFile;
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        const char typesFlag[] = "--zv_types_out=";
        if (std::strcmp(argv[i], "--zv_quick") == 0) {
            quick = true;
        } else if (std::strncmp(argv[i], typesFlag, sizeof typesFlag - 1) == 0) {
            typesFile = argv[i] + sizeof typesFlag - 1;
        } else {
            argv[kept++] = argv[i];
        }
    }
    argc = kept;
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
    zvbench::registerThreadBenchmarks(w.delivery.structId, handCopyShared, quick);
    const std::vector<zvbench::TypeRow> types = zvbench::registerTypeBenchmarks(quick);

    zvbench::Collector collector;
    benchmark::RunSpecifiedBenchmarks(&collector);
    benchmark::Shutdown();
    std::fflush(stdout);
    zvbench::printTable(collector,
                        {{w.login.label, w.login.fields},
                         {w.business.label, w.business.fields},
                         {w.delivery.label, w.delivery.fields}},
                        types, typesFile);
    // Goals missed are for the reader of the table; a benchmark that could
    // not run is a failure.
    if (collector.errors() != 0) {
        std::fprintf(stderr, "%d benchmark(s) failed\n", collector.errors());
        return 1;
    }
    return 0;
}
