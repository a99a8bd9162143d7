#include "host/json_reader.h"

#include <cstdint>
#include <cstdio>
#include <iterator>
#include <memory>
#include <vector>

#include <nlohmann/json.hpp>

#include "host/gbk_text.h"
#include "zelvane/framework/bson_validate.h"

namespace zelvane {
namespace host {

JsonError::JsonError(const std::string& what, std::size_t offset)
    : std::runtime_error(what + " at byte " + std::to_string(offset)), m_offset(offset) {}

namespace {

using Json = nlohmann::json;

// The parser's events carry no position: this iterator, through which the
// parser reads the text, records how far it has read.
class TrackingIterator {
public:
    using iterator_category = std::input_iterator_tag;
    using value_type = char;
    using difference_type = std::ptrdiff_t;
    using pointer = const char*;
    using reference = const char&;

    TrackingIterator(const char* at, const char** reached) : m_at(at), m_reached(reached) {}
    reference operator*() const { return *m_at; }
    TrackingIterator& operator++() {
        *m_reached = ++m_at;
        return *this;
    }
    bool operator==(const TrackingIterator& other) const { return m_at == other.m_at; }
    bool operator!=(const TrackingIterator& other) const { return m_at != other.m_at; }

private:
    const char* m_at;
    const char** m_reached;
};

// The code point of the well-formed UTF-8 character at `at`.
std::uint32_t codePointAt(const std::string& utf8, std::size_t at) {
    if (at >= utf8.size()) return 0;
    const unsigned char lead = static_cast<unsigned char>(utf8[at]);
    const int extra = lead < 0x80 ? 0 : lead < 0xE0 ? 1 : lead < 0xF0 ? 2 : 3;
    std::uint32_t cp = extra == 0 ? lead : lead & (0x3F >> extra);
    for (int i = 1; i <= extra && at + i < utf8.size(); ++i) {
        cp = (cp << 6) | (static_cast<unsigned char>(utf8[at + i]) & 0x3F);
    }
    return cp;
}

std::string codePointName(std::uint32_t cp) {
    char text[16];
    std::snprintf(text, sizeof text, "U+%04X", static_cast<unsigned>(cp));
    return text;
}

// The parser's own message without its exception tag, cut short: it quotes
// the token it was reading, which may be a whole unterminated text.
std::string parserMessage(const char* what) {
    std::string text(what);
    if (!text.empty() && text[0] == '[') {
        const std::size_t tagEnd = text.find("] ");
        if (tagEnd != std::string::npos) text.erase(0, tagEnd + 2);
    }
    const std::size_t kMaxMessage = 200;
    if (text.size() > kMaxMessage) {
        std::size_t cut = kMaxMessage;
        // Not inside a UTF-8 character.
        while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
        text.resize(cut);
        text += "...";
    }
    return text;
}

// Builds the BSON document from the parser's events. The containers still
// open are kept on a heap-allocated stack, so nesting costs no recursion here;
// the parser itself keeps its own nesting in a heap-allocated stack too.
class BsonBuilder {
public:
    using string_t = Json::string_t;

    BsonBuilder(const char* begin, const char* const* reached)
        : m_begin(begin), m_reached(reached), m_topBase(m_top.len() - 4) {}
    BsonBuilder(const BsonBuilder&) = delete;
    BsonBuilder& operator=(const BsonBuilder&) = delete;

    bson::BSONObj document() { return m_top.obj(); }
    const JsonError* error() const { return m_error.get(); }
    // The offset of the byte after the top object's closing brace.
    std::size_t documentEnd() const { return m_documentEnd; }

    bool null() {
        if (!valueAllowed(0)) return false;
        current().appendNull(m_pending);
        return true;
    }
    bool boolean(bool v) {
        if (!valueAllowed(1)) return false;
        current().appendBool(m_pending, v);
        return true;
    }
    bool number_integer(Json::number_integer_t v) { return integer(v); }
    bool number_unsigned(Json::number_unsigned_t v) {
        if (v > static_cast<Json::number_unsigned_t>(INT64_MAX)) {
            return fail("integer out of the 64-bit range");
        }
        return integer(static_cast<std::int64_t>(v));
    }
    // The parser hands an integer too large for 64 bits over as a double,
    // with its text: an integer is a token without fraction or exponent. A
    // double out of range the parser refuses itself.
    bool number_float(Json::number_float_t v, const string_t& token) {
        if (token.find_first_of(".eE") == string_t::npos) {
            return fail("integer out of the 64-bit range");
        }
        if (!valueAllowed(8)) return false;
        current().append(m_pending, v);
        return true;
    }
    bool string(string_t& utf8) {
        if (m_open.empty()) return fail("the top level must be an object");
        std::string text;
        if (!toGbk(utf8, "string", text)) return false;
        // Length prefix, the text and its NUL.
        if (!valueAllowed(4 + text.size() + 1)) return false;
        current().append(m_pending, text);
        return true;
    }
    bool binary(Json::binary_t&) { return fail("unexpected binary value"); }

    bool start_object(std::size_t) { return open(false); }
    bool start_array(std::size_t) { return open(true); }
    bool end_object() { return close(); }
    bool end_array() { return close(); }

    bool key(string_t& utf8) {
        if (utf8.find('\0') != string_t::npos) return fail("\\u0000 in a key");
        return toGbk(utf8, "key", m_key);
    }

    bool parse_error(std::size_t position, const std::string&, const Json::exception& e) {
        // The position counts the bytes read, the failing one included.
        m_error.reset(new JsonError(parserMessage(e.what()), position > 0 ? position - 1 : 0));
        return false;
    }

private:
    struct Container {
        std::unique_ptr<bson::BSONObjBuilder> sub;  // null for the top object
        bool isArray;
        std::size_t elements;
    };

    // Where the parser stands: the last byte it has read. Every fault is
    // reported there.
    std::size_t offset() const {
        const std::size_t read = static_cast<std::size_t>(*m_reached - m_begin);
        return read > 0 ? read - 1 : 0;
    }

    bool fail(const std::string& what) {
        m_error.reset(new JsonError(what, offset()));
        return false;
    }

    bson::BSONObjBuilder& current() { return m_open.back().sub ? *m_open.back().sub : m_top; }

    // The key of the next element of the innermost open container.
    std::string nextKey() {
        Container& c = m_open.back();
        const std::size_t index = c.elements++;
        return c.isArray ? std::to_string(index) : m_key;
    }

    // Whether a value whose own bytes take `size` may be appended to the
    // innermost open container; sets m_pending to its key.
    bool valueAllowed(std::size_t size) {
        if (m_open.empty()) return fail("the top level must be an object");
        m_pending = nextKey();
        // An element is its type byte, its key and NUL, then its value.
        return reserve(1 + m_pending.size() + 1 + size);
    }

    // Keeps the document within what the library accepts from outside: the
    // bytes written so far (the top builder's buffer holds every level), the
    // element about to be appended and the terminating byte of each
    // container still open.
    bool reserve(std::size_t element) {
        const std::size_t written = static_cast<std::size_t>(m_top.len() - m_topBase);
        if (written + element + m_open.size() > kMaxDocumentSize) {
            return fail("document larger than " + std::to_string(kMaxDocumentSize) + " bytes");
        }
        return true;
    }

    bool integer(std::int64_t v) {
        if (v >= INT32_MIN && v <= INT32_MAX) {
            if (!valueAllowed(4)) return false;
            current().append(m_pending, static_cast<int>(v));
        } else {
            if (!valueAllowed(8)) return false;
            current().append(m_pending, static_cast<long long>(v));
        }
        return true;
    }

    bool open(bool isArray) {
        if (m_open.empty()) {
            if (isArray) return fail("the top level must be an object");
            m_open.push_back(Container{nullptr, false, 0});
            return true;
        }
        // The top object is level 1.
        if (m_open.size() + 1 > static_cast<std::size_t>(kMaxDocumentDepth)) {
            return fail("nesting deeper than " + std::to_string(kMaxDocumentDepth) + " levels");
        }
        // Length prefix and terminating byte of the new container.
        if (!valueAllowed(5)) return false;
        bson::BSONObjBuilder& parent = current();
        std::unique_ptr<bson::BSONObjBuilder> sub(new bson::BSONObjBuilder(
            isArray ? parent.subarrayStart(m_pending) : parent.subobjStart(m_pending)));
        m_open.push_back(Container{std::move(sub), isArray, 0});
        return true;
    }

    bool close() {
        if (m_open.back().sub) m_open.back().sub->done();
        m_open.pop_back();
        if (m_open.empty()) m_documentEnd = offset() + 1;
        return true;
    }

    bool toGbk(const std::string& utf8, const char* what, std::string& gbk) {
        try {
            gbk = utf8ToGbk(utf8);
            return true;
        } catch (const EncodingError& e) {
            return fail("character " + codePointName(codePointAt(utf8, e.offset())) + " of the " +
                        what + " has no GBK form");
        }
    }

    const char* m_begin;
    const char* const* m_reached;
    bson::BSONObjBuilder m_top;
    // What the top builder holds before the document: its length prefix is
    // already counted.
    const int m_topBase;
    // Declared after m_top: an unfinished sub-builder finishes into the top
    // builder's buffer when it is destroyed.
    std::vector<Container> m_open;
    std::string m_key;      // the key just read, for the value that follows
    std::string m_pending;  // the key of the element being appended
    std::unique_ptr<JsonError> m_error;
    std::size_t m_documentEnd = 0;
};

// A byte as a user can read it in a message.
std::string byteName(unsigned char byte) {
    char text[16];
    if (byte > 0x20 && byte < 0x7F) {
        std::snprintf(text, sizeof text, "'%c'", byte);
    } else {
        std::snprintf(text, sizeof text, "0x%02X", static_cast<unsigned>(byte));
    }
    return text;
}

}  // namespace

bson::BSONObj readJsonDocument(const std::string& text) {
    // The parser passes over a byte-order mark; a document starts at its '{'.
    if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) {
        throw JsonError("a byte-order mark: the top level must be an object", 0);
    }
    const char* begin = text.data();
    const char* reached = begin;
    BsonBuilder builder(begin, &reached);
    const bool parsed = Json::sax_parse(TrackingIterator(begin, &reached),
                                        TrackingIterator(begin + text.size(), &reached), &builder);
    // Every refusal, the parser's or ours, has left its error.
    if (!parsed) throw *builder.error();
    // The parser takes a NUL byte for the end of the text and reads no
    // further: whatever follows the document is checked here.
    const std::size_t after = text.find_first_not_of(" \t\r\n", builder.documentEnd());
    if (after != std::string::npos) {
        throw JsonError("only whitespace may follow the document, not " +
                            byteName(static_cast<unsigned char>(text[after])),
                        after);
    }
    return builder.document();
}

}  // namespace host
}  // namespace zelvane
