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
        if (!written(floor, compact).binaryEqual(written(library, compact))) {
            return std::string(what) + (compact ? ": the floor's compact form differs"
                                                : ": the floor's named form differs");
        }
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
    if (static_cast<std::size_t>(s.named.nFields()) != desc->fieldCount()) {
        return "the sample leaves out fields";
    }
    s.elements = elementCount(s.named);

    // Read from the library's documents, in field order and reversed (the
    // reads out of order), each written again as the library wrote it.
    const std::pair<bson::BSONObj, DocumentForm> documents[] = {
        {s.named, DocumentForm::Named},
        {s.compact, DocumentForm::Compact},
        {reversed(s.named), DocumentForm::Named},
        {reversed(s.compact), DocumentForm::Compact},
    };
    const char* const readings[] = {"named read", "compact read", "reversed named read",
                                    "reversed compact read"};
    for (int i = 0; i < 4; ++i) {
        const boost::shared_ptr<zvfloor::Data> read =
            zvfloor::createFromBson(id, documents[i].first, documents[i].second);
        if (!read) return "the floor has no such type";
        const std::string problem = sameWrites(*s.library, *read, readings[i]);
        if (!problem.empty()) return problem;
        if (i == 0) s.floor = read;
    }
    if (s.floor->getStructDes().structId != id ||
        s.floor->getStructDes().fieldCount != desc->fieldCount()) {
        return "the floor's descriptor differs";
    }

    const bson::BSONObj even = evenElements(s.named);
    s.libraryHalf = manager->createFromBson(id, even, DocumentForm::Named);
    s.floorHalf = zvfloor::createFromBson(id, even, DocumentForm::Named);
    if (!s.libraryHalf || !s.floorHalf) return "no half-default message";
    std::string problem = sameWrites(*s.libraryHalf, *s.floorHalf, "half sample");
    if (!problem.empty()) return problem;

    const boost::shared_ptr<IData> blank = manager->create(id);
    const boost::shared_ptr<zvfloor::Data> floorBlank = zvfloor::create(id);
    if (!blank || !floorBlank) return "no default message";
    problem = sameWrites(*blank, *floorBlank, "default message");
    if (!problem.empty()) return problem;

    const boost::shared_ptr<zvfloor::Data> copied = s.floor->copy();
    return sameWrites(*s.library, *copied, "copy()");
}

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
        benchmark::DoNotOptimize(b.done().objdata());
    }
    probe.report(state);
}

void decodeLibrary(benchmark::State& state, int id, const bson::BSONObj* doc, DocumentForm form) {
    const TypeManager* manager = TypeManager::instance();
    LoopProbe probe;
    for (auto _ : state) {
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
        auto copied = m->copy();
        benchmark::DoNotOptimize(copied.get());
    }
    probe.report(state);
}

}  // namespace

std::string prepareTypes() {
    zvfloor::useMessages();
    const TypeManager* manager = TypeManager::instance();
    const std::vector<int> ids = manager->structIds();
    if (zvfloor::structIds() != ids) return "the floor and the library hold other struct ids";
    const int record = zelvane::CAccountInfo::s_desc.structId();
    std::vector<TypeSample>& all = samples();
    all.clear();
    all.reserve(ids.size());
    for (int id : ids) {
        TypeSample s;
        const std::string problem = checkType(id, s);
        if (!problem.empty()) {
            return "struct id " + std::to_string(id) + " (" + s.name + "): " + problem;
        }
        if (id != record) all.push_back(s);
    }
    return std::string();
}

const std::vector<TypeSample>& typeSamples() { return samples(); }

const TypeSample* typeSample(int structId) {
    for (const TypeSample& s : samples()) {
        if (s.structId == structId) return &s;
    }
    return nullptr;
}

std::vector<TypeRow> typeRows() {
    std::vector<TypeRow> rows;
    for (const TypeSample& s : samples()) {
        rows.push_back(TypeRow{s.structId, s.name, s.elements,
                               static_cast<std::size_t>(s.named.objsize()),
                               static_cast<std::size_t>(s.compact.objsize())});
    }
    return rows;
}

void registerTypeBenchmarks() {
    for (const TypeSample& s : samples()) {
        const std::string id = std::to_string(s.structId);
        const IData* lib = s.library.get();
        const zvfloor::Data* floor = s.floor.get();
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
            add(nameOf("type_decode_compact", id, "library"), decodeLibrary, s.structId,
                &s.compact, DocumentForm::Compact),
            add(nameOf("type_decode_compact", id, "floor"), decodeFloor, s.structId, &s.compact,
                DocumentForm::Compact),
            add(nameOf("type_copy", id, "library"), copyMessage<IData>, lib),
            add(nameOf("type_copy", id, "floor"), copyMessage<zvfloor::Data>, floor),
        };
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
        if (e.type() == mongo::Object) n += elementCount(e.embeddedObject());
    }
    return n;
}

bson::BSONObj reversed(const bson::BSONObj& doc) {
    std::vector<bson::BSONElement> elements;
    for (bson::BSONObjIterator it(doc); it.more();) elements.push_back(it.next());
    bson::BSONObjBuilder b;
    for (auto e = elements.rbegin(); e != elements.rend(); ++e) b.append(*e);
    return b.obj();
}

bson::BSONObj evenElements(const bson::BSONObj& named) {
    bson::BSONObjBuilder b;
    int at = 0;
    for (bson::BSONObjIterator it(named); it.more(); ++at) {
        const bson::BSONElement e = it.next();
        if (at % 2 == 0) b.append(e);
    }
    return b.obj();
}

}  // namespace zvbench
