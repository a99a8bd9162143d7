// Bytes from a peer that are not a well-formed document: every one is refused
// with bson::assertion saying what is wrong and where, before anything is
// read, without a read outside the buffer (each input sits in a heap block of
// its exact size, so the address sanitizer sees any such read), and without
// changing what the caller holds.

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "test_support.h"
#include "vocabulary_counts.h"

#include <bson/bson.h>
#include <mongo/bson/bson_validate.h>

using namespace zelvane;
using namespace zvtest;

namespace {

// The refusal's text, or "" when the bytes are accepted. The caller's buffer
// must come through unchanged either way.
std::string refusal(const Bytes& bytes, int structId = 11356,
                    DocumentForm form = DocumentForm::Named) {
    const Buffer buffer(bytes);
    std::string what;
    try {
        const boost::shared_ptr<IData> msg = TypeManager::instance()->createFromBytes(
            structId, buffer.data.get(), buffer.size, form);
        if (!msg) what = "no message";
    } catch (const bson::assertion& e) {
        what = e.what();
        if (what.empty()) what = "(empty message)";
    }
    EXPECT_EQ(0, std::memcmp(buffer.data.get(), bytes.data(), bytes.size())) << "input changed";
    return what;
}

// The offset a refusal names, or -1. The driver's own check, which the
// library asks last, names none of its own: its refusals say offset 0.
long offsetIn(const std::string& what) {
    const std::string marker = " at offset ";
    const std::size_t at = what.rfind(marker);
    return at == std::string::npos ? -1 : std::stol(what.substr(at + marker.size()));
}

// The compact key of the first account-record field of a type.
std::string accountKeyOf(int structId) {
    const std::vector<FieldDes>& fields = zvtest::registeredType(structId).fieldList();
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (fields[i].type() == EXT_DATA_TYPE_ACCOUNTINFO) return std::to_string(i);
    }
    throw std::runtime_error("no account record in " + std::to_string(structId));
}

// A sample value of every element type the format knows, well formed.
struct TypedValue {
    unsigned char type;
    const char* name;
    Bytes value;
};

std::vector<TypedValue> everyElementType() {
    const Bytes scope = document(element(0x10, "x", int32(1)));
    const Bytes code = stringValue("f()");
    return {
        {0x01, "double", Bytes{0, 0, 0, 0, 0, 0, 0xf0, 0x3f}},
        {0x02, "string", stringValue("ab")},
        {0x03, "document", document(element(0x10, "x", int32(1)))},
        {0x04, "array", document(element(0x10, "0", int32(1)))},
        {0x05, "binary", int32(3) + Bytes{0, 'a', 'b', 'c'}},
        {0x06, "undefined", Bytes()},
        {0x07, "object id", Bytes{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}},
        {0x08, "boolean", Bytes{1}},
        {0x09, "date", int32(7) + int32(0)},
        {0x0a, "null", Bytes()},
        {0x0b, "regular expression", cstring("a+") + cstring("i")},
        {0x0c, "reference", stringValue("ns") + Bytes{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}},
        {0x0d, "code", stringValue("f()")},
        {0x0e, "symbol", stringValue("s")},
        {0x0f, "code with scope",
         int32(static_cast<std::int32_t>(4 + code.size() + scope.size())) + code + scope},
        {0x10, "int32", int32(-5)},
        {0x11, "timestamp", int32(1) + int32(2)},
        {0x12, "int64", int32(3) + int32(0)},
        {0x7f, "max key", Bytes()},
        {0xff, "min key", Bytes()},
    };
}

bool isKnownType(unsigned char type) {
    for (const TypedValue& v : everyElementType()) {
        if (v.type == type) return true;
    }
    return false;
}

struct Malformed {
    const char* what;
    Bytes bytes;
    const char* message;  // text the refusal contains
    long offset;          // where the refusal says the fault is; -1: not checked
    // Whether libbson's bson_validate refuses the bytes too. Where it does
    // not, the row says why in its name.
    bool libbsonRefuses;
};

// A document of exactly `total` bytes: one binary element and its filler.
Bytes documentOfSize(std::size_t total) {
    const std::size_t overhead = 4 + 3 + 5 + 1;  // prefix, type and "b\0", binary head, end
    return document(element(0x05, "b",
                            int32(static_cast<std::int32_t>(total - overhead)) + Bytes{0} +
                                Bytes(total - overhead, 'x')));
}

// The old binary subtype (0x02): outer length, subtype, inner length, bytes.
Bytes oldBinary(std::int32_t outer, std::int32_t inner, const std::string& bytes) {
    return document(element(0x05, "b", int32(outer) + Bytes{0x02} + int32(inner) + text(bytes)));
}

bool libbsonRefuses(const Bytes& bytes) {
    bson_t doc;
    if (!bson_init_static(&doc, bytes.data(), bytes.size())) return true;
    std::size_t offset = 0;
    return !bson_validate(&doc, BSON_VALIDATE_NONE, &offset);
}

TEST(MalformedInput, StructuralFaultsAreRefusedWithWhereTheyAre) {
    const Bytes scope = document(element(0x10, "x", int32(1)));
    const Bytes code = stringValue("f");  // 6 bytes
    const std::int32_t cwsLength = static_cast<std::int32_t>(4 + code.size() + scope.size());
    const Bytes inner = document(element(0x10, "x", int32(1)));  // 12 bytes
    // Offsets: a top-level element starts at 4; its value at 4 + 1 + key + 1.
    const std::vector<Malformed> cases = {
        // The whole document.
        {"truncated below five bytes", Bytes{4, 0, 0}, "truncated", 0, true},
        {"length prefix larger than the buffer", Bytes{9, 0, 0, 0, 0}, "does not match", 0, true},
        {"length prefix smaller than the buffer", Bytes{5, 0, 0, 0, 0, 0, 0}, "does not match", 0,
         true},
        {"negative length prefix", Bytes{0xff, 0xff, 0xff, 0xff, 0}, "does not match", 0, true},
        {"missing terminator", int32(12) + element(0x10, "n", int32(1)) + Bytes{1}, "zero byte", 11,
         true},
        {"document ends early", document(Bytes{0} + element(0x10, "k", int32(1))), "ends before", 4,
         true},
        {"element type zero before the end", document(Bytes{0} + element(0x0a, "z", Bytes())),
         "document ends before its length says", 4, true},
        // libbson reads documents up to 2 GiB.
        {"one byte over the size limit, beyond which libbson still reads",
         documentOfSize(kMaxDocumentSize + 1), "exceeds the limit of 16793600", 0, false},
        {"zeros one byte over the size limit", Bytes(kMaxDocumentSize + 1, 0), "exceeds the limit",
         0, true},
        // Names and plain values.
        {"key without its NUL", int32(9) + Bytes{0x10} + text("key") + Bytes{0}, "element name", 5,
         true},
        {"unknown element type", document(element(0x20, "k", int32(1))), "unknown element type", 4,
         true},
        {"decimal128, which libbson knows and the driver does not",
         document(element(0x13, "k", text("0123456789abcdef"))), "unknown element type", 4, false},
        {"int32 value cut off", document(element(0x10, "k", Bytes{1, 0})), "runs past", 7, true},
        // Strings.
        {"string length past the end", document(element(0x02, "s", int32(50) + cstring("a"))),
         "string runs past", 11, true},  // where its bytes begin
        {"zero string length", document(element(0x02, "s", int32(0))), "string length", 7, true},
        {"negative string length", document(element(0x02, "s", int32(-2))), "string length", 7,
         true},
        {"string without its terminator", document(element(0x02, "s", int32(2) + text("ab"))),
         "zero byte", 12, true},
        // Code with scope.
        {"code with scope below its smallest length",
         document(element(0x0f, "c", int32(13) + code + scope)), "code-with-scope length below 14",
         7, true},
        {"code with scope longer than its document",
         document(element(0x0f, "c", int32(cwsLength + 9) + code + scope)),
         "code with scope runs past the end", 7, true},
        {"code with scope whose code and scope fall short of its length",
         document(element(0x0f, "c", int32(cwsLength + 2) + code + scope + Bytes{0, 0})),
         "code-with-scope length does not match", 7, true},
        {"code with scope whose text runs past its length",
         document(element(0x0f, "c", int32(cwsLength) + int32(40) + text("f") + Bytes{0} + scope)),
         "string runs past", 15, true},
        {"code with scope whose scope is not terminated (libbson does not check)",
         document(
             element(0x0f, "c",
                     int32(cwsLength) + code + Bytes(scope.begin(), scope.end() - 1) + Bytes{1})),
         "does not end with a zero byte", 7 + 4 + 6 + 11, false},
        // Regular expressions and references.
        {"regular expression without its terminator", document(element(0x0b, "r", text("a+"))),
         "regular expression without", 7, true},
        {"regular expression options without their terminator",
         document(element(0x0b, "r", cstring("a+") + text("i"))),
         "regular expression options without", 10, true},
        {"reference with its id cut",
         document(element(0x0c, "r", stringValue("ns") + Bytes{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11})),
         "reference id runs past", 14, true},
        // Binary data.
        {"binary with a negative length", document(element(0x05, "b", int32(-1) + Bytes{0, 'a'})),
         "negative binary length", 7, true},
        {"binary longer than its document",
         document(element(0x05, "b", int32(50) + Bytes{0, 'a', 'b', 'c'})), "binary data runs past",
         12, true},
        {"old binary subtype, inner length too long", oldBinary(8, 5, "abcd"),
         "inner length disagrees", 7, true},
        {"old binary subtype, inner length too short", oldBinary(8, 3, "abcd"),
         "inner length disagrees", 7, true},
        {"old binary subtype, inner length -1", oldBinary(8, -1, "abcd"), "inner length disagrees",
         7, true},
        {"old binary subtype too short for its inner length",
         document(element(0x05, "b", int32(3) + Bytes{0x02} + text("abc"))),
         "inner length disagrees", 7, true},
        // Embedded documents and arrays.
        {"embedded account document malformed",
         document(element(0x03, "m_accountInfo", Bytes{9, 0, 0, 0, 2, 'b', 0, 0})), "document", -1,
         true},
        {"embedded document longer than its container",
         document(element(0x03, "o", int32(40) + Bytes(inner.begin() + 4, inner.end()))),
         "runs past the end of its container", 7, true},
        {"embedded document shorter than five bytes",
         document(element(0x03, "o", int32(4) + Bytes{0})), "document length below 5", 7, true},
        {"embedded document without its terminator (libbson does not check)",
         document(element(0x03, "o", Bytes(inner.begin(), inner.end() - 1) + Bytes{7})),
         "does not end with a zero byte", 18, false},
        {"array longer than its container",
         document(element(0x04, "a", int32(40) + Bytes(inner.begin() + 4, inner.end()))),
         "runs past the end of its container", 7, true},
        {"name that ends only in the document around it",
         // The inner document ends right after "key": its NUL is the
         // terminator, which belongs to no element.
         document(element(0x03, "o", int32(9) + Bytes{0x10, 'k', 'e', 'y', 0}) +
                  element(0x0a, "z", Bytes())),
         "element name without its terminating zero", 12, true},
        // Nesting.
        // libbson bounds nesting only by its stack.
        {"documents nested too deeply", nested(kMaxDocumentDepth + 1), "nested too deeply", -1,
         false},
        {"arrays nested too deeply", nested(kMaxDocumentDepth + 1, 4), "nested too deeply", -1,
         false},
        {"a scope counts as nesting",
         // Code with scope inside the deepest allowed document: its scope is
         // one level too deep.
         [&] {
             Bytes doc = document(element(0x0f, "c", int32(cwsLength) + code + scope));
             for (int level = 2; level < kMaxDocumentDepth + 1; ++level)
                 doc = document(element(0x03, "a", doc));
             return doc;
         }(),
         "nested too deeply", -1, false},
    };
    for (const Malformed& c : cases) {
        const std::string what = refusal(c.bytes);
        ASSERT_FALSE(what.empty()) << c.what << ": accepted";
        EXPECT_EQ(0u, what.find("invalid BSON document: ")) << c.what << ": " << what;
        EXPECT_NE(std::string::npos, what.find(c.message)) << c.what << ": " << what;
        if (c.offset >= 0) {
            EXPECT_EQ(c.offset, offsetIn(what)) << c.what << ": " << what;
        }
        EXPECT_EQ(c.libbsonRefuses, libbsonRefuses(c.bytes)) << c.what;
    }
    // A null buffer is refused as well.
    EXPECT_THROW(validateDocument(nullptr, 0), bson::assertion);
}

// A record's frame broken where the class's own reader meets it first: under
// the record's field name as the first element of a type that holds its
// record first (11321), and under its compact key as the first element of one
// that holds it third (11356, whose first two fields a compact document may
// leave out). Each is refused as the validator refuses it, at its offset.
TEST(MalformedInput, RecordFramesAreRefusedWhereTheRecordIsRead) {
    const Bytes record = document(element(0x02, "branchNo", stringValue("x")) +
                                  element(0x02, "1", stringValue("y")));
    const struct {
        int structId;
        std::string key;
    } places[] = {{11321, "m_accountInfo"}, {11356, accountKeyOf(11356)}};
    ASSERT_EQ("2", places[1].key);
    ASSERT_EQ("m_accountInfo", registeredType(11321).fieldList()[0].fieldName());
    for (const auto& place : places) {
        // The record's value starts after the prefix, the type byte and the key.
        const long at = static_cast<long>(4 + 1 + place.key.size() + 1);
        const struct {
            const char* what;
            Bytes value;
            const char* message;
            long offset;
        } faults[] = {
            {"no terminator", Bytes(record.begin(), record.end() - 1) + Bytes{7},
             "does not end with a zero byte", at + static_cast<long>(record.size()) - 1},
            {"shorter than five bytes", int32(4) + Bytes{0}, "document length below 5", at},
            {"longer than its container",
             int32(static_cast<std::int32_t>(record.size()) + 1) +
                 Bytes(record.begin() + 4, record.end()),
             "runs past the end of its container", at},
        };
        for (const auto& fault : faults) {
            SCOPED_TRACE(std::to_string(place.structId) + " under \"" + place.key +
                         "\": " + fault.what);
            const Bytes bytes = document(element(0x03, place.key, fault.value));
            const Buffer buffer(bytes);
            std::string validator;
            try {
                validateDocument(buffer.data.get(), buffer.size);
            } catch (const bson::assertion& e) {
                validator = e.what();
            }
            ASSERT_NE(std::string::npos, validator.find(fault.message)) << validator;
            EXPECT_EQ(fault.offset, offsetIn(validator)) << validator;
            for (DocumentForm form : {DocumentForm::Named, DocumentForm::Compact}) {
                EXPECT_EQ(validator, refusal(bytes, place.structId, form));
            }
        }
        // The same record well framed is read there.
        const Bytes good = document(element(0x03, place.key, record));
        const Buffer buffer(good);
        const boost::shared_ptr<IData> msg = TypeManager::instance()->createFromBytes(
            place.structId, buffer.data.get(), buffer.size, DocumentForm::Named);
        const std::size_t position = std::stoul(accountKeyOf(place.structId));
        const CAccountInfoPtr& read =
            memberAt<CAccountInfoPtr>(*msg, registeredType(place.structId).fieldList()[position]);
        ASSERT_TRUE(read);
        EXPECT_EQ("x", read->branchNo);
        EXPECT_EQ("y", read->fundAccount);
    }
}

// The documents right next to the refused ones are read: the refusals are
// about the fault, not about the element type or the size.
TEST(OddInput, DocumentsAtTheLimitsAreRead) {
    const Bytes scope = document(element(0x10, "x", int32(1)));
    const Bytes code = stringValue("f");
    const std::int32_t cwsLength = static_cast<std::int32_t>(4 + code.size() + scope.size());
    Bytes deepScope = document(element(0x0f, "c", int32(cwsLength) + code + scope));
    for (int level = 2; level < kMaxDocumentDepth; ++level)
        deepScope = document(element(0x03, "a", deepScope));
    const struct {
        const char* what;
        Bytes bytes;
    } cases[] = {
        {"exactly at the size limit", documentOfSize(kMaxDocumentSize)},
        {"documents nested as deep as allowed", nested(kMaxDocumentDepth)},
        {"arrays nested as deep as allowed", nested(kMaxDocumentDepth, 4)},
        {"a scope at the deepest level allowed", deepScope},
        {"code with scope", document(element(0x0f, "c", int32(cwsLength) + code + scope))},
        {"old binary subtype whose lengths agree", oldBinary(8, 4, "abcd")},
        {"old binary subtype holding nothing", oldBinary(4, 0, "")},
    };
    for (const auto& c : cases) {
        EXPECT_EQ("", refusal(c.bytes)) << c.what;
        EXPECT_FALSE(libbsonRefuses(c.bytes)) << c.what;
    }
    ASSERT_EQ(kMaxDocumentSize, cases[0].bytes.size());
}

// A compact key names a position of the type's field list: the last position
// is read, the position one past it is no key of the type and is skipped,
// in a message and in the account record inside one.
TEST(OddInput, CompactKeysAtTheEndOfTheFieldList) {
    const struct {
        int structId;
        std::string accountKey;  // empty: the key is a key of the message
    } types[] = {
        {11301, ""},   // HGTLoginReq, ends with a text
        {19027, ""},   // SgtQueryFundFlowResp
        {11354, ""},   // the trade push, with its base's fields
        {11356, "2"},  // HGTQueryFundFlowResp's account record
    };
    for (const auto& t : types) {
        const int count = zvtest::vocabulary::fieldsOf(
            t.accountKey.empty() ? t.structId : zvtest::vocabulary::kAccountRecordStructId);
        for (int position : {count - 1, count, count + 1, 10 * count}) {
            SCOPED_TRACE(std::to_string(t.structId) + (t.accountKey.empty() ? "" : " record") +
                         ", key " + std::to_string(position));
            const Bytes value = element(0x02, std::to_string(position), stringValue("edge"));
            const Bytes doc = t.accountKey.empty()
                                  ? document(value)
                                  : document(element(0x03, t.accountKey, document(value)));
            ASSERT_EQ("", refusal(doc, t.structId, DocumentForm::Compact));
            const Buffer buffer(doc);
            const boost::shared_ptr<IData> msg = TypeManager::instance()->createFromBytes(
                t.structId, buffer.data.get(), buffer.size, DocumentForm::Compact);
            ASSERT_TRUE(msg);
            IData* holder = msg.get();
            if (!t.accountKey.empty()) {
                const FieldDes& f = msg->getStructDes().fieldList()[std::stoul(t.accountKey)];
                ASSERT_EQ(EXT_DATA_TYPE_ACCOUNTINFO, f.type());
                holder = memberAt<CAccountInfoPtr>(*msg, f).get();
                ASSERT_NE(nullptr, holder);
            }
            const std::vector<FieldDes>& fields = holder->getStructDes().fieldList();
            ASSERT_EQ(static_cast<std::size_t>(count), fields.size());
            std::string& last = memberAt<std::string>(*holder, fields.back());
            ASSERT_EQ(EXT_DATA_TYPE_STRING, fields.back().type());
            EXPECT_EQ(position == count - 1 ? "edge" : "", last);
            // Nothing else was read.
            last.clear();
            const boost::shared_ptr<IData> fresh = t.accountKey.empty()
                                                       ? zvtest::created(t.structId)
                                                       : boost::shared_ptr<IData>(new CAccountInfo);
            EXPECT_TRUE(samples::sameContent(*fresh, *holder));
        }
    }
}

TEST(MalformedInput, EveryUnknownElementTypeIsRefused) {
    for (int type = 0; type < 256; ++type) {
        const unsigned char t = static_cast<unsigned char>(type);
        if (isKnownType(t)) continue;
        const Bytes doc = document(element(t, "k", int32(1)));
        const std::string what = refusal(doc);
        if (type == 0) {
            EXPECT_NE(std::string::npos, what.find("document ends before its length says")) << what;
        } else {
            EXPECT_NE(std::string::npos, what.find("unknown element type " +
                                                   std::to_string(static_cast<signed char>(t))))
                << type << ": " << what;
        }
    }
}

// Every element type, whole and then with its value cut at every length (the
// length prefixes fixed up, so that only the cut is wrong), at the top level
// and inside the embedded account record in both forms.
TEST(MalformedInput, EveryElementTypeCutAtEveryLength) {
    const int structId = 11356;
    const std::string accountCompactKey = accountKeyOf(structId);
    struct Place {
        const char* where;
        DocumentForm form;
        std::string accountKey;  // empty: at the top level
    };
    const std::vector<Place> places = {
        {"top level", DocumentForm::Named, ""},
        {"account record, named form", DocumentForm::Named, "m_accountInfo"},
        {"account record, compact form", DocumentForm::Compact, accountCompactKey},
    };
    for (const Place& place : places) {
        const auto wrap = [&](const Bytes& elements) {
            const Bytes recordOrTop =
                document(element(0x02, "branchNo", stringValue("b")) + elements);
            return place.accountKey.empty()
                       ? recordOrTop
                       : document(element(0x03, place.accountKey, recordOrTop));
        };
        for (const TypedValue& v : everyElementType()) {
            SCOPED_TRACE(std::string(place.where) + ", " + v.name);
            const Bytes whole = wrap(element(v.type, "key", v.value));
            EXPECT_EQ("", refusal(whole, structId, place.form));
            const Buffer buffer(whole);
            EXPECT_TRUE(mongo::validateBSON(buffer.data.get(), buffer.size).isOK());

            // The library's own check finds the cut, inside the cut element:
            // it begins after everything but the terminators that follow it.
            const std::size_t trailing = place.accountKey.empty() ? 1 : 2;
            for (std::size_t cut = 0; cut < v.value.size(); ++cut) {
                const Bytes value(v.value.begin(), v.value.begin() + static_cast<long>(cut));
                const Bytes cutElement = element(v.type, "key", value);
                const Bytes doc = wrap(cutElement);
                const std::string what = refusal(doc, structId, place.form);
                EXPECT_GE(offsetIn(what),
                          static_cast<long>(doc.size() - cutElement.size() - trailing))
                    << "value cut to " << cut << " bytes: " << what;
            }
            // The name cut before its NUL, nothing after it.
            for (std::size_t cut = 0; cut <= 3; ++cut) {
                const Bytes name = Bytes{v.type} + text(std::string("key", cut));
                const std::string what = refusal(wrap(name), structId, place.form);
                EXPECT_NE(std::string::npos, what.find("element name without"))
                    << cut << ": " << what;
            }
        }
    }
}

// A document cut short anywhere, its length prefix set to what is left, is
// refused by the library's own check: whatever the cut, the last byte cannot
// be both a byte of an element and the document's terminator.
TEST(MalformedInput, EveryDocumentCutShortIsRefused) {
    for (int structId : {11356, 11354, 19027}) {
        const boost::shared_ptr<IData> msg = zvtest::sampled(structId);
        for (DocumentForm form : {DocumentForm::Named, DocumentForm::Compact}) {
            const bson::BSONObj doc = form == DocumentForm::Named ? samples::namedDocument(*msg)
                                                                  : samples::compactDocument(*msg);
            const Bytes bytes(doc.objdata(), doc.objdata() + doc.objsize());
            ASSERT_EQ("", refusal(bytes, structId, form));
            for (std::size_t size = 5; size < bytes.size(); ++size) {
                Bytes cut(bytes.begin(), bytes.begin() + static_cast<long>(size));
                const Bytes prefix = int32(static_cast<std::int32_t>(size));
                std::copy(prefix.begin(), prefix.end(), cut.begin());
                const std::string what = refusal(cut, structId, form);
                ASSERT_GT(offsetIn(what), 0)
                    << structId << " cut to " << size << " bytes: " << what;
            }
        }
    }
}

// What the driver's own check lets through, and why the library validates by
// itself before reading: the driver takes the size it is given as the most it
// may read, not as the document's size, and does not bound nesting.
TEST(MalformedInput, TheDriversCheckAloneIsNotEnough) {
    const Bytes first = document(element(0x10, "bizDate", int32(1)));
    const Bytes second = document(element(0x10, "bizDate", int32(2)));
    struct Case {
        const char* what;
        Bytes bytes;
        const char* message;
    };
    const std::vector<Case> cases = {
        // A peer's second document behind the first: the driver would read
        // the first one and drop the rest without a word.
        {"length prefix smaller than the buffer", first + second,
         "length prefix 18 does not match the 36 bytes"},
        {"trailing garbage", first + Bytes{0xde, 0xad},
         "length prefix 18 does not match the 20 bytes"},
        {"one level deeper than the library allows", nested(kMaxDocumentDepth + 1),
         "nested too deeply"},
        // Deep enough to exhaust the stack of any reader that recurses.
        {"a hundred thousand levels", nested(100000), "nested too deeply"},
    };
    for (const Case& c : cases) {
        const Buffer buffer(c.bytes);
        EXPECT_TRUE(mongo::validateBSON(buffer.data.get(), buffer.size).isOK()) << c.what;
        const std::string what = refusal(c.bytes);
        EXPECT_NE(std::string::npos, what.find(c.message)) << c.what << ": " << what;
    }
}

// Valid although odd: any boolean byte, any 8-bit text.
TEST(OddInput, AnyBooleanByteAndAnyTextAreRead) {
    for (int byte = 0; byte < 256; ++byte) {
        for (DocumentForm form : {DocumentForm::Named, DocumentForm::Compact}) {
            const std::string key = form == DocumentForm::Named ? "success" : "0";
            const Bytes doc = document(element(0x08, key, Bytes{static_cast<unsigned char>(byte)}));
            const Buffer buffer(doc);
            const boost::shared_ptr<IData> msg = TypeManager::instance()->createFromBytes(
                11302, buffer.data.get(), buffer.size, form);
            ASSERT_TRUE(msg);
            EXPECT_EQ(byte != 0, static_cast<const HGTLoginResp&>(*msg).success) << byte;
            // It is written back as a proper boolean.
            EXPECT_EQ(byte != 0 ? 1 : 0, *samples::namedDocument(*msg)["success"].value());
        }
    }
    const std::vector<std::string> texts = {
        "\xb2\xe2\xca\xd4",  // GBK
        "\x80",              // a continuation byte alone
        "\xff\xfe",          // bytes no UTF-8 text holds
        "\xc0\xaf",          // an overlong sequence
        "\xed\xa0\x80",      // a surrogate
        "\xe4\xb8",          // a sequence cut short
    };
    for (const std::string& t : texts) {
        const Bytes doc = document(element(0x02, "error", stringValue(t)) +
                                   element(0x02, std::string("\xd5\xcb", 2), stringValue("x")));
        const Buffer buffer(doc);
        const boost::shared_ptr<IData> msg = TypeManager::instance()->createFromBytes(
            11302, buffer.data.get(), buffer.size, DocumentForm::Named);
        ASSERT_TRUE(msg) << zvtest::hex(t);
        EXPECT_EQ(t, static_cast<const HGTLoginResp&>(*msg).error) << zvtest::hex(t);
    }
}

// A message the caller holds and fills from a document the driver cannot read
// through keeps what it held.
class HeldMessage : public ::testing::Test {
protected:
    void SetUp() override {
        msg.success = true;
        msg.error = "kept";
        msg.m_accountInfo.reset(new CAccountInfo);
        msg.m_accountInfo->fundAccount = "F1";
        record = msg.m_accountInfo;
        before = zvtest::written(samples::namedDocument(msg));
    }

    // Bytes the driver takes as a document (the length is right) but whose
    // element of type 0x20 it cannot step over.
    static bson::BSONObj unreadable(const Bytes& bytes, std::vector<char>& storage) {
        storage.assign(bytes.begin(), bytes.end());
        return bson::BSONObj(storage.data());
    }

    HGTQueryFundFlowResp msg;
    CAccountInfoPtr record;
    std::string before;
};

TEST_F(HeldMessage, KeepsItsAccountRecordWhenTheRecordCannotBeRead) {
    std::vector<char> storage;
    const bson::BSONObj doc =
        unreadable(document(element(0x03, "m_accountInfo",
                                    document(element(0x02, "fundAccount", stringValue("F2")) +
                                             element(0x20, "k", int32(1))))),
                   storage);
    EXPECT_THROW(msg.bsonValueFromObj(doc), bson::assertion);
    EXPECT_EQ(record, msg.m_accountInfo);
    EXPECT_EQ("F1", record->fundAccount);
    EXPECT_EQ(zvtest::hex(before), zvtest::hex(zvtest::written(samples::namedDocument(msg))));
}

// The document is checked in full before the first field changes, so the
// field before the bad element keeps its value too.
TEST_F(HeldMessage, KeepsEveryFieldWhenALaterElementCannotBeRead) {
    std::vector<char> storage;
    const bson::BSONObj doc = unreadable(
        document(element(0x02, "error", stringValue("lost")) + element(0x20, "k", int32(1))),
        storage);
    try {
        msg.bsonValueFromObj(doc);
        ADD_FAILURE() << "accepted";
    } catch (const bson::assertion& e) {
        EXPECT_EQ(0u, std::string(e.what()).find("invalid BSON document: ")) << e.what();
    }
    EXPECT_EQ(zvtest::hex(before), zvtest::hex(zvtest::written(samples::namedDocument(msg))));
}

}  // namespace
