// The library against hand-written code, side by side in one run: encoding
// and decoding in both document forms, copies, comparison and the delivery
// key of three messages, a plain copy of the encoded bytes as the memory
// bound, and the registration of both links in fresh processes. After the
// benchmarks a table of ratios to the hand-written code is printed.
//
// The same code built as zv_bench_heap counts heap blocks instead of timing:
// zv_bench runs it as a child (--zv_heap_child) for the blocks each operation
// takes and the memory registration keeps, so that no counting allocator sits
// in a timed loop.

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <memory>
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
#include "bench/processes.h"
#include "bench/results.h"
#include "bench/scaling.h"
#include "bench/sweep.h"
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

// ---- the messages

template <class Msg, class Plain>
struct Workload {
    std::string label;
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
    std::string binary;        // the fixed binary layout
    std::size_t elements = 0;  // fields, an account record counted with its texts

    // The same message with every other field (positions 1, 3, 5, ...) at its
    // default, as the library holds it and as the plain struct does.
    boost::shared_ptr<IData> half;
    Plain plainHalf;
    bson::BSONObj halfNamed;
    bson::BSONObj halfCompact;

    // The contract's floor of the full and the half message (sweep.h).
    const zvbench::TypeSample* floor = nullptr;

    const Msg& msg() const { return static_cast<const Msg&>(*message); }
};

typedef Workload<zelvane::HGTLoginReq, zvbench::LoginReq> LoginWorkload;
typedef Workload<zelvane::HGTQueryBusinessResp, zvbench::BusinessResp> BusinessWorkload;
typedef Workload<zelvane::HGTQueryDeliveryResp, zvbench::DeliveryResp> DeliveryWorkload;

// The document one of the hand-written encoders writes.
template <class Plain>
bson::BSONObj written(void (*encode)(const Plain&, bson::BSONObjBuilder&), const Plain& p) {
    bson::BSONObjBuilder b;
    encode(p, b);
    return b.obj();
}

template <class Plain>
bson::BSONObj handNamed(const Plain& p) {
    return written(zvbench::encodeNamed, p);
}
template <class Plain>
bson::BSONObj handCompact(const Plain& p) {
    return written(zvbench::encodeCompact, p);
}
template <class Plain>
bson::BSONObj directNamed(const Plain& p) {
    return written(zvbench::encodeDirectNamed, p);
}
template <class Plain>
bson::BSONObj directCompact(const Plain& p) {
    return written(zvbench::encodeDirectCompact, p);
}

// ---- the hand validator's strictness

// A document around the given element bytes.
std::string document(const std::string& elements) {
    std::string doc(4, '\0');
    doc += elements;
    doc += '\0';
    const std::int32_t size = static_cast<std::int32_t>(doc.size());
    std::memcpy(&doc[0], &size, 4);
    return doc;
}

std::string int32Bytes(std::int32_t v) { return std::string(reinterpret_cast<const char*>(&v), 4); }

// `depth` documents (or arrays) each inside the one before, the outermost
// counted.
std::string nested(int depth, char type) {
    std::string doc = document("");
    for (int i = 1; i < depth; ++i) doc = document(std::string(1, type) + "a" + '\0' + doc);
    return doc;
}

// One rule at a time at its edge, where the fault-by-byte changes of a sample
// document do not reach: string lengths, nesting depth, the rarer types.
std::vector<std::string> edgeDocuments() {
    const std::string a("a\0", 2);
    const std::string zero(1, '\0');
    std::vector<std::string> docs = {
        document("\x02" + a + int32Bytes(1) + zero),        // empty text
        document("\x02" + a + int32Bytes(0)),               // text length 0
        document("\x02" + a + int32Bytes(-1) + zero),       // negative text length
        document("\x02" + a + int32Bytes(2) + "x" + "y"),   // text without its NUL
        document("\x02" + a + int32Bytes(9) + "x" + zero),  // text past its document
        document("\x05" + a + int32Bytes(0) + zero),        // empty binary
        document("\x05" + a + int32Bytes(-1) + zero),       // negative binary length
        document("\x0b" + a + "x" + zero + "i" + zero),     // regular expression
        document("\x0b" + a + "x" + zero + "i"),            // options without their NUL
        document("\x0c" + a + int32Bytes(1) + zero + std::string(12, 'o')),  // reference
        document("\x0c" + a + int32Bytes(1) + zero + std::string(11, 'o')),  // short id
        document("\x0f" + a + int32Bytes(14) + int32Bytes(1) + zero + document("")),
        document("\x0f" + a + int32Bytes(15) + int32Bytes(1) + zero + document("") + zero),
        document("\x0f" + a + int32Bytes(13) + int32Bytes(1) + zero + document("")),
        document("\x06" + a + "\x0a" + a + "\x7f" + a + "\xff" + a),  // value-less types
        document("\x13" + a + std::string(16, '\0')),                 // a type the library refuses
        document("\x08" + a + "\x02"),                                // boolean byte 2
        document("\x10" + a + int32Bytes(1) + zero + "\x10" + a + int32Bytes(1)),  // early EOO
        document(std::string("\x10") + "a"),  // key without its NUL
    };
    for (int depth = 99; depth <= 102; ++depth) {
        docs.push_back(nested(depth, '\x03'));
        docs.push_back(nested(depth, '\x04'));
    }
    return docs;
}

// The hand validator must judge peer bytes as the library does, and so must
// createFromBytes, which reads them for the type in the form: the edge
// documents, a sample document, every prefix of it cut inside an element, and
// every byte of it set to each of a few telling values; each accepted by all
// three or refused by all three.
std::string sameVerdicts(const bson::BSONObj& doc, int structId, DocumentForm form) {
    const std::string original(doc.objdata(), static_cast<std::size_t>(doc.objsize()));
    const auto verdicts = [structId, form](const std::string& bytes, std::string& detail) {
        bool library = true;
        try {
            zelvane::validateDocument(bytes.data(), bytes.size());
        } catch (const bson::assertion& e) {
            library = false;
            detail = e.what();
        }
        bool read = true;
        try {
            TypeManager::instance()->createFromBytes(structId, bytes.data(), bytes.size(), form);
        } catch (const bson::assertion&) {
            read = false;
        }
        if (read != library) {
            detail = read ? "createFromBytes accepts (validator: " + detail + ")"
                          : "createFromBytes refuses what the validator accepts";
            return false;
        }
        std::string handError;
        const bool hand = zvbench::validateBytes(bytes.data(), bytes.size(), &handError);
        if (hand == library) return true;
        detail = library ? "hand validator refuses (" + handError + ")"
                         : "hand validator accepts (library: " + detail + ")";
        return false;
    };
    std::string detail;
    std::vector<std::string> cases = edgeDocuments();
    cases.push_back(original);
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

// The plain struct's members at odd positions set back to their defaults.
struct OddToDefault {
    template <std::size_t N, std::size_t P, class T>
    void operator()(const char (&)[N], const char (&position)[P], T& v) {
        if (zvbench::compactPosition(position) % 2 == 1) v = zvbench::Initial<T>::get();
    }
};

// The plain struct's member at one position changed: to a value no
// comparison takes for the old one; a text to one of the same length, so that
// only its bytes tell; a record to a new one of the same content, records
// comparing by identity.
struct ChangeOne {
    int target;
    const char* name = nullptr;

    template <std::size_t N, std::size_t P, class T>
    void operator()(const char (&key)[N], const char (&position)[P], T& v) {
        if (zvbench::compactPosition(position) != target) return;
        name = key;
        change(v);
    }
    static void change(bool& v) { v = !v; }
    static void change(int& v) { v = v == INT_MAX ? 0 : v + 1; }
    static void change(double& v) { v = std::fabs(v) < 1e15 ? v + 1 : v / 2; }
    static void change(std::string& v) {
        if (v.empty()) {
            v = "x";
        } else {
            v.back() = v.back() == 'x' ? 'y' : 'x';
        }
    }
    static void change(zvbench::AccountPtr& v) {
        v = v ? boost::make_shared<zvbench::Account>(*v) : boost::make_shared<zvbench::Account>();
    }
};

bool sameBytes(const std::string& bytes, const bson::BSONObj& doc) {
    return bytes.size() == static_cast<std::size_t>(doc.objsize()) &&
           std::memcmp(bytes.data(), doc.objdata(), bytes.size()) == 0;
}

// Half the fields at their defaults: the library's message read from the
// even elements of the full sample, the plain struct reset member by member
// with its own default constants; every hand encoder must write the library's
// bytes of it in both forms, the compact form holding exactly the even
// positions.
template <class Msg, class Plain>
std::string prepareHalf(Workload<Msg, Plain>& w) {
    w.half = TypeManager::instance()->createFromBson(w.structId, zvbench::evenElements(w.named),
                                                     DocumentForm::Named);
    if (!w.half) return "no half-default message";
    w.halfNamed = zelvane::samples::namedDocument(*w.half);
    w.halfCompact = zelvane::samples::compactDocument(*w.half);
    int at = 0;
    for (bson::BSONObjIterator it(w.halfCompact); it.more(); at += 2) {
        if (std::strcmp(it.next().fieldName(), std::to_string(at).c_str()) != 0) {
            return "the half-default compact form holds another field than position " +
                   std::to_string(at);
        }
    }
    if (static_cast<std::size_t>(at) != w.fields + w.fields % 2) {
        return "the half-default compact form holds " + std::to_string(at / 2) + " fields";
    }
    w.plainHalf = w.plain;
    OddToDefault reset;
    visitMembers(w.plainHalf, reset);
    if (!handNamed(w.plainHalf).binaryEqual(w.halfNamed)) {
        return "half-default builder named form differs";
    }
    if (!handCompact(w.plainHalf).binaryEqual(w.halfCompact)) {
        return "half-default builder compact form differs";
    }
    if (!directNamed(w.plainHalf).binaryEqual(w.halfNamed)) {
        return "half-default direct named form differs";
    }
    if (!directCompact(w.plainHalf).binaryEqual(w.halfCompact)) {
        return "half-default direct compact form differs";
    }
    std::string named, compact;
    zvbench::libbsonEncode(w.plainHalf, false, named);
    zvbench::libbsonEncode(w.plainHalf, true, compact);
    if (!sameBytes(named, w.halfNamed)) return "half-default libbson named form differs";
    if (!sameBytes(compact, w.halfCompact)) return "half-default libbson compact form differs";
    return std::string();
}

// Each member changed alone in a copy, the library's message changed by
// reading that member's element of the changed struct's document: both
// comparisons must call the copy unequal, or one stops short of a member.
template <class Msg, class Plain>
std::string comparisonsSeeEveryMember(const Workload<Msg, Plain>& w) {
    for (std::size_t at = 0; at < w.fields; ++at) {
        Plain changed = w.plain;
        ChangeOne change{static_cast<int>(at)};
        visitMembers(changed, change);
        if (change.name == nullptr) return "no member at position " + std::to_string(at);
        const std::string missed = std::string(" misses a change of ") + change.name;
        if (zvbench::equal(w.plain, changed) || zvbench::equal(changed, w.plain)) {
            return "hand-written comparison" + missed;
        }
        const bson::BSONObj doc = directNamed(changed);
        bson::BSONObjBuilder one;
        one.append(doc.getField(change.name));
        Msg message = w.twin;
        message.bsonValueFromObj(one.obj());
        if (!zelvane::samples::namedDocument(message).binaryEqual(doc)) {
            return std::string("the library's message takes the change of ") + change.name +
                   " otherwise";
        }
        if (message == w.msg() || w.msg() == message) return "library comparison" + missed;
    }
    return std::string();
}

// Fills the workload and checks that the hand-written code does the library's
// work: the same bytes in both forms, either form read back to the same
// content. Returns what differs, or nothing.
template <class Msg, class Plain>
std::string prepare(Workload<Msg, Plain>& w) {
    const int structId = Msg::s_desc.structId();
    w.structId = structId;
    const zelvane::StructDes* desc = TypeManager::instance()->findType(structId);
    if (desc == nullptr) return "not registered";
    w.label = desc->name();
    w.fields = desc->fieldCount();
    w.floor = zvbench::typeSample(structId);
    if (w.floor == nullptr) return "no floor";
    w.message = zelvane::samples::sampleMessage(structId);
    if (!w.message || &w.message->getStructDes() != &Msg::s_desc) return "no sample message";
    w.twin = w.msg();
    w.named = zelvane::samples::namedDocument(*w.message);
    w.compact = zelvane::samples::compactDocument(*w.message);
    w.elements = zvbench::elementCount(w.named);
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
            const bson::BSONObj doc = order == 0 ? *reader.first : zvbench::reversed(*reader.first);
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
            const bson::BSONObj input = order == 0 ? doc : zvbench::reversed(doc);
            Plain read;
            if (!zvbench::libbsonDecode(input.objdata(), static_cast<std::size_t>(input.objsize()),
                                        compact, read) ||
                !directNamed(read).binaryEqual(w.named)) {
                return compact ? "libbson compact read differs" : "libbson named read differs";
            }
        }
        const DocumentForm f = compact ? DocumentForm::Compact : DocumentForm::Named;
        // Every timing run checks it; the runs that count leave it to them.
        if (!zvbench::runMode().counting) {
            const std::string strictness = sameVerdicts(doc, structId, f);
            if (!strictness.empty()) return strictness;
        }
        const boost::shared_ptr<IData> fromBytes = TypeManager::instance()->createFromBytes(
            structId, doc.objdata(), static_cast<std::size_t>(doc.objsize()), f);
        if (!fromBytes || !zelvane::samples::sameContent(*fromBytes, *w.message)) {
            return compact ? "createFromBytes reads the compact form otherwise"
                           : "createFromBytes reads the named form otherwise";
        }
    }
    // A message at its defaults: the compact form leaves out every member.
    {
        const boost::shared_ptr<IData> blank = TypeManager::instance()->create(structId);
        const bson::BSONObj blankNamed = zelvane::samples::namedDocument(*blank);
        const bson::BSONObj blankCompact = zelvane::samples::compactDocument(*blank);
        const Plain defaults;
        const auto same = sameBytes;
        std::string named, compact;
        zvbench::libbsonEncode(defaults, false, named);
        zvbench::libbsonEncode(defaults, true, compact);
        if (!handNamed(defaults).binaryEqual(blankNamed) ||
            !handCompact(defaults).binaryEqual(blankCompact) ||
            !directNamed(defaults).binaryEqual(blankNamed) ||
            !directCompact(defaults).binaryEqual(blankCompact) || !same(named, blankNamed) ||
            !same(compact, blankCompact)) {
            return "a default message is written otherwise";
        }
        Plain fromNamed, fromCompact;
        zvbench::decodeExpectedNamed(blankNamed, fromNamed);
        zvbench::decodeExpectedCompact(blankCompact, fromCompact);
        if (!directNamed(fromNamed).binaryEqual(blankNamed) ||
            !directNamed(fromCompact).binaryEqual(blankNamed)) {
            return "a default message is read otherwise";
        }
    }
    {
        const zvbench::BinaryDocument binary = zvbench::binaryEncode(w.plain);
        w.binary.assign(binary.data.get(), binary.size);
    }
    {
        Plain read;
        if (!zvbench::binaryDecode(w.binary.data(), w.binary.size(), read) ||
            !directNamed(read).binaryEqual(w.named)) {
            return "fixed binary layout read differs";
        }
    }
    if (!zvbench::equal(w.plain, w.plainTwin)) return "hand-written comparison fails";
    if (!(w.msg() == w.twin)) return "library comparison fails";
    const std::string unseen = comparisonsSeeEveryMember(w);
    if (!unseen.empty()) return unseen;
    const zelvane::samples::RoundTrip trip = zelvane::samples::roundTrip(*w.message);
    if (!trip.named || !trip.compact) return "library round trip fails: " + trip.detail;
    return prepareHalf(w);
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

// Encoders write into a builder of the driver and finish the document; the
// builder's buffer comes and goes with each iteration, as in a host.
template <class Write>
void timeWrite(benchmark::State& state, Write write) {
    zvbench::LoopProbe probe;
    for (auto _ : state) {
        bson::BSONObjBuilder b;
        write(b);
        benchmark::DoNotOptimize(b.done().objdata());
    }
    probe.report(state);
}

// Decoders make a message of their own each time, as the type manager does;
// `make` returns it.
template <class Make>
void timeRead(benchmark::State& state, Make make) {
    zvbench::LoopProbe probe;
    for (auto _ : state) {
        auto m = make();
        benchmark::DoNotOptimize(m.get());
    }
    probe.report(state);
}

template <class Plain>
void libbsonEncode(benchmark::State& state, const Plain* plain, DocumentForm form) {
    const bool compact = form == DocumentForm::Compact;
    zvbench::LoopProbe probe;
    for (auto _ : state) benchmark::DoNotOptimize(zvbench::libbsonEncodeAndDrop(*plain, compact));
    probe.report(state);
}

// A new buffer each time, as the BSON encoders take.
template <class Plain>
void binaryEncode(benchmark::State& state, const Plain* plain) {
    zvbench::LoopProbe probe;
    for (auto _ : state) {
        const zvbench::BinaryDocument out = zvbench::binaryEncode(*plain);
        benchmark::DoNotOptimize(out.data.get());
        benchmark::ClobberMemory();
    }
    probe.report(state);
}

// Copies with every member's copy inline, where a call per text costs as
// much as the rest: what the library's copy() is, and what a hand writer gets
// from the compiler asked for it. A copy constructor goes inline or not as
// the inliner weighs the calls of this whole file, so both sides' are taken
// through the same one.
template <class T>
__attribute__((flatten)) T copyInline(const T& from) {
    return from;
}
template <class T>
__attribute__((flatten)) boost::shared_ptr<T> newCopy(const T& from) {
    return boost::make_shared<T>(from);
}

template <class W>
void libraryCopyConstruct(benchmark::State& state, const W* w) {
    const auto& m = w->msg();
    zvbench::LoopProbe probe;
    for (auto _ : state) {
        auto copied = copyInline(m);
        benchmark::DoNotOptimize(copied);
    }
    probe.report(state);
}

template <class W>
void handCopyConstruct(benchmark::State& state, const W* w) {
    zvbench::LoopProbe probe;
    for (auto _ : state) {
        auto copied = copyInline(w->plain);
        benchmark::DoNotOptimize(copied);
    }
    probe.report(state);
}

template <class W>
void libraryCopyMethod(benchmark::State& state, const W* w) {
    const IData& m = *w->message;
    zvbench::LoopProbe probe;
    for (auto _ : state) {
        boost::shared_ptr<IData> copied = m.copy();
        benchmark::DoNotOptimize(copied.get());
    }
    probe.report(state);
}

void floorCopyMethod(benchmark::State& state, const zvfloor::Data* m) {
    zvbench::LoopProbe probe;
    for (auto _ : state) {
        boost::shared_ptr<zvfloor::Data> copied = m->copy();
        benchmark::DoNotOptimize(copied.get());
    }
    probe.report(state);
}

template <class W>
void handCopyMethod(benchmark::State& state, const W* w) {
    typedef decltype(w->plain) Plain;
    zvbench::LoopProbe probe;
    for (auto _ : state) {
        boost::shared_ptr<Plain> copied = newCopy(w->plain);
        benchmark::DoNotOptimize(copied.get());
    }
    probe.report(state);
}

template <class W>
void libraryAssign(benchmark::State& state, W* w) {
    zvbench::LoopProbe probe;
    for (auto _ : state) {
        w->target = w->msg();
        benchmark::DoNotOptimize(w->target);
    }
    probe.report(state);
}

template <class W>
void handAssign(benchmark::State& state, W* w) {
    zvbench::LoopProbe probe;
    for (auto _ : state) {
        w->plainTarget = w->plain;
        benchmark::DoNotOptimize(w->plainTarget);
    }
    probe.report(state);
}

template <class W>
void libraryCompare(benchmark::State& state, const W* w) {
    zvbench::LoopProbe probe;
    for (auto _ : state) benchmark::DoNotOptimize(w->msg() == w->twin);
    probe.report(state);
}

template <class W>
void handCompare(benchmark::State& state, const W* w) {
    zvbench::LoopProbe probe;
    for (auto _ : state) benchmark::DoNotOptimize(zvbench::equal(w->plain, w->plainTwin));
    probe.report(state);
}

// The memory bound: the encoded bytes copied into a buffer that is already
// there.
void copyBytes(benchmark::State& state, const bson::BSONObj* doc) {
    const std::size_t size = static_cast<std::size_t>(doc->objsize());
    std::vector<char> buffer(size);
    zvbench::LoopProbe probe;
    for (auto _ : state) {
        std::memcpy(buffer.data(), doc->objdata(), size);
        benchmark::DoNotOptimize(buffer.data());
        benchmark::ClobberMemory();
    }
    probe.report(state);
}

void libraryDeliveryKey(benchmark::State& state, const DeliveryWorkload* w) {
    const zelvane::HGTQueryDeliveryResp& m = w->msg();
    zvbench::LoopProbe probe;
    for (auto _ : state) {
        std::string key = zelvane::HGTQueryDeliveryResp::genKey(
            m.bizDate, m.bizTime, m.fundAccount, m.stkCode, m.entrustBSName, m.entrustNo, m.bizNo,
            m.m_accountInfo);
        benchmark::DoNotOptimize(key.data());
    }
    probe.report(state);
}

void handDeliveryKey(benchmark::State& state, const DeliveryWorkload* w) {
    const zvbench::DeliveryResp& m = w->plain;
    zvbench::LoopProbe probe;
    for (auto _ : state) {
        std::string key =
            zvbench::deliveryKey(m.bizDate, m.bizTime, m.fundAccount, m.stkCode, m.entrustBSName,
                                 m.entrustNo, m.bizNo, m.m_accountInfo);
        benchmark::DoNotOptimize(key.data());
    }
    probe.report(state);
}

// The hand-written copy of one shared struct, on as many threads as the
// benchmark runs.
void handCopyShared(benchmark::State& state) {
    const zvbench::DeliveryResp& shared = workloads().delivery.plain;
    for (auto _ : state) {
        boost::shared_ptr<zvbench::DeliveryResp> copied = newCopy(shared);
        benchmark::DoNotOptimize(copied.get());
    }
}

// The same, each thread copying a struct of its own with a record of its own.
void handCopyOwn(benchmark::State& state) {
    zvbench::DeliveryResp own = workloads().delivery.plain;
    own.m_accountInfo = boost::make_shared<zvbench::Account>(*own.m_accountInfo);
    for (auto _ : state) {
        boost::shared_ptr<zvbench::DeliveryResp> copied = newCopy(own);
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
        if (id == zelvane::CAccountInfo::s_desc.structId()) continue;
        ++types;
        fields += static_cast<long long>(manager->findType(id)->fieldCount());
    }
    const double seconds = std::chrono::duration<double>(end - start).count();
    std::printf("%.9f %lld %lld %lld %lld %lld\n", seconds, after.heldBytes - before.heldBytes,
                after.heldBlocks - before.heldBlocks, after.news - before.news, types, fields);
    return 0;
}

bool runRegistrationChild(RegistrationSample& sample, std::string& error) {
    std::string out;
    if (!zvbench::runChild(zvbench::selfPath(), {kRegistrationChild}, &out, error)) return false;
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
    if (zvbench::heapCounting()) {
        state.counters["held_bytes"] = static_cast<double>(last.heldBytes);
        state.counters["held_blocks"] = static_cast<double>(last.heldBlocks);
        state.counters["new"] = static_cast<double>(last.news);
    }
    state.counters["types"] = static_cast<double>(last.types);
    state.counters["fields"] = static_cast<double>(last.fields);
}

// ---- registering the benchmarks

template <class W>
void registerMessage(W* w) {
    typedef decltype(w->plain) Plain;
    const std::string m = w->label;
    const W* c = w;
    const TypeManager* manager = TypeManager::instance();
    const auto write = [](auto encode) {
        return [encode](benchmark::State& state) { timeWrite(state, encode); };
    };
    const auto read = [](auto make) {
        return [make](benchmark::State& state) { timeRead(state, make); };
    };
    // A plain struct filled by `fill`.
    const auto plain = [read](auto fill) {
        return read([fill] {
            boost::shared_ptr<Plain> p = boost::make_shared<Plain>();
            fill(*p);
            return p;
        });
    };
    const bson::BSONObj* named = &c->named;
    const bson::BSONObj* compact = &c->compact;

    // The full sample, and the one with half its fields at their defaults.
    struct Sample {
        const char* suffix;
        const IData* message;
        const zvfloor::Data* floor;
        const Plain* plain;
        const bson::BSONObj* named;
        const bson::BSONObj* compact;
    };
    const Sample samples[] = {
        {"", c->message.get(), c->floor->floor.get(), &c->plain, &c->named, &c->compact},
        {"_half", c->half.get(), c->floor->floorHalf.get(), &c->plainHalf, &c->halfNamed,
         &c->halfCompact},
    };
    for (const Sample& sample : samples) {
        const std::string encodeNamed = std::string("encode_named") + sample.suffix;
        const std::string encodeCompact = std::string("encode_compact") + sample.suffix;
        const IData* message = sample.message;
        const zvfloor::Data* floor = sample.floor;
        const Plain* p = sample.plain;
        add(nameOf(encodeNamed, m, "library"),
            write([message](bson::BSONObjBuilder& b) { message->appendElements(b); }));
        add(nameOf(encodeNamed, m, "floor"),
            write([floor](bson::BSONObjBuilder& b) { floor->appendElements(b); }));
        add(nameOf(encodeNamed, m, "hand"),
            write([p](bson::BSONObjBuilder& b) { zvbench::encodeDirectNamed(*p, b); }));
        add(nameOf(encodeNamed, m, "builder"),
            write([p](bson::BSONObjBuilder& b) { zvbench::encodeNamed(*p, b); }));
        add(nameOf(encodeNamed, m, "libbson"), libbsonEncode<Plain>, p, DocumentForm::Named);
        add(nameOf(encodeNamed, m, "bytes"), copyBytes, sample.named);
        add(nameOf(encodeCompact, m, "library"),
            write([message](bson::BSONObjBuilder& b) { message->appendElements_v2(b); }));
        add(nameOf(encodeCompact, m, "floor"),
            write([floor](bson::BSONObjBuilder& b) { floor->appendElements_v2(b); }));
        add(nameOf(encodeCompact, m, "hand"),
            write([p](bson::BSONObjBuilder& b) { zvbench::encodeDirectCompact(*p, b); }));
        add(nameOf(encodeCompact, m, "builder"),
            write([p](bson::BSONObjBuilder& b) { zvbench::encodeCompact(*p, b); }));
        add(nameOf(encodeCompact, m, "libbson"), libbsonEncode<Plain>, p, DocumentForm::Compact);
        add(nameOf(encodeCompact, m, "bytes"), copyBytes, sample.compact);
        add(nameOf(std::string("encode_binary") + sample.suffix, m, "layout"), binaryEncode<Plain>,
            p);
    }

    const int id = c->structId;
    add(nameOf("decode_named", m, "library"),
        read([=] { return manager->createFromBson(id, *named, DocumentForm::Named); }));
    add(nameOf("decode_named", m, "floor"),
        read([=] { return zvfloor::createFromBson(id, *named, DocumentForm::Named); }));
    add(nameOf("decode_named", m, "hand"),
        plain([named](Plain& p) { zvbench::decodeExpectedNamed(*named, p); }));
    add(nameOf("decode_named", m, "builder"),
        plain([named](Plain& p) { zvbench::decodeNamed(*named, p); }));
    add(nameOf("decode_named", m, "libbson"), plain([named](Plain& p) {
            zvbench::libbsonDecode(named->objdata(), named->objsize(), false, p);
        }));
    add(nameOf("decode_compact", m, "library"),
        read([=] { return manager->createFromBson(id, *compact, DocumentForm::Compact); }));
    add(nameOf("decode_compact", m, "floor"),
        read([=] { return zvfloor::createFromBson(id, *compact, DocumentForm::Compact); }));
    add(nameOf("decode_compact", m, "hand"),
        plain([compact](Plain& p) { zvbench::decodeExpectedCompact(*compact, p); }));
    add(nameOf("decode_compact", m, "builder"),
        plain([compact](Plain& p) { zvbench::decodeCompact(*compact, p); }));
    add(nameOf("decode_compact", m, "libbson"), plain([compact](Plain& p) {
            zvbench::libbsonDecode(compact->objdata(), compact->objsize(), true, p);
        }));
    add(nameOf("decode_binary", m, "layout"),
        plain([c](Plain& p) { zvbench::binaryDecode(c->binary.data(), c->binary.size(), p); }));

    // Bytes from a peer: the library's createFromBytes; by hand the check of
    // validator.cpp, then the expected-next read.
    const std::pair<const char*, DocumentForm> forms[] = {
        {"from_bytes_named", DocumentForm::Named}, {"from_bytes_compact", DocumentForm::Compact}};
    for (const auto& form : forms) {
        const DocumentForm f = form.second;
        const bson::BSONObj* doc = f == DocumentForm::Named ? named : compact;
        add(nameOf(form.first, m, "library"), read([=] {
                return manager->createFromBytes(id, doc->objdata(),
                                                static_cast<std::size_t>(doc->objsize()), f);
            }));
        add(nameOf(form.first, m, "hand"), plain([=](Plain& p) {
                if (!zvbench::validateBytes(doc->objdata(),
                                            static_cast<std::size_t>(doc->objsize()), nullptr)) {
                    return;
                }
                const bson::BSONObj checked(doc->objdata());
                if (f == DocumentForm::Named) {
                    zvbench::decodeExpectedNamed(checked, p);
                } else {
                    zvbench::decodeExpectedCompact(checked, p);
                }
            }));
    }

    add(nameOf("copy_construct", m, "library"), libraryCopyConstruct<W>, c);
    add(nameOf("copy_construct", m, "hand"), handCopyConstruct<W>, c);
    add(nameOf("copy_method", m, "library"), libraryCopyMethod<W>, c);
    add(nameOf("copy_method", m, "hand"), handCopyMethod<W>, c);
    add(nameOf("copy_method", m, "floor"), floorCopyMethod, c->floor->floor.get());
    add(nameOf("assign", m, "library"), libraryAssign<W>, w);
    add(nameOf("assign", m, "hand"), handAssign<W>, w);
    add(nameOf("compare", m, "library"), libraryCompare<W>, c);
    add(nameOf("compare", m, "hand"), handCompare<W>, c);
}

// ---- heap blocks, from the child that counts them

#ifdef ZV_BENCH_SANITIZED
const bool kHeapExecutableBuilt = false;
#else
const bool kHeapExecutableBuilt = true;
#endif

// The binary layout is timed against encoders that each take a new buffer
// per document, so it must take one too: a reused buffer would lower it.
// What the heap-count run says otherwise, or nothing.
std::string layoutTakesItsBuffer(const zvbench::Collector& collector) {
    for (const auto& entry : collector.results()) {
        const std::string& name = entry.first;
        if (name.compare(0, 13, "encode_binary") != 0) {
            continue;
        }
        const std::map<std::string, double>& heap = entry.second.heap;
        if (heap.empty()) continue;  // not counted
        const auto count = [&heap](const char* key) {
            const auto it = heap.find(key);
            return it == heap.end() ? 0.0 : it->second;
        };
        const double blocks = count("new") + count("malloc");
        if (blocks < 0.99) {
            return name + ": " + std::to_string(blocks) +
                   " heap blocks per document, where every encoder it is timed against takes one";
        }
    }
    return std::string();
}

// The benchmark whose loop does nothing, for the instruction counts.
void emptyLoop(benchmark::State& state) {
    zvbench::LoopProbe probe;
    for (auto _ : state) {
    }
    probe.report(state);
}

bool takeFlag(const char* arg, const char* flag, std::string& value) {
    const std::size_t n = std::strlen(flag);
    if (std::strncmp(arg, flag, n) != 0) return false;
    value = arg + n;
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && std::strcmp(argv[1], kRegistrationChild) == 0) return registrationChild();

    // Our own flags, taken out before Google Benchmark reads the rest:
    //   --zv_quick              no per-benchmark run times or repetitions, no
    //                           goals judged (smoke runs)
    //   --zv_processes=N        the times of N processes, each with its heap
    //                           moved, their medians judged (default 1: this one)
    //   --zv_count[=REGEX]      instructions per iteration of the benchmarks run
    //                           (or of those REGEX selects), under callgrind
    //   --zv_types_out=FILE     the cost of every type, ns per message, as columns
    //   --zv_floor_out=FILE     every type's library and floor costs, with instructions
    //   --zv_messages_out=FILE  the three messages' library, hand and libbson costs
    //   --zv_iterations=N       every benchmark N times, as a profile wants it
    //   --zv_no_heap            no heap-count run (profiles)
    // and those of the children this executable runs: --zv_heap_child
    // (zv_bench_heap: count heap blocks), --zv_count_child (under callgrind),
    // --zv_timing_child=FILE (a timing process) and --zv_heap_shift=BYTES.
    zvbench::RunMode& mode = zvbench::runMode();
    bool heapChild = false;
    bool countChild = false;
    bool countHeap = true;
    bool count = false;
    bool listOnly = false;
    int processes = 1;
    long heapShift = 0;
    zvbench::TableOptions table;
    std::string filter, countFilter, timingFile;
    // What the timing processes are given: everything but what this process
    // does with their results.
    std::vector<std::string> childArgs;
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        std::string value;
        const char* arg = argv[i];
        if (std::strcmp(arg, "--zv_quick") == 0) {
            mode.quick = true;
            childArgs.push_back(arg);
        } else if (takeFlag(arg, "--zv_iterations=", value)) {
            mode.fixedIterations = std::atoi(value.c_str());
            mode.quick = true;
            childArgs.push_back(arg);
        } else if (takeFlag(arg, "--zv_processes=", value)) {
            processes = std::atoi(value.c_str());
            if (processes < 1) {
                std::fprintf(stderr, "--zv_processes wants a count of 1 or more\n");
                return 2;
            }
        } else if (std::strcmp(arg, "--zv_count") == 0) {
            count = true;
        } else if (takeFlag(arg, "--zv_count=", value)) {
            count = true;
            countFilter = value;
        } else if (std::strcmp(arg, "--zv_no_heap") == 0) {
            countHeap = false;
        } else if (std::strcmp(arg, zvbench::kHeapChildFlag) == 0) {
            heapChild = true;
        } else if (std::strcmp(arg, zvbench::kCountChildFlag) == 0) {
            countChild = true;
        } else if (takeFlag(arg, zvbench::kTimingChildFlag, timingFile)) {
        } else if (takeFlag(arg, zvbench::kHeapShiftFlag, value)) {
            heapShift = std::atol(value.c_str());
        } else if (takeFlag(arg, "--zv_types_out=", table.typesFile)) {
        } else if (takeFlag(arg, "--zv_floor_out=", table.floorFile)) {
        } else if (takeFlag(arg, "--zv_messages_out=", table.messagesFile)) {
        } else {
            takeFlag(arg, "--benchmark_filter=", filter);
            if (std::strcmp(arg, "--benchmark_list_tests=true") == 0) listOnly = true;
            childArgs.push_back(arg);
            argv[kept++] = argv[i];
        }
    }
    argc = kept;
    // A block first, before anything else takes the heap: every block after
    // it lies that much further on. Held to the end of the run.
    const std::unique_ptr<void, void (*)(void*)> shifted(
        heapShift > 0 ? std::malloc(static_cast<std::size_t>(heapShift)) : nullptr, std::free);
    benchmark::DoNotOptimize(shifted.get());
    if (heapChild) {
        if (!zvbench::heapCounting()) {
            std::fprintf(stderr, "%s: this executable counts no heap blocks\n",
                         zvbench::kHeapChildFlag);
            return 1;
        }
        mode.quick = true;
        mode.fixedIterations = zvbench::kHeapIterations;
    }
    if (countChild) {
        mode.counting = true;
        mode.quick = true;
        mode.fixedIterations = zvbench::kCountIterations;
    }
    // With several timing processes, they run the benchmarks and this one
    // merges what they found.
    const bool timeHere =
        processes == 1 || listOnly || heapChild || countChild || !timingFile.empty();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;

    // Registration is measured in child processes, so the parent may register
    // at once; callgrind would count the parent's waiting.
    if (!countChild) {
        benchmark::internal::Benchmark* reg = add("registration/both_links/library", registration)
                                                  ->UseManualTime()
                                                  ->Unit(benchmark::kMicrosecond);
        // One fresh process is enough where iterations are fixed: what
        // registration keeps is the same each time.
        if (mode.fixedIterations > 0) reg->Iterations(1);
    }
    zelvane::regist_HGTCommon();
    zelvane::regist_SgtCommon();

    const std::string typesProblem = zvbench::prepareTypes();
    if (!typesProblem.empty()) {
        std::fprintf(stderr, "the floor against the library: %s\n", typesProblem.c_str());
        return 1;
    }
    Workloads& w = workloads();
    const std::string problems[] = {prepare(w.login), prepare(w.business), prepare(w.delivery)};
    const std::string labels[] = {w.login.label, w.business.label, w.delivery.label};
    for (int i = 0; i < 3; ++i) {
        if (!problems[i].empty()) {
            std::fprintf(stderr, "%s: %s\n", labels[i].c_str(), problems[i].c_str());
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
    // Blocks are counted per thread, and callgrind runs one thread at a time:
    // the thread rows have nothing to count.
    if (!heapChild && !countChild) {
        zvbench::registerThreadBenchmarks(w.delivery.structId, {handCopyOwn, handCopyShared});
    }
    zvbench::registerTypeBenchmarks();
    if (countChild) add(zvbench::kCountCalibration, emptyLoop);

    // Colour codes only for a terminal: piped into a log they are noise.
    zvbench::Collector collector(isatty(STDOUT_FILENO) ? benchmark::ConsoleReporter::OO_ColorTabular
                                                       : benchmark::ConsoleReporter::OO_Tabular);
    std::ostream nowhere(nullptr);
    if (heapChild || countChild) {
        // Only the counters go out, to the parent.
        collector.SetOutputStream(&nowhere);
        collector.SetErrorStream(&nowhere);
    }
    if (timeHere) {
        benchmark::RunSpecifiedBenchmarks(&collector);
    } else {
        const std::string failed =
            zvbench::runTimingProcesses(processes, childArgs, collector, table.heapShifts);
        if (!failed.empty()) {
            std::fprintf(stderr, "timing processes: %s\n", failed.c_str());
            return 1;
        }
    }
    benchmark::Shutdown();
    if (listOnly) return 0;
    if (heapChild || countChild || !timingFile.empty()) {
        if (heapChild) collector.writeResults(std::cout);
        if (!timingFile.empty()) {
            std::ofstream out(timingFile.c_str());
            collector.writeResults(out);
        }
        if (collector.errors() != 0) {
            std::fprintf(stderr, "%d benchmark(s) failed\n", collector.errors());
            return 1;
        }
        return 0;
    }
    std::fflush(stdout);
    table.heapNote = countHeap ? zvbench::countHeapBlocks(collector, filter) : "not asked for";
    table.countNote = "not asked for";
    if (count) {
        table.countNote =
            zvbench::countInstructions(collector, countFilter.empty() ? filter : countFilter);
    }
    zvbench::printTable(collector,
                        {{w.login.label, w.login.fields, w.login.elements},
                         {w.business.label, w.business.fields, w.business.elements},
                         {w.delivery.label, w.delivery.fields, w.delivery.elements}},
                        zvbench::typeRows(), table);
    std::fflush(stdout);
    // Goals missed are for the reader of the table; a benchmark that could
    // not run, here or in the heap-count run, is a failure, and so is a count
    // of instructions asked for and not made.
    if (collector.errors() != 0) {
        std::fprintf(stderr, "%d benchmark(s) failed\n", collector.errors());
        return 1;
    }
    if (!table.heapNote.empty() && countHeap && kHeapExecutableBuilt) {
        std::fprintf(stderr, "heap-count run: %s\n", table.heapNote.c_str());
        return 1;
    }
    if (count && !table.countNote.empty()) {
        std::fprintf(stderr, "instruction count: %s\n", table.countNote.c_str());
        return 1;
    }
    const std::string layoutFault = layoutTakesItsBuffer(collector);
    if (!layoutFault.empty()) {
        std::fprintf(stderr, "%s\n", layoutFault.c_str());
        return 1;
    }
    return 0;
}
