/*
 * Checks a second implementation of the message types, the floor, against the library on every
 * struct id, then registers the same encode, decode and copy benchmarks for both sides.
 * Preparation builds each type's messages and documents, compares the bytes both sides write, and
 * keeps the samples in one static vector. The registered benchmarks hold raw pointers into that
 * vector, and the table rows are read from it too. Preparation therefore has to succeed before
 * registration, and must not run again while those benchmarks may still run.
 */
#include "bench/sweep.h"

#include <algorithm>
#include <map>

#include "host/samples.h"
#include "zelvane/connect.h"

namespace zvbench {

namespace {

using zelvane::DocumentForm;
using zelvane::IData;
using zelvane::TypeManager;

// Short runs, a few repetitions: over a thousand benchmarks, read as a whole.
const double kTypeMinTime = 0.01;
const int kTypeRepetitions = 3;

std::vector<TypeSample>& samples() {
    static std::vector<TypeSample> s;  // the benchmarks point into it
    return s;
}

// A template because the library's and the floor's messages are used through the same method
// names. obj() hands back a document that owns its bytes and outlives the builder.
template <class M>
bson::BSONObj written(const M& m, bool compact) {
    bson::BSONObjBuilder b;
    if (compact) {
        m.appendElements_v2(b);
    } else {
        m.appendElements(b);
    }
    return b.obj();
}

// What the floor writes of `floor` otherwise than the library of `library`,
// in either form, or nothing.
std::string sameWrites(const IData& library, const zvfloor::Data& floor, const char* what) {
    for (int compact = 0; compact < 2; ++compact) {
        // Compares bytes, so a difference in field order or element type counts as well as one in
        // value.
        if (!written(floor, compact).binaryEqual(written(library, compact))) {
            return std::string(what) + (compact ? ": the floor's compact form differs"
                                                : ": the floor's named form differs");
        }
    }
    return std::string();
}

// The named document with values beside the defaults a row may name: every
// double at 5e-9, within 1e-8 of a default of 0.0 and so left out of the
// compact form where that is the default; every text one character long, as
// long as a default of "0" and not it.
bson::BSONObj besideDefaults(const bson::BSONObj& named) {
    bson::BSONObjBuilder b;
    for (bson::BSONObjIterator it(named); it.more();) {
        const bson::BSONElement e = it.next();
        if (e.type() == mongo::NumberDouble) {
            b.append(e.fieldName(), 5e-9);
        } else if (e.type() == mongo::String) {
            b.append(e.fieldName(), "1");
        } else {
            // Other types, embedded documents included, go over unchanged; texts inside an
            // embedded document keep their values.
            b.append(e);
        }
    }
    return b.obj();
}

// The floor and the library read the library's documents of `library` in
// both forms (and in reverse order, the reads out of field order, when
// asked), and write what they read the same. The floor's first message goes
// into `read`.
std::string readsBack(int id, const IData& library, const char* what, bool reversedToo,
                      boost::shared_ptr<zvfloor::Data>* read = nullptr) {
    const bson::BSONObj named = written(library, false);
    const bson::BSONObj compact = written(library, true);
    std::vector<std::pair<bson::BSONObj, DocumentForm> > documents = {
        {named, DocumentForm::Named}, {compact, DocumentForm::Compact}};
    if (reversedToo) {
        documents.push_back({reversed(named), DocumentForm::Named});
        documents.push_back({reversed(compact), DocumentForm::Compact});
    }
    const char* const readings[] = {"named read", "compact read", "reversed named read",
                                    "reversed compact read"};
    // The index ties each document to its label in readings; the first two are the ones in the
    // library's own order.
    for (std::size_t i = 0; i < documents.size(); ++i) {
        // The count is a running total, so only its change across this one read tells anything.
        const unsigned long outOfOrder = zvfloor::elementsReadOutOfOrder();
        const boost::shared_ptr<zvfloor::Data> m =
            zvfloor::createFromBson(id, documents[i].first, documents[i].second);
        if (!m) return "the floor has no such type";
        // The library's own documents come in field order: the floor's
        // reads in place take every element, as the library's do.
        if (i < 2 && zvfloor::elementsReadOutOfOrder() != outOfOrder) {
            return std::string(what) + ", " + readings[i] +
                   ": the floor read elements out of order";
        }
        // The library reads the same document, and the two readings are compared, not the floor's
        // with the original message. A compact document may have dropped a value close to its
        // default: a double of 5e-9 left out for a default of 0.0 does not come back as 5e-9.
        const boost::shared_ptr<IData> again =
            TypeManager::instance()->createFromBson(id, documents[i].first, documents[i].second);
        const std::string problem =
            sameWrites(*again, *m, (std::string(what) + ", " + readings[i]).c_str());
        if (!problem.empty()) return problem;
        // Keeps the message read from the named document; in the samples it becomes the floor's
        // side of the encode and copy benchmarks.
        if (i == 0 && read != nullptr) *read = m;
    }
    return std::string();
}

// The floor against the library on one type; the samples it made go into s.
std::string checkType(int id, TypeSample& s) {
    const TypeManager* manager = TypeManager::instance();
    const zelvane::StructDes* desc = manager->findType(id);
    s.structId = id;
    s.name = desc->name();
    s.library = zelvane::samples::sampleMessage(id);
    if (!s.library) return "no sample message";
    s.named = zelvane::samples::namedDocument(*s.library);
    s.compact = zelvane::samples::compactDocument(*s.library);
    // The named document must hold one top-level element per field, or some field would go through
    // all the later comparisons untested.
    if (static_cast<std::size_t>(s.named.nFields()) != desc->fieldCount()) {
        return "the sample leaves out fields";
    }
    s.elements = elementCount(s.named);
    std::string problem = readsBack(id, *s.library, "full sample", true, &s.floor);
    if (!problem.empty()) return problem;
    if (s.floor->getStructDes().structId != id ||
        s.floor->getStructDes().fieldCount != desc->fieldCount()) {
        return "the floor's descriptor differs";
    }

    // Every second field is absent from this document and stays at its default, which gives the
    // compact form something to leave out.
    s.libraryHalf = manager->createFromBson(id, evenElements(s.named), DocumentForm::Named);
    if (!s.libraryHalf) return "no half-default message";
    problem = readsBack(id, *s.libraryHalf, "half sample", false, &s.floorHalf);
    if (!problem.empty()) return problem;

    // Default messages come from create() on both sides, so this compares the defaults themselves
    // before any reading is involved.
    const boost::shared_ptr<IData> blank = manager->create(id);
    const boost::shared_ptr<zvfloor::Data> floorBlank = zvfloor::create(id);
    if (!blank || !floorBlank) return "no default message";
    problem = sameWrites(*blank, *floorBlank, "default message");
    if (!problem.empty()) return problem;
    problem = readsBack(id, *blank, "default message", false);
    if (!problem.empty()) return problem;

    const boost::shared_ptr<IData> beside =
        manager->createFromBson(id, besideDefaults(s.named), DocumentForm::Named);
    if (!beside) return "no message beside the defaults";
    problem = readsBack(id, *beside, "values beside the defaults", false);
    if (!problem.empty()) return problem;

    // The floor's copy is held against the library's original message, so a field the copy lost
    // would show in the bytes.
    return sameWrites(*s.library, *s.floor->copy(), "copy()");
}

// Compact is a template parameter, so the choice of form is settled at compile time and adds no
// branch to the timed loop.
template <bool Compact, class M>
void encode(benchmark::State& state, const M* m) {
    LoopProbe probe;
    for (auto _ : state) {
        bson::BSONObjBuilder b;
        if (Compact) {
            m->appendElements_v2(b);
        } else {
            m->appendElements(b);
        }
        // done() finishes the document inside the builder's buffer, without the separate owned
        // document that obj() returns. The builder ends with each iteration, so its release is
        // timed as well.
        benchmark::DoNotOptimize(b.done().objdata());
    }
    probe.report(state);
}

void decodeLibrary(benchmark::State& state, int id, const bson::BSONObj* doc, DocumentForm form) {
    // Fetched before the probe is made, so the lookup of the manager stays out of the counts.
    const TypeManager* manager = TypeManager::instance();
    LoopProbe probe;
    for (auto _ : state) {
        // The message dies at the end of each iteration, so the figure covers creating, filling
        // and destroying it, as on the floor's side.
        boost::shared_ptr<IData> m = manager->createFromBson(id, *doc, form);
        benchmark::DoNotOptimize(m.get());
    }
    probe.report(state);
}

void decodeFloor(benchmark::State& state, int id, const bson::BSONObj* doc, DocumentForm form) {
    LoopProbe probe;
    for (auto _ : state) {
        boost::shared_ptr<zvfloor::Data> m = zvfloor::createFromBson(id, *doc, form);
        benchmark::DoNotOptimize(m.get());
    }
    probe.report(state);
}

template <class M>
void copyMessage(benchmark::State& state, const M* m) {
    LoopProbe probe;
    for (auto _ : state) {
        // auto, since copy() returns a different pointer type on each side.
        auto copied = m->copy();
        benchmark::DoNotOptimize(copied.get());
    }
    probe.report(state);
}

}  // namespace

// Returns nothing on success, else the first problem with the type it arose on. It stops there,
// and the samples then hold only the types before it.
std::string prepareTypes() {
    zvfloor::useMessages();
    const TypeManager* manager = TypeManager::instance();
    const std::vector<int> ids = manager->structIds();
    // Compares the vectors whole, so both sides must list the same ids in the same order.
    if (zvfloor::structIds() != ids) return "the floor and the library hold other struct ids";
    const int record = zelvane::CAccountInfo::s_desc.structId();
    std::vector<TypeSample>& all = samples();
    // Destroys the samples of an earlier call, and with them whatever registered benchmarks point
    // to.
    all.clear();
    all.reserve(ids.size());
    for (int id : ids) {
        TypeSample s;
        const std::string problem = checkType(id, s);
        if (!problem.empty()) {
            return "struct id " + std::to_string(id) + " (" + s.name + "): " + problem;
        }
        // The account record is checked like the other types but not kept, so it gets no
        // benchmarks and no row of its own.
        if (id != record) all.push_back(s);
    }
    return std::string();
}

const std::vector<TypeSample>& typeSamples() { return samples(); }

// Null for an id without a sample, which includes the account record's. The pointer holds until
// the samples are prepared again.
const TypeSample* typeSample(int structId) {
    for (const TypeSample& s : samples()) {
        if (s.structId == structId) return &s;
    }
    return nullptr;
}

std::vector<TypeRow> typeRows() {
    std::vector<TypeRow> rows;
    for (const TypeSample& s : samples()) {
        // The sizes are those of the full sample's documents, and the field count includes the
        // elements inside embedded documents.
        rows.push_back(TypeRow{s.structId, s.name, s.elements,
                               static_cast<std::size_t>(s.named.objsize()),
                               static_cast<std::size_t>(s.compact.objsize())});
    }
    return rows;
}

void registerTypeBenchmarks() {
    // Must be a reference: the addresses taken below have to point into the static vector, not
    // into a copy that ends with the loop's pass.
    for (const TypeSample& s : samples()) {
        const std::string id = std::to_string(s.structId);
        const IData* lib = s.library.get();
        const zvfloor::Data* floor = s.floor.get();
        // Library and floor are registered in pairs under names that differ only in the last part,
        // such as type_copy/7/library and type_copy/7/floor for struct id 7. add() stores the
        // pointers by value and owns nothing behind them.
        benchmark::internal::Benchmark* runs[] = {
            add(nameOf("type_encode_named", id, "library"), encode<false, IData>, lib),
            add(nameOf("type_encode_named", id, "floor"), encode<false, zvfloor::Data>, floor),
            add(nameOf("type_encode_compact", id, "library"), encode<true, IData>, lib),
            add(nameOf("type_encode_compact", id, "floor"), encode<true, zvfloor::Data>, floor),
            add(nameOf("type_encode_compact_half", id, "library"), encode<true, IData>,
                s.libraryHalf.get()),
            add(nameOf("type_encode_compact_half", id, "floor"), encode<true, zvfloor::Data>,
                s.floorHalf.get()),
            add(nameOf("type_decode_named", id, "library"), decodeLibrary, s.structId, &s.named,
                DocumentForm::Named),
            add(nameOf("type_decode_named", id, "floor"), decodeFloor, s.structId, &s.named,
                DocumentForm::Named),
            add(nameOf("type_decode_compact", id, "library"), decodeLibrary, s.structId, &s.compact,
                DocumentForm::Compact),
            add(nameOf("type_decode_compact", id, "floor"), decodeFloor, s.structId, &s.compact,
                DocumentForm::Compact),
            add(nameOf("type_copy", id, "library"), copyMessage<IData>, lib),
            add(nameOf("type_copy", id, "floor"), copyMessage<zvfloor::Data>, floor),
        };
        // The library treats a minimum time and a fixed iteration count as exclusive, so a run
        // with fixedIterations set needs quick set too.
        if (!runMode().quick) {
            for (benchmark::internal::Benchmark* b : runs) {
                b->MinTime(kTypeMinTime)->Repetitions(kTypeRepetitions);
            }
        }
    }
}

std::size_t elementCount(const bson::BSONObj& doc) {
    std::size_t n = 0;
    for (bson::BSONObjIterator it(doc); it.more();) {
        const bson::BSONElement e = it.next();
        ++n;
        // An embedded document counts as itself plus its contents: ten fields, one of them a
        // record of four texts, give 14. An array counts as one element.
        if (e.type() == mongo::Object) n += elementCount(e.embeddedObject());
    }
    return n;
}

bson::BSONObj reversed(const bson::BSONObj& doc) {
    // The iterator only goes forward, so the elements are collected first. They point into doc,
    // which must live until they are appended.
    std::vector<bson::BSONElement> elements;
    for (bson::BSONObjIterator it(doc); it.more();) elements.push_back(it.next());
    bson::BSONObjBuilder b;
    // Only the top level is turned round; an embedded document keeps its inner order.
    for (auto e = elements.rbegin(); e != elements.rend(); ++e) b.append(*e);
    return b.obj();
}

bson::BSONObj evenElements(const bson::BSONObj& named) {
    bson::BSONObjBuilder b;
    int at = 0;
    for (bson::BSONObjIterator it(named); it.more(); ++at) {
        const bson::BSONElement e = it.next();
        // Positions count from 0, so elements a, b, c, d, e leave a, c, e, and a document with a
        // single element keeps it.
        if (at % 2 == 0) b.append(e);
    }
    return b.obj();
}

}  // namespace zvbench
