#include "bench/scaling.h"

#include "bench/counting_allocator.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "host/samples.h"
#include "zelvane/connect.h"

namespace zvbench {

namespace {

using zelvane::DocumentForm;
using zelvane::IData;
using zelvane::TypeManager;

const int kAccountRecordId = 504;
const int kThreadCounts[] = {1, 2, 4, 8};

// Integer work with no memory traffic: what perfect scaling looks like on
// these cores. About as long as one encode and decode.
void controlLoop(benchmark::State& state) {
    std::uint64_t x = 88172645463325252ULL + static_cast<std::uint64_t>(state.thread_index());
    for (auto _ : state) {
        for (int i = 0; i < 1000; ++i) {
            x ^= x << 13;
            x ^= x >> 7;
            x ^= x << 17;
        }
        benchmark::DoNotOptimize(x);
    }
}

void encodeDecode(benchmark::State& state, int structId) {
    // A message of its own per thread, as each thread of a host has its own.
    const boost::shared_ptr<IData> message = zelvane::samples::sampleMessage(structId);
    const TypeManager* manager = TypeManager::instance();
    for (auto _ : state) {
        bson::BSONObjBuilder b;
        message->appendElements(b);
        const bson::BSONObj doc = b.done();
        boost::shared_ptr<IData> read = manager->createFromBson(structId, doc, DocumentForm::Named);
        benchmark::DoNotOptimize(read.get());
    }
}

boost::shared_ptr<IData> g_shared;

// Every thread copies one message: each copy takes a reference to its one
// account record, so all threads write one count.
void copyShared(benchmark::State& state) {
    const IData& message = *g_shared;
    for (auto _ : state) {
        boost::shared_ptr<IData> copied = message.copy();
        benchmark::DoNotOptimize(copied.get());
    }
}

// Each thread copies a message of its own, with a record of its own.
void copyOwn(benchmark::State& state, int structId) {
    const boost::shared_ptr<IData> message = zelvane::samples::sampleMessage(structId);
    for (auto _ : state) {
        boost::shared_ptr<IData> copied = message->copy();
        benchmark::DoNotOptimize(copied.get());
    }
}

void encodeType(benchmark::State& state, const IData* message, DocumentForm form) {
    for (auto _ : state) {
        bson::BSONObjBuilder b;
        if (form == DocumentForm::Named) {
            message->appendElements(b);
        } else {
            message->appendElements_v2(b);
        }
        benchmark::DoNotOptimize(b.done().objdata());
    }
}

// Also counts the heap blocks a decode takes (the message, texts too long for
// their inline buffer, account records): they explain most of the spread.
void decodeType(benchmark::State& state, int structId, const bson::BSONObj* doc, DocumentForm form) {
    const TypeManager* manager = TypeManager::instance();
    const long long before = heapCounts().news;
    for (auto _ : state) {
        boost::shared_ptr<IData> m = manager->createFromBson(structId, *doc, form);
        benchmark::DoNotOptimize(m.get());
    }
    if (heapCounting()) {
        state.counters["new"] = benchmark::Counter(static_cast<double>(heapCounts().news - before),
                                                   benchmark::Counter::kAvgIterations);
    }
}

}  // namespace

std::size_t elementCount(const bson::BSONObj& doc) {
    std::size_t n = 0;
    for (bson::BSONObjIterator it(doc); it.more();) {
        const bson::BSONElement e = it.next();
        ++n;
        if (e.type() == mongo::Object) n += elementCount(e.embeddedObject());
    }
    return n;
}

namespace {

struct TypeSample {
    boost::shared_ptr<IData> message;
    bson::BSONObj named;
    bson::BSONObj compact;
};

}  // namespace

void registerThreadBenchmarks(int structId, const HandCopies& hand) {
    g_shared = zelvane::samples::sampleMessage(structId);
    for (int n : kThreadCounts) {
        const std::string count = std::to_string(n);
        benchmark::internal::Benchmark* runs[] = {
            add("threads/control/" + count, controlLoop),
            add("threads/codec/" + count, encodeDecode, structId),
            add("threads/copy_own/" + count, copyOwn, structId),
            add("threads/copy_hand_own/" + count, hand.own),
            add("threads/copy_shared/" + count, copyShared),
            add("threads/copy_hand_shared/" + count, hand.shared),
        };
        for (benchmark::internal::Benchmark* b : runs) {
            b->Threads(n)->UseRealTime();
            if (!runMode().quick) b->MinTime(0.2)->Repetitions(9);
        }
    }
}

std::vector<TypeRow> registerTypeBenchmarks() {
    static std::vector<TypeSample> samples;  // the benchmarks point into it
    std::vector<TypeRow> rows;
    const TypeManager* manager = TypeManager::instance();
    std::vector<int> ids;
    for (int id : manager->structIds()) {
        if (id != kAccountRecordId) ids.push_back(id);
    }
    samples.reserve(ids.size());
    for (int id : ids) {
        TypeSample sample;
        sample.message = zelvane::samples::sampleMessage(id);
        if (!sample.message) {
            std::fprintf(stderr, "struct id %d: no sample message\n", id);
            std::exit(1);
        }
        sample.named = zelvane::samples::namedDocument(*sample.message);
        sample.compact = zelvane::samples::compactDocument(*sample.message);
        samples.push_back(sample);
        const zelvane::StructDes* desc = manager->findType(id);
        if (desc->fieldCount() != static_cast<std::size_t>(sample.named.nFields())) {
            std::fprintf(stderr, "struct id %d: the sample leaves out fields\n", id);
            std::exit(1);
        }
        rows.push_back(TypeRow{id, desc->name(), elementCount(sample.named),
                               static_cast<std::size_t>(sample.named.objsize()),
                               static_cast<std::size_t>(sample.compact.objsize())});
    }
    for (std::size_t i = 0; i < ids.size(); ++i) {
        const std::string id = std::to_string(ids[i]);
        const TypeSample& s = samples[i];
        benchmark::internal::Benchmark* runs[] = {
            add(nameOf("type_encode_named", id, "library"), encodeType, s.message.get(),
                DocumentForm::Named),
            add(nameOf("type_encode_compact", id, "library"), encodeType, s.message.get(),
                DocumentForm::Compact),
            add(nameOf("type_decode_named", id, "library"), decodeType, ids[i], &s.named,
                DocumentForm::Named),
            add(nameOf("type_decode_compact", id, "library"), decodeType, ids[i], &s.compact,
                DocumentForm::Compact),
        };
        // Short runs, a few repetitions: 356 benchmarks, read as a whole.
        if (!runMode().quick) {
            for (benchmark::internal::Benchmark* b : runs) b->MinTime(0.02)->Repetitions(5);
        }
    }
    return rows;
}

}  // namespace zvbench
