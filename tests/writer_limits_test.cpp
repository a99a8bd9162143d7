// Writers never produce a document the reader refuses: every writer stops
// with bson::assertion once the document would pass the size the reader
// accepts, leaves the caller's builder as it was, and what it does write at
// the limit reads back. Texts of any length, 2 GiB and more included, are
// refused without a crash.

#include <cstdint>
#include <limits>
#include <string>

#include <bson/bson.h>
#include <boost/make_shared.hpp>

#include "test_support.h"
#include "zelvane/codec/internal/element_writer.h"

using namespace zelvane;

namespace {

// The largest document the reader accepts: 16 MiB + 16 KiB.
const std::size_t kLimit = 16793600;
const int kStructId = 11317;  // HGTMinDiffPriceReq: an account record, then texts

bson::BSONObj writeNamed(const IData& msg, bson::BSONObjBuilder& b) {
    msg.appendElements(b);
    return b.obj();
}
bson::BSONObj writeCompact(const IData& msg, bson::BSONObjBuilder& b) {
    msg.appendElements_v2(b);
    return b.obj();
}
bson::BSONObj writeWithTypeId(const IData& msg, bson::BSONObjBuilder&) {
    return msg.toBsonWithBson();
}

struct Writer {
    const char* name;
    bson::BSONObj (*write)(const IData&, bson::BSONObjBuilder&);
    DocumentForm form;
    bool intoCallersBuilder;
};
const Writer kWriters[] = {
    {"named", writeNamed, DocumentForm::Named, true},
    {"compact", writeCompact, DocumentForm::Compact, true},
    {"with type id", writeWithTypeId, DocumentForm::Named, false},
};

// Where the long text goes: a member of the message, or the account record
// embedded in it.
struct Place {
    const char* name;
    void (*setText)(HGTMinDiffPriceReq&, std::size_t length);
    const std::string& (*text)(const HGTMinDiffPriceReq&);
};
const Place kPlaces[] = {
    {"message text", [](HGTMinDiffPriceReq& m, std::size_t n) { m.password.assign(n, 'p'); },
     [](const HGTMinDiffPriceReq& m) -> const std::string& { return m.password; }},
    {"account record text",
     [](HGTMinDiffPriceReq& m, std::size_t n) {
         if (!m.m_accountInfo) m.m_accountInfo = boost::make_shared<CAccountInfo>();
         m.m_accountInfo->clientId.assign(n, 'c');
     },
     [](const HGTMinDiffPriceReq& m) -> const std::string& { return m.m_accountInfo->clientId; }},
};

std::size_t sizeWith(const Writer& w, const Place& p, std::size_t length) {
    HGTMinDiffPriceReq msg;
    p.setText(msg, length);
    bson::BSONObjBuilder b;
    return static_cast<std::size_t>(w.write(msg, b).objsize());
}

TEST(WriterLimits, EveryWriterStopsAtTheReadersLimit) {
    for (const Writer& w : kWriters) {
        for (const Place& p : kPlaces) {
            SCOPED_TRACE(std::string(w.name) + ", " + p.name);
            // Every byte of the text is a byte of the document.
            const std::size_t base = sizeWith(w, p, 1) - 1;
            const std::size_t atLimit = kLimit - base;

            HGTMinDiffPriceReq msg;
            p.setText(msg, atLimit);
            bson::BSONObjBuilder b;
            const bson::BSONObj doc = w.write(msg, b);
            ASSERT_EQ(kLimit, static_cast<std::size_t>(doc.objsize()));
            const boost::shared_ptr<IData> back =
                TypeManager::instance()->createFromBytes(kStructId, doc.objdata(), kLimit, w.form);
            ASSERT_TRUE(back);
            EXPECT_EQ(atLimit, p.text(static_cast<const HGTMinDiffPriceReq&>(*back)).size());

            p.setText(msg, atLimit + 1);
            bson::BSONObjBuilder over;
            try {
                w.write(msg, over);
                ADD_FAILURE() << "a document of " << kLimit + 1 << " bytes was written";
            } catch (const bson::assertion& e) {
                EXPECT_NE(std::string::npos, std::string(e.what()).find("16793600")) << e.what();
            }
            if (w.intoCallersBuilder) {
                bson::BSONObjBuilder held;
                held.append("before", 1);
                const int before = held.len();
                EXPECT_THROW(w.write(msg, held), bson::assertion);
                EXPECT_EQ(before, held.len()) << "the caller's builder is left as it was";
                EXPECT_EQ(BSON("before" << 1).toString(), held.obj().toString());
            }
        }
    }
}

TEST(WriterLimits, ACallersRawBufferIsMeasuredFromItsStart) {
    // A builder on a plain buffer has no holder before the document: the
    // record's terminator and the document's are both counted.
    const Place& record = kPlaces[1];
    const std::size_t base = sizeWith(kWriters[1], record, 1) - 1;
    for (std::size_t length : {kLimit - base, kLimit - base + 1}) {
        HGTMinDiffPriceReq msg;
        record.setText(msg, length);
        mongo::BufBuilder raw;
        bson::BSONObjBuilder b(raw);
        if (length == kLimit - base) {
            msg.appendElements_v2(b);
            b.done();
            EXPECT_EQ(kLimit, static_cast<std::size_t>(raw.len()));
            EXPECT_NO_THROW(validateDocument(raw.buf(), static_cast<std::size_t>(raw.len())));
        } else {
            EXPECT_THROW(msg.appendElements_v2(b), bson::assertion);
        }
    }
}

TEST(WriterLimits, APeerDocumentAtTheLimitIsRewrittenOrRefused) {
    // Built by the second implementation: one text under the compact key of
    // `password` (position 1), filling the document to the limit.
    const std::size_t textLength = kLimit - 13;  // length, type, "1\0", size, text NUL, end
    const std::string text(textLength, 't');
    bson_t* peer = bson_new();
    ASSERT_TRUE(bson_append_utf8(peer, "1", 1, text.data(), static_cast<int>(text.size())));
    ASSERT_EQ(kLimit, peer->len);
    const char* bytes = reinterpret_cast<const char*>(bson_get_data(peer));

    const boost::shared_ptr<IData> msg =
        TypeManager::instance()->createFromBytes(kStructId, bytes, kLimit, DocumentForm::Compact);
    ASSERT_TRUE(msg);
    EXPECT_EQ(text, static_cast<const HGTMinDiffPriceReq&>(*msg).password);
    // The compact form writes back the peer's bytes; the named form would add
    // every other field and is refused.
    bson::BSONObjBuilder compact;
    msg->appendElements_v2(compact);
    const bson::BSONObj again = compact.obj();
    ASSERT_EQ(kLimit, static_cast<std::size_t>(again.objsize()));
    EXPECT_EQ(0, std::memcmp(bytes, again.objdata(), kLimit));
    bson::BSONObjBuilder named;
    EXPECT_THROW(msg->appendElements(named), bson::assertion);
    EXPECT_THROW(msg->toBsonWithBson(), bson::assertion);
    bson_destroy(peer);
}

TEST(WriterLimits, ElementSizesAreCheckedBeforeAnyNarrowing) {
    // An empty document holds 5 bytes: its length and its terminator.
    const std::size_t room = kLimit - 5;
    const struct {
        std::size_t elementBytes;
        bool fits;
    } cases[] = {
        {room, true},
        {room + 1, false},
        {(std::size_t{1} << 31) - 1, false},
        {std::size_t{1} << 31, false},
        {(std::size_t{1} << 32) + 7, false},  // 7 after narrowing to 32 bits
        {std::numeric_limits<std::size_t>::max(), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.elementBytes);
        bson::BSONObjBuilder b;
        const int before = b.len();
        if (c.fits) {
            EXPECT_NO_THROW(ensureRoom(b, "k", c.elementBytes));
        } else {
            EXPECT_THROW(ensureRoom(b, "k", c.elementBytes), bson::assertion);
        }
        EXPECT_EQ(before, b.len());
    }
}

TEST(WriterLimits, HugeTextsAreRefusedNotCrashedOn) {
    // 70 MB, and 2 GiB: past what an int counts. About 2 GiB of memory; the
    // test runs alone.
    for (std::size_t length : {std::size_t{70} * 1000 * 1000, std::size_t{1} << 31}) {
        SCOPED_TRACE(length);
        HGTMinDiffPriceReq msg;
        msg.password.assign(length, 'x');
        for (const Writer& w : kWriters) {
            bson::BSONObjBuilder b;
            EXPECT_THROW(w.write(msg, b), bson::assertion) << w.name;
        }
        bson::BSONObjBuilder b;
        EXPECT_THROW(zvtest::parserOf(1131702).toBson(b, &msg), bson::assertion);
    }
}

}  // namespace
