// After registration the descriptors, parsers and creators are shared by every
// thread without a lock. Many threads work on messages of their own at once;
// each checks its results against what one thread computed beforehand, and
// the thread sanitizer build checks that nothing is shared unsafely.

#include <atomic>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "test_support.h"
#include "vocabulary_counts.h"

using namespace zelvane;

namespace {

// This sizes both the start counter and the loop that spawns the threads. The two must agree: with
// fewer threads than the counter says, it would never reach zero and every thread would spin
// forever.
const int kThreads = 8;
// One round in work() goes through every registered type. The account record test handles just
// three messages a round, so it multiplies this by 20 and runs 400.
const int kRounds = 20;

// What one thread computed for a type before the others start. The workers get the list by const
// reference and only read it, so it needs no lock.
struct Expected {
    int structId;
    std::string named;
    std::string compact;
    std::string key;
};

// A message whose texts carry the thread's own mark, so that threads write
// different values through the same parsers at the same time.
bson::BSONObj markedDocument(const StructDes& desc, const std::string& mark) {
    // Only text fields go in; fields of other types are missing from the document. With the mark
    // "t3-" a field called abc gets the text "t3-abc".
    bson::BSONObjBuilder b;
    for (const FieldDes& f : desc.fieldList()) {
        if (f.type() == EXT_DATA_TYPE_STRING) b.append(f.fieldName(), mark + f.fieldName());
    }
    return b.obj();
}

// Gathers failed checks from the workers, so that the test's own thread makes the assertion once
// they are joined. Adding takes the lock; count() and text() do not, so call them only after the
// joins.
class Failures {
public:
    void add(const std::string& what) {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Keeps the first ten texts but counts them all: 25 failures give a count of 25 and ten
        // lines.
        if (m_first.size() < 10) m_first.push_back(what);
        ++m_count;
    }
    int count() const { return m_count; }
    std::string text() const {
        std::string all;
        for (const std::string& s : m_first) all += s + "\n";
        return all;
    }

private:
    mutable std::mutex m_mutex;
    std::vector<std::string> m_first;
    int m_count = 0;
};

// Body of one worker. It must lower the waiting counter exactly once, since the others spin until
// it reaches zero.
void work(int thread, const std::vector<Expected>& expected, std::atomic<int>& waiting,
          Failures& failures) {
    TypeManager* types = TypeManager::instance();
    const std::string mark = "t" + std::to_string(thread) + "-";
    const auto check = [&](bool ok, int structId, const char* what) {
        if (!ok)
            failures.add("thread " + std::to_string(thread) + ", " + std::to_string(structId) +
                         ": " + what);
    };
    // Start together, so that the work overlaps.
    --waiting;
    while (waiting.load() > 0) std::this_thread::yield();

    for (int round = 0; round < kRounds; ++round) {
        for (std::size_t n = 0; n < expected.size(); ++n) {
            // Each thread starts 11 entries further on, so that different types are in use at the
            // same moment. In a list of 50, thread 2 begins at entry 22 and thread 5 at entry 5
            // (55 % 50). The wrap-around still visits each entry once a round.
            const Expected& e =
                expected[(n + static_cast<std::size_t>(thread) * 11) % expected.size()];
            const int id = e.structId;
            const boost::shared_ptr<IData> msg = samples::sampleMessage(id);
            if (!msg) {
                check(false, id, "no sample");
                continue;
            }
            const std::string named = zvtest::written(samples::namedDocument(*msg));
            const std::string compact = zvtest::written(samples::compactDocument(*msg));
            check(named == e.named, id, "named form differs");
            check(compact == e.compact, id, "compact form differs");
            check(zvtest::keyText(*msg) == e.key, id, "key differs");

            const boost::shared_ptr<IData> fromNamed =
                types->createFromBytes(id, named.data(), named.size(), DocumentForm::Named);
            const boost::shared_ptr<IData> fromCompact =
                types->createFromBytes(id, compact.data(), compact.size(), DocumentForm::Compact);
            const boost::shared_ptr<IData> assigned = types->create(id);
            // The checks below dereference all three, so one null is recorded as a failure and
            // ends this type's turn, not the thread.
            if (!fromNamed || !fromCompact || !assigned) {
                check(false, id, "no message of the type");
                continue;
            }
            check(samples::sameContent(*msg, *fromNamed), id, "named form read back differs");
            check(samples::sameContent(*msg, *fromCompact), id, "compact form read back differs");
            check(zvtest::keyText(*fromCompact) == e.key, id,
                  "key of the message read back differs");

            const boost::shared_ptr<IData> copied = msg->copy();
            check(copied->isEqual(msg.get()), id, "copy differs");
            // The source is the message read back, not the sample, so this check also depends on
            // the named form having kept the content.
            assigned->assign(fromNamed.get());
            check(samples::sameContent(*assigned, *msg), id, "assigned message differs");

            const boost::shared_ptr<IData> marked = types->createFromBson(
                id, markedDocument(msg->getStructDes(), mark), DocumentForm::Named);
            if (!marked) {
                check(false, id, "no message of the type");
                continue;
            }
            // Written out again to see whose mark arrived: if parsers mixed up two threads'
            // values, thread 3 could find "t5-" where it expects "t3-".
            const bson::BSONObj markedNamed = samples::namedDocument(*marked);
            for (const FieldDes& f : msg->getStructDes().fieldList()) {
                if (f.type() != EXT_DATA_TYPE_STRING) continue;
                check(markedNamed[f.fieldName()].str() == mark + f.fieldName(), id,
                      "marked text differs");
            }
            check(!marked->isEqual(msg.get()), id, "marked message equals the sample");

            // Refusals at the same time: the document cut by one byte.
            bool refused = false;
            try {
                // Same bytes, but the length is given one short. The call must throw
                // bson::assertion; returning normally leaves refused false, and an exception not
                // caught here would leave the thread function and end the process.
                types->createFromBytes(id, named.data(), named.size() - 1, DocumentForm::Named);
            } catch (const bson::assertion&) {
                refused = true;
            }
            check(refused, id, "a cut document was accepted");
        }
    }
}

TEST(Threads, ManyThreadsShareTheRegisteredTypes) {
    std::vector<Expected> expected;
    for (int id : TypeManager::instance()->structIds()) {
        const boost::shared_ptr<IData> msg = zvtest::sampled(id);
        expected.push_back({id, zvtest::written(samples::namedDocument(*msg)),
                            zvtest::written(samples::compactDocument(*msg)),
                            zvtest::keyText(*msg)});
    }
    // Stands before any thread exists, because a fatal assertion returns from the test and
    // destroying a joinable std::thread terminates the program.
    ASSERT_EQ(static_cast<std::size_t>(zvtest::vocabulary::kRegisteredTypes), expected.size());

    std::atomic<int> waiting(kThreads);
    Failures failures;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        // std::thread copies its arguments, so the shared objects go in by reference wrapper. They
        // are locals of this test and must outlive the joins below.
        threads.emplace_back(work, t, std::cref(expected), std::ref(waiting), std::ref(failures));
    }
    for (std::thread& t : threads) t.join();
    EXPECT_EQ(0, failures.count()) << failures.text();
}

// Copies that share one account record, handed to every thread: each makes
// keys from its copy through genKey and toStream, copies and assigns it and
// writes it, while the others do the same with the same record. The keys are
// built here by hand from the key forms.
TEST(Threads, CopiesSharingOneAccountRecordMakeTheirKeys) {
    const CAccountInfoPtr record = zvtest::accountRecord("8888", "F1");
    const HGTQueryDeliveryResp delivery = zvtest::filledDelivery<HGTQueryDeliveryResp>(record);
    const SgtQueryFundFlowResp flow = zvtest::filledFundFlow<SgtQueryFundFlowResp>(record);
    HGTMinDiffPriceReq priced;
    priced.m_accountInfo = record;
    // Parts are joined by four underscores in the order of the genKey arguments, and the record
    // appears as branch, colon, account: "8888:F1". It comes last in the delivery key and first in
    // the fund flow key. The minus sign in "____-93000" belongs to bizTime.
    const std::string deliveryKey = "20240102____-93000____F1____00700____B____E1____N1____8888:F1";
    const std::string flowKey = "8888:F1____7____S____X____Y____Z";
    const std::string pricedKey = "8888:F1";
    const std::string deliveryNamed = zvtest::written(samples::namedDocument(delivery));
    const std::string flowCompact = zvtest::written(samples::compactDocument(flow));

    // Taken once the three messages above hold the record and before any thread copies them, so
    // that the count after the joins can be compared with it.
    const long owners = record.use_count();
    std::atomic<int> waiting(kThreads);
    Failures failures;
    std::vector<std::thread> threads;
    // The lambda captures t by value because the loop goes on changing it, and the three messages
    // by value so that every thread owns its copies. The rest is captured by reference and stays
    // alive until the joins.
    for (int t = 0; t < kThreads; ++t) {
        // Each thread gets copies of its own; all of them share the record.
        threads.emplace_back([&, t, delivery, flow, priced] {
            const auto check = [&](bool ok, const char* what) {
                if (!ok) failures.add("thread " + std::to_string(t) + ": " + what);
            };
            --waiting;
            while (waiting.load() > 0) std::this_thread::yield();
            for (int round = 0; round < kRounds * 20; ++round) {
                // Making and dropping a copy each round raises and lowers the record's owner count
                // while the other threads do the same.
                const HGTQueryDeliveryResp d(delivery);
                check(HGTQueryDeliveryResp::genKey(d.bizDate, d.bizTime, d.fundAccount, d.stkCode,
                                                   d.entrustBSName, d.entrustNo, d.bizNo,
                                                   d.m_accountInfo) == deliveryKey,
                      "delivery genKey");
                check(zvtest::keyText(*d.copy()) == deliveryKey, "delivery toStream");
                check(zvtest::written(samples::namedDocument(d)) == deliveryNamed,
                      "delivery named form");

                SgtQueryFundFlowResp f;
                f = flow;
                // The second comparison is between pointers: assignment must leave f with the very
                // same record, not one of equal content.
                check(f == flow && f.m_accountInfo == record, "fund flow assigned");
                check(SgtQueryFundFlowResp::genKey(f.m_accountInfo, f.bizDate, f.serialNo,
                                                   f.exchangeType, f.stockCode,
                                                   f.positionStr) == flowKey,
                      "fund flow genKey");
                check(zvtest::keyText(f) == flowKey, "fund flow toStream");
                check(zvtest::written(samples::compactDocument(f)) == flowCompact,
                      "fund flow compact form");

                const boost::shared_ptr<IData> p = priced.copy();
                // The key is made from the source's record here and from the copy's stream form
                // below; both must give the same text.
                check(HGTMinDiffPriceReq::genKey(priced.m_accountInfo) == pricedKey,
                      "account genKey");
                check(zvtest::keyText(*p) == pricedKey, "account toStream");
            }
        });
    }
    for (std::thread& t : threads) t.join();
    EXPECT_EQ(0, failures.count()) << failures.text();
    // Every copy let go of the record again, and nothing changed it.
    EXPECT_EQ(owners, record.use_count());
    EXPECT_EQ("8888", record->branchNo);
    EXPECT_EQ("F1", record->fundAccount);
}

}  // namespace
