// Bytes from a peer are checked in the same walk that reads them. Elements
// under the very keys the reader expects next, in field order, take the
// short path; a malformed one there must be refused as strictly as anywhere
// else, and what is well formed must read as the second BSON implementation
// wrote it.

#include <string>
#include <vector>

#include <bson/bson.h>

#include "test_support.h"

using namespace zelvane;

namespace {

using zvtest::Bytes;
using zvtest::element;
using zvtest::operator+;

// HGTLoginResp: success (bool), error, branchNo, ... (texts).
const int kStructId = 11302;

Bytes document(std::initializer_list<Bytes> elements) {
    Bytes all;
    for (const Bytes& e : elements) all = all + e;
    return zvtest::document(all);
}

bool libbsonAccepts(const std::vector<char>& bytes) {
    bson_t doc;
    if (!bson_init_static(&doc, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size())) {
        return false;
    }
    size_t offset = 0;
    return bson_validate(&doc, BSON_VALIDATE_NONE, &offset);
}

TEST(PeerBytes, MalformedValuesUnderExpectedKeysAreRefused) {
    const Bytes success = element(8, "success", {1});
    const struct {
        const char* what;
        Bytes bytes;
        const char* message;
    } cases[] = {
        {"text length past the end", document({success, element(2, "error", {9, 0, 0, 0, 'a', 0})}),
         "runs past"},
        {"text without its NUL", document({success, element(2, "error", {2, 0, 0, 0, 'a', 'b'})}),
         "does not end with a zero byte"},
        {"text length 0", document({success, element(2, "error", {0, 0, 0, 0, 0})}), "below 1"},
        {"negative text length",
         document({success, element(2, "error", {0xff, 0xff, 0xff, 0xff, 0})}), "below 1"},
        {"bool cut off by the end", document({element(8, "success", {})}), "runs past"},
        {"compact text past the end",
         document({element(8, "0", {1}), element(2, "1", {7, 0, 0, 0, 0})}), "runs past"},
        {"later field malformed after good ones",
         document({success, element(2, "error", {2, 0, 0, 0, 'e', 0}),
                   element(2, "branchNo", {3, 0, 0, 0, 'b', 'b', 'b'})}),
         "zero byte"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<char> bytes(c.bytes.begin(), c.bytes.end());
        EXPECT_FALSE(libbsonAccepts(bytes)) << "the case must be malformed";
        try {
            TypeManager::instance()->createFromBytes(kStructId, bytes.data(), bytes.size(),
                                                     DocumentForm::Named);
            ADD_FAILURE() << "accepted";
        } catch (const bson::assertion& e) {
            EXPECT_NE(std::string::npos, std::string(e.what()).find(c.message)) << e.what();
        }
        EXPECT_THROW(validateDocument(bytes.data(), bytes.size()), bson::assertion);
    }
}

TEST(PeerBytes, WellFormedDocumentsReadAsLibbsonWroteThem) {
    // In field order, out of order, with a value of another type under an
    // expected key, and in the compact form with gaps.
    struct Case {
        const char* what;
        void (*build)(bson_t*);
        bool success;
        const char* error;
        const char* clientId;
    };
    const Case cases[] = {
        {"in order",
         [](bson_t* b) {
             bson_append_bool(b, "success", -1, true);
             bson_append_utf8(b, "error", -1, "e1", -1);
             bson_append_utf8(b, "branchNo", -1, "b1", -1);
             bson_append_utf8(b, "clientId", -1, "c1", -1);
         },
         true, "e1", "c1"},
        {"out of order",
         [](bson_t* b) {
             bson_append_utf8(b, "clientId", -1, "c2", -1);
             bson_append_bool(b, "success", -1, true);
             bson_append_utf8(b, "error", -1, "e2", -1);
         },
         true, "e2", "c2"},
        {"another type under an expected key",
         [](bson_t* b) {
             bson_append_int32(b, "success", -1, 1);
             bson_append_int32(b, "error", -1, 5);
             bson_append_utf8(b, "clientId", -1, "c3", -1);
         },
         false, "", "c3"},
        {"compact with gaps",
         [](bson_t* b) {
             bson_append_utf8(b, "1", -1, "e4", -1);
             bson_append_utf8(b, "3", -1, "c4", -1);
         },
         false, "e4", "c4"},
        {"the last field twice: the later one counts",
         [](bson_t* b) {
             bson_append_utf8(b, "error", -1, "first", -1);
             bson_append_utf8(b, "error", -1, "second", -1);
         },
         false, "second", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        bson_t* doc = bson_new();
        c.build(doc);
        const boost::shared_ptr<IData> msg = TypeManager::instance()->createFromBytes(
            kStructId, reinterpret_cast<const char*>(bson_get_data(doc)), doc->len,
            DocumentForm::Named);
        bson_destroy(doc);
        ASSERT_TRUE(msg);
        const HGTLoginResp& resp = static_cast<const HGTLoginResp&>(*msg);
        EXPECT_EQ(c.success, resp.success);
        EXPECT_EQ(c.error, resp.error);
        EXPECT_EQ(c.clientId, resp.clientId);
    }
}

}  // namespace
