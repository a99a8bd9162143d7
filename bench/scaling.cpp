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

const int kThreadCounts[] = {1, 2, 4, 8};
// The fastest of a few repetitions in each process; the run takes the median
// of the processes.
const double kThreadMinTime = 0.1;
const int kThreadRepetitions = 3;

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
            if (!runMode().quick) b->MinTime(kThreadMinTime)->Repetitions(kThreadRepetitions);
        }
    }
}

}  // namespace zvbench
