// The host's JSON reader: what each kind of JSON value becomes in BSON, and
// that malformed or hostile text is refused with the byte offset of the fault.

#include <functional>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "host/gbk_text.h"
#include "host/json_reader.h"
#include "zelvane/framework/bson_validate.h"

using zelvane::host::JsonError;
using zelvane::host::readJsonDocument;

namespace {

typedef std::function<void(bson::BSONObjBuilder&)> Build;

bson::BSONObj built(const Build& build) {
    bson::BSONObjBuilder b;
    build(b);
    return b.obj();
}

struct ValidCase {
    const char* what;
    std::string json;
    Build expected;
};

TEST(JsonReader, MapsEveryKindOfValue) {
    const std::string gbkAccountType("\xd5\xcb\xba\xc5\xc0\xe0\xd0\xcd");  // 账号类型
    const ValidCase cases[] = {
        {"empty object", "{}", [](bson::BSONObjBuilder&) {}},
        {"whitespace everywhere", " \t\r\n{ \"a\" :\n1 , \"b\":[ ] }\n \t\r\n",
         [](bson::BSONObjBuilder& b) {
             b.append("a", 1);
             bson::BSONObjBuilder arr(b.subarrayStart("b"));
             arr.done();
         }},
        {"int32 bounds", "{\"lo\":-2147483648,\"hi\":2147483647,\"z\":0,\"nz\":-0}",
         [](bson::BSONObjBuilder& b) {
             b.append("lo", INT32_MIN);
             b.append("hi", INT32_MAX);
             b.append("z", 0);
             b.append("nz", 0);
         }},
        {"past int32 is int64", "{\"a\":2147483648,\"b\":-2147483649}",
         [](bson::BSONObjBuilder& b) {
             b.append("a", 2147483648LL);
             b.append("b", -2147483649LL);
         }},
        {"int64 bounds", "{\"a\":9223372036854775807,\"b\":-9223372036854775808}",
         [](bson::BSONObjBuilder& b) {
             b.append("a", static_cast<long long>(INT64_MAX));
             b.append("b", static_cast<long long>(INT64_MIN));
         }},
        {"fraction or exponent is a double",
         "{\"a\":1.5,\"b\":1e2,\"c\":-0.25E-1,\"d\":2.0,\"e\":1E+2,\"f\":1e-400,\"g\":1."
         "7976931348623157e308}",
         [](bson::BSONObjBuilder& b) {
             b.append("a", 1.5);
             b.append("b", 100.0);
             b.append("c", -0.025);
             b.append("d", 2.0);
             b.append("e", 100.0);
             b.append("f", 0.0);  // underflow is still finite
             b.append("g", 1.7976931348623157e308);
         }},
        {"literals", "{\"t\":true,\"f\":false,\"n\":null}",
         [](bson::BSONObjBuilder& b) {
             b.appendBool("t", true);
             b.appendBool("f", false);
             b.appendNull("n");
         }},
        {"escapes", "{\"s\":\"\\\"\\\\\\/\\b\\f\\n\\r\\t\"}",
         [](bson::BSONObjBuilder& b) { b.append("s", "\"\\/\b\f\n\r\t"); }},
        {"UTF-8 text becomes GBK", "{\"s\":\"账号类型\",\"t\":\"\\u8d26\\u53F7\\u7c7b\\u578b\"}",
         [gbkAccountType](bson::BSONObjBuilder& b) {
             b.append("s", gbkAccountType);
             b.append("t", gbkAccountType);
         }},
        {"keys become GBK too", "{\"测试\":1}",
         [](bson::BSONObjBuilder& b) { b.append("\xb2\xe2\xca\xd4", 1); }},
        {"embedded NUL in a value", "{\"s\":\"a\\u0000b\"}",
         [](bson::BSONObjBuilder& b) { b.append("s", std::string("a\0b", 3)); }},
        {"empty key and empty text", "{\"\":\"\"}",
         [](bson::BSONObjBuilder& b) { b.append("", ""); }},
        {"duplicate keys kept in order", "{\"a\":1,\"b\":2,\"a\":\"x\"}",
         [](bson::BSONObjBuilder& b) {
             b.append("a", 1);
             b.append("b", 2);
             b.append("a", "x");
         }},
        {"nested documents and arrays",
         "{\"m_accountInfo\":{\"branchNo\":\"01\"},\"l\":[1,\"x\",[true],{\"k\":null}]}",
         [](bson::BSONObjBuilder& b) {
             bson::BSONObjBuilder account(b.subobjStart("m_accountInfo"));
             account.append("branchNo", "01");
             account.done();
             bson::BSONObjBuilder list(b.subarrayStart("l"));
             list.append("0", 1);
             list.append("1", "x");
             bson::BSONObjBuilder inner(list.subarrayStart("2"));
             inner.appendBool("0", true);
             inner.done();
             bson::BSONObjBuilder obj(list.subobjStart("3"));
             obj.appendNull("k");
             obj.done();
             list.done();
         }},
    };
    for (const ValidCase& c : cases) {
        SCOPED_TRACE(c.what);
        bson::BSONObj doc;
        ASSERT_NO_THROW(doc = readJsonDocument(c.json));
        const bson::BSONObj expected = built(c.expected);
        EXPECT_TRUE(doc.binaryEqual(expected)) << doc.toString() << " vs " << expected.toString();
        EXPECT_NO_THROW(
            zelvane::validateDocument(doc.objdata(), static_cast<std::size_t>(doc.objsize())));
    }
}

struct InvalidCase {
    std::string json;
    std::size_t offset;
    const char* phrase;  // part of the message
};

TEST(JsonReader, RefusesMalformedTextAtTheRightByte) {
    // Offsets are those of the byte at which the fault shows: the offending
    // byte itself, the end of the text (its size) when the text stops short,
    // or, for a value the mapping refuses, the last byte of that value as far
    // as it was read (a number is known to end at the byte after it).
    const InvalidCase cases[] = {
        // structure
        {"", 0, "unexpected end of input"},
        {"  [1]", 2, "top level must be an object"},
        {"\"a\"", 2, "top level must be an object"},
        {"\xEF\xBB\xBF{}", 0, "top level must be an object"},  // a byte-order mark
        {"// c\n{}", 0, "invalid literal"},
        {"{", 1, "unexpected end of input; expected string literal"},
        {"{\"a\":", 5, "unexpected end of input; expected '[', '{', or a literal"},
        {"{\"a\":1,", 7, "unexpected end of input; expected string literal"},
        {"{\"a\":{\"b\":1}", 12, "unexpected end of input; expected '}'"},
        {"{\"a\":1,}", 7, "expected string literal"},
        {"{\"a\":[1,]}", 8, "expected '[', '{', or a literal"},
        {"{\"a\":[1 2]}", 8, "expected ']'"},
        {"{\"a\" 1}", 5, "expected ':'"},
        {"{a:1}", 1, "expected string literal"},
        {"{'a':1}", 1, "expected string literal"},
        {"{\"a\":1} x", 8, "expected end of input"},
        {"{\"a\":1}}", 7, "expected end of input"},
        {"{\"a\":1 /* c */}", 7, "expected '}'"},
        // after the document: the parser stops at a NUL byte, the reader does not
        {std::string("{\"a\":\"b\"}\0garbage\xff", 18), 9,
         "only whitespace may follow the document, not 0x00"},
        {std::string("{}\n\0", 4), 3, "may follow the document, not 0x00"},
        {std::string("{\"a\":1} \t\r\n\0 ", 13), 11, "may follow the document, not 0x00"},
        {std::string("{\"a\":{}}\0}", 10), 8, "may follow the document, not 0x00"},
        {std::string("{\"a\":1", 6) + '\0' + "}", 6, "unexpected end of input"},
        // numbers
        {"{\"a\":01}", 6, "expected '}'"},
        {"{\"a\":1.}", 7, "expected digit after '.'"},
        {"{\"a\":1e}", 7, "digit after exponent"},
        {"{\"a\":1e+}", 8, "digit after exponent sign"},
        {"{\"a\":-}", 6, "expected digit after '-'"},
        {"{\"a\":+1}", 5, "invalid literal"},
        {"{\"a\":.5}", 5, "invalid literal"},
        {"{\"a\":9223372036854775808}", 24, "64-bit range"},
        {"{\"a\":-9223372036854775809}", 25, "64-bit range"},
        {"{\"a\":123456789012345678901234567890}", 35, "64-bit range"},
        {"{\"a\":9223372036854775808", 23, "64-bit range"},  // nothing after the number
        {"{\"a\":1e309}", 9, "number overflow"},
        {"{\"a\":-1e309}", 10, "number overflow"},
        {"{\"a\":NaN}", 5, "invalid literal"},
        {"{\"a\":Infinity}", 5, "invalid literal"},
        // literals
        {"{\"a\":tru}", 8, "invalid literal"},
        {"{\"a\":nul", 8, "invalid literal"},
        {"{\"a\":True}", 5, "invalid literal"},
        // strings
        {"{\"a\":\"x}", 8, "missing closing quote"},
        {"{\"a\":\"\\", 7, "forbidden character after backslash"},
        {"{\"a\":\"x\x01\"}", 7, "control character U+0001"},
        {std::string("{\"a\":\"x\0\"}", 10), 7, "control character U+0000"},
        {"{\"a\":\"\\x\"}", 7, "forbidden character after backslash"},
        {"{\"a\":\"\\u12\"}", 10, "must be followed by 4 hex digits"},
        {"{\"a\":\"\\u12", 10, "must be followed by 4 hex digits"},
        {"{\"a\":\"\\uD800\"}", 12, "surrogate U+D800..U+DBFF must be followed by U+DC00..U+DFFF"},
        {"{\"a\":\"\\uD800\\u0041\"}", 17,
         "surrogate U+D800..U+DBFF must be followed by U+DC00..U+DFFF"},
        {"{\"a\":\"\\uDC00\"}", 11, "surrogate U+DC00..U+DFFF must follow U+D800..U+DBFF"},
        {"{\"a\\u0000\":1}", 9, "\\u0000 in a key"},
        // UTF-8 that is not
        {"{\"a\":\"\xC0\x80\"}", 6, "ill-formed UTF-8"},          // overlong
        {"{\"a\":\"\xED\xA0\x80\"}", 7, "ill-formed UTF-8"},      // encoded surrogate
        {"{\"a\":\"\xF4\x90\x80\x80\"}", 7, "ill-formed UTF-8"},  // past U+10FFFF
        {"{\"a\":\"\x80\"}", 6, "ill-formed UTF-8"},              // lone continuation byte
        {"{\"a\":\"\xE4\xB8\"}", 8, "ill-formed UTF-8"},          // cut short by the quote
        {"{\"a\":\"\xE4\xB8", 8, "ill-formed UTF-8"},             // cut short by the end
        // no GBK form: reported at the closing quote, naming the character
        {"{\"a\":\"ok \xF0\x9F\x98\x80\"}", 13, "U+1F600 of the string has no GBK form"},
        {"{\"a\":\"\\uD83D\\uDE00\"}", 18, "U+1F600 of the string has no GBK form"},
        {"{\"\xF0\x9F\x98\x80\":1}", 6, "U+1F600 of the key has no GBK form"},
    };
    for (const InvalidCase& c : cases) {
        SCOPED_TRACE(c.json);
        try {
            readJsonDocument(c.json);
            ADD_FAILURE() << "accepted";
        } catch (const JsonError& e) {
            EXPECT_EQ(c.offset, e.offset()) << e.what();
            EXPECT_NE(std::string::npos, std::string(e.what()).find(c.phrase)) << e.what();
            EXPECT_NE(std::string::npos,
                      std::string(e.what()).find("at byte " + std::to_string(c.offset)))
                << e.what();
        }
    }
}

TEST(JsonReader, MessageDoesNotRepeatALongUnterminatedText) {
    // The parser quotes what it had read of the token: here a megabyte.
    std::string text = "{\"a\":\"";
    while (text.size() < (1u << 20)) text += "账";
    try {
        readJsonDocument(text);
        ADD_FAILURE() << "accepted";
    } catch (const JsonError& e) {
        const std::string what = e.what();
        EXPECT_EQ(text.size(), e.offset());
        EXPECT_LT(what.size(), 300u) << what;
        EXPECT_NE(std::string::npos, what.find("missing closing quote")) << what;
        // Cut between characters, never inside one.
        EXPECT_NO_THROW(zelvane::host::utf8ToGbk(what)) << what;
    }
}

// `levels` containers, objects and arrays in turn, the top object being the
// first; the innermost holds a number.
std::string nested(int levels) {
    std::string open, close;
    for (int level = 1; level <= levels; ++level) {
        const bool object = level % 2 == 1;
        open += object ? "{\"a\":" : "[";
        close = (object ? "}" : "]") + close;
    }
    return open + "1" + close;
}

TEST(JsonReader, NestingStopsAtTheDocumentDepthLimit) {
    ASSERT_EQ(100, zelvane::kMaxDocumentDepth);
    const bson::BSONObj deepest = readJsonDocument(nested(100));
    // What the reader accepts, the library accepts from outside.
    EXPECT_NO_THROW(
        zelvane::validateDocument(deepest.objdata(), static_cast<std::size_t>(deepest.objsize())));

    const std::string tooDeep = nested(101);
    try {
        readJsonDocument(tooDeep);
        ADD_FAILURE() << "101 levels accepted";
    } catch (const JsonError& e) {
        // At the opener of the 101st level, the last '[' or '{' before the 1.
        EXPECT_EQ(tooDeep.find_last_of("[{"), e.offset()) << e.what();
        EXPECT_NE(std::string::npos, std::string(e.what()).find("nesting deeper than 100"));
    }
    // Hostile depth, well-formed or cut short, is refused as early.
    const std::size_t kHostile = 100000;
    const std::string closed =
        "{\"a\":" + std::string(kHostile, '[') + std::string(kHostile, ']') + "}";
    const std::string open = "{\"a\":" + std::string(10 * kHostile, '[');
    for (const std::string* text : {&closed, &open}) {
        try {
            readJsonDocument(*text);
            ADD_FAILURE() << "hostile nesting accepted";
        } catch (const JsonError& e) {
            EXPECT_EQ(5u + 99u, e.offset()) << e.what();  // the 101st level's '['
        }
    }
}

// The reader's parser keeps its nesting on the heap: it walks a hostile
// depth to the end without using the stack on it (the sanitizer build runs
// this with its larger frames too).
TEST(JsonReader, ParserWalksHostileNestingWithoutRecursion) {
    const std::size_t kHostile = 100000;
    EXPECT_TRUE(nlohmann::json::accept(std::string(kHostile, '[') + std::string(kHostile, ']')));
    EXPECT_FALSE(
        nlohmann::json::accept(std::string(kHostile, '[') + std::string(kHostile - 1, ']')));
}

TEST(JsonReader, DocumentSizeStaysWithinTheLibraryLimit) {
    const std::size_t limit = zelvane::kMaxDocumentSize;
    // Documents of one text whose BSON overhead is `overhead` bytes: a text
    // that makes them exactly as large as the limit is read, one byte more is
    // not.
    const struct {
        const char* what;
        const char* open;
        const char* close;
        std::size_t overhead;
    } shapes[] = {
        {"flat", "{\"s\":\"", "\"}", 13},
        {"nested", "{\"a\":{\"s\":\"", "\"}}", 21},
        {"in an array", "{\"a\":[\"", "\"]}", 21},
    };
    for (const auto& shape : shapes) {
        SCOPED_TRACE(shape.what);
        const std::string fits(limit - shape.overhead, 'x');
        bson::BSONObj doc;
        ASSERT_NO_THROW(doc = readJsonDocument(shape.open + fits + shape.close));
        EXPECT_EQ(limit, static_cast<std::size_t>(doc.objsize()));
        EXPECT_NO_THROW(zelvane::validateDocument(doc.objdata(), limit));
        try {
            readJsonDocument(shape.open + fits + "x" + shape.close);
            ADD_FAILURE() << "a document one byte over the limit was accepted";
        } catch (const JsonError& e) {
            EXPECT_NE(std::string::npos, std::string(e.what()).find("document larger than"))
                << e.what();
        }
    }

    // A small text can expand past the limit: every array element of two
    // bytes costs about a dozen in BSON.
    std::string manyElements = "{\"a\":[";
    for (int i = 0; i < 1500000; ++i) manyElements += "0,";
    manyElements += "0]}";
    ASSERT_LT(manyElements.size(), limit / 4);
    EXPECT_THROW(readJsonDocument(manyElements), JsonError);
}

}  // namespace
