#include "host/json_reader.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <locale.h>

#include "zelvane/framework/bson_validate.h"
#include "host/gbk_text.h"

namespace zelvane {
namespace host {

JsonError::JsonError(const std::string& what, std::size_t offset)
    : std::runtime_error(what + " at byte " + std::to_string(offset)), m_offset(offset) {}

namespace {

// strtod in the "C" locale, whatever locale the process has chosen.
locale_t cLocale() {
    static const locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return c;
}

void appendUtf8(std::string& out, std::uint32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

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

class Reader {
public:
    explicit Reader(const std::string& text)
        : m_begin(text.data()), m_p(text.data()), m_end(text.data() + text.size()) {}

    bson::BSONObj document() {
        skipWhitespace();
        if (peek() != '{')
            fail(atEnd() ? "empty text: expected an object" : "the top level must be an object");
        bson::BSONObjBuilder top;
        m_top = &top;
        m_topBase = top.len() - 4;  // the length prefix is already counted
        object(top, 1);
        skipWhitespace();
        if (!atEnd()) fail("unexpected text after the document");
        return top.obj();
    }

private:
    [[noreturn]] void fail(const std::string& what) const { fail(what, offset()); }
    [[noreturn]] void fail(const std::string& what, std::size_t at) const {
        throw JsonError(what, at);
    }

    std::size_t offset() const { return static_cast<std::size_t>(m_p - m_begin); }
    bool atEnd() const { return m_p == m_end; }
    int peek() const { return atEnd() ? -1 : static_cast<unsigned char>(*m_p); }
    static bool isDigit(int c) { return c >= '0' && c <= '9'; }

    void skipWhitespace() {
        while (!atEnd() && (*m_p == ' ' || *m_p == '\t' || *m_p == '\n' || *m_p == '\r')) ++m_p;
    }

    void expect(char c, const char* what) {
        if (peek() != static_cast<unsigned char>(c))
            fail(atEnd() ? std::string("unexpected end of text: ") + what : what);
        ++m_p;
    }

    // Keeps the document within what the library accepts from outside: the
    // bytes written so far, the element about to be appended and the
    // terminating byte of each of the `depth` containers still open.
    void reserve(std::size_t element, int depth) const {
        const std::size_t written = static_cast<std::size_t>(m_top->len() - m_topBase);
        if (written + element + static_cast<std::size_t>(depth) > kMaxDocumentSize) {
            fail("document larger than " + std::to_string(kMaxDocumentSize) + " bytes");
        }
    }

    // At '{'; `depth` is the level of this object.
    void object(bson::BSONObjBuilder& b, int depth) {
        if (depth > kMaxDocumentDepth) {
            fail("nesting deeper than " + std::to_string(kMaxDocumentDepth) + " levels");
        }
        ++m_p;
        skipWhitespace();
        if (peek() == '}') {
            ++m_p;
            return;
        }
        for (;;) {
            skipWhitespace();
            if (peek() != '"')
                fail(atEnd() ? "unexpected end of text: expected a key"
                             : "expected a key (a string)");
            const std::string key = string(true);
            skipWhitespace();
            expect(':', "expected ':' after the key");
            skipWhitespace();
            value(b, key, depth);
            skipWhitespace();
            if (peek() == ',') {
                ++m_p;
                continue;
            }
            expect('}', "expected ',' or '}' in an object");
            return;
        }
    }

    // At '['; `depth` is the level of this array.
    void array(bson::BSONObjBuilder& b, int depth) {
        if (depth > kMaxDocumentDepth) {
            fail("nesting deeper than " + std::to_string(kMaxDocumentDepth) + " levels");
        }
        ++m_p;
        skipWhitespace();
        if (peek() == ']') {
            ++m_p;
            return;
        }
        for (std::size_t index = 0;; ++index) {
            skipWhitespace();
            value(b, std::to_string(index), depth);
            skipWhitespace();
            if (peek() == ',') {
                ++m_p;
                continue;
            }
            expect(']', "expected ',' or ']' in an array");
            return;
        }
    }

    // One value under `key` of the container at level `depth`. An element is
    // its type byte, its key and NUL, then its value.
    void value(bson::BSONObjBuilder& b, const std::string& key, int depth) {
        const std::size_t head = 1 + key.size() + 1;
        switch (peek()) {
            case '{':
            case '[': {
                // Length prefix and terminating byte of the new container.
                reserve(head + 5, depth);
                const bool isObject = peek() == '{';
                bson::BSONObjBuilder sub(isObject ? b.subobjStart(key) : b.subarrayStart(key));
                if (isObject) {
                    object(sub, depth + 1);
                } else {
                    array(sub, depth + 1);
                }
                sub.done();
                return;
            }
            case '"': {
                const std::string text = string(false);
                reserve(head + 4 + text.size() + 1, depth);
                b.append(key, text);
                return;
            }
            case 't':
                literal("true");
                reserve(head + 1, depth);
                b.appendBool(key, true);
                return;
            case 'f':
                literal("false");
                reserve(head + 1, depth);
                b.appendBool(key, false);
                return;
            case 'n':
                literal("null");
                reserve(head, depth);
                b.appendNull(key);
                return;
            case -1: fail("unexpected end of text: expected a value");
            default:
                if (peek() == '-' || isDigit(peek())) return number(b, key, head, depth);
                fail("unexpected character: expected a value");
        }
    }

    void literal(const char* word) {
        const std::size_t n = std::strlen(word);
        if (static_cast<std::size_t>(m_end - m_p) < n || std::memcmp(m_p, word, n) != 0) {
            fail("invalid literal: expected a value");
        }
        m_p += n;
    }

    void digits(const char* what) {
        if (!isDigit(peek())) fail(what);
        while (isDigit(peek())) ++m_p;
    }

    void number(bson::BSONObjBuilder& b, const std::string& key, std::size_t head, int depth) {
        const std::size_t at = offset();
        const char* start = m_p;
        const bool negative = peek() == '-';
        if (negative) ++m_p;
        if (peek() == '0') {
            ++m_p;
        } else {
            digits("invalid number: expected a digit");
        }
        bool integral = true;
        if (peek() == '.') {
            integral = false;
            ++m_p;
            digits("invalid number: expected a digit after '.'");
        }
        if (peek() == 'e' || peek() == 'E') {
            integral = false;
            ++m_p;
            if (peek() == '+' || peek() == '-') ++m_p;
            digits("invalid number: expected a digit in the exponent");
        }
        if (integral) {
            // Magnitude up to 2^63 for a negative number, 2^63 - 1 otherwise.
            const std::uint64_t limit = negative ? (std::uint64_t(1) << 63) : INT64_MAX;
            std::uint64_t magnitude = 0;
            for (const char* d = start + (negative ? 1 : 0); d < m_p; ++d) {
                const std::uint64_t digit = static_cast<std::uint64_t>(*d - '0');
                if (magnitude > (limit - digit) / 10) fail("integer out of the 64-bit range", at);
                magnitude = magnitude * 10 + digit;
            }
            const std::int64_t v = negative ? static_cast<std::int64_t>(0 - magnitude)
                                            : static_cast<std::int64_t>(magnitude);
            if (v >= INT32_MIN && v <= INT32_MAX) {
                reserve(head + 4, depth);
                b.append(key, static_cast<int>(v));
            } else {
                reserve(head + 8, depth);
                b.append(key, static_cast<long long>(v));
            }
            return;
        }
        const std::string token(start, m_p);
        const double v = strtod_l(token.c_str(), nullptr, cLocale());
        if (!std::isfinite(v)) fail("number out of the double range", at);
        reserve(head + 8, depth);
        b.append(key, v);
    }

    unsigned hex4() {
        if (m_end - m_p < 4) fail("unexpected end of text in a \\u escape");
        unsigned v = 0;
        for (int i = 0; i < 4; ++i, ++m_p) {
            const char c = *m_p;
            v <<= 4;
            if (c >= '0' && c <= '9')
                v |= static_cast<unsigned>(c - '0');
            else if (c >= 'a' && c <= 'f')
                v |= static_cast<unsigned>(c - 'a' + 10);
            else if (c >= 'A' && c <= 'F')
                v |= static_cast<unsigned>(c - 'A' + 10);
            else
                fail("invalid hex digit in a \\u escape");
        }
        return v;
    }

    // One raw UTF-8 character of more than one byte, checked strictly: no
    // overlong form, no surrogate, nothing past U+10FFFF.
    void utf8Character(std::string& out) {
        const std::size_t at = offset();
        const unsigned char lead = static_cast<unsigned char>(*m_p);
        int extra;
        unsigned char low = 0x80, high = 0xBF;
        if (lead >= 0xC2 && lead <= 0xDF) {
            extra = 1;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            extra = 2;
            if (lead == 0xE0) low = 0xA0;
            if (lead == 0xED) high = 0x9F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            extra = 3;
            if (lead == 0xF0) low = 0x90;
            if (lead == 0xF4) high = 0x8F;
        } else {
            fail("invalid UTF-8", at);
        }
        if (m_end - m_p <= extra) fail("invalid UTF-8: truncated character", at);
        for (int i = 1; i <= extra; ++i) {
            const unsigned char c = static_cast<unsigned char>(m_p[i]);
            const unsigned char lo = i == 1 ? low : 0x80;
            const unsigned char hi = i == 1 ? high : 0xBF;
            if (c < lo || c > hi) fail("invalid UTF-8", at);
        }
        out.append(m_p, static_cast<std::size_t>(extra + 1));
        m_p += extra + 1;
    }

    // At '"': a string, returned in GBK.
    std::string string(bool isKey) {
        const std::size_t start = offset();
        ++m_p;
        std::string utf8;
        for (;;) {
            if (atEnd()) fail("unexpected end of text in a string", start);
            const unsigned char c = static_cast<unsigned char>(*m_p);
            if (c == '"') {
                ++m_p;
                break;
            }
            if (c < 0x20) fail("unescaped control character in a string");
            if (c >= 0x80) {
                utf8Character(utf8);
                continue;
            }
            if (c != '\\') {
                utf8 += static_cast<char>(c);
                ++m_p;
                continue;
            }
            const std::size_t escapeAt = offset();
            ++m_p;
            switch (peek()) {
                case '"': utf8 += '"'; break;
                case '\\': utf8 += '\\'; break;
                case '/': utf8 += '/'; break;
                case 'b': utf8 += '\b'; break;
                case 'f': utf8 += '\f'; break;
                case 'n': utf8 += '\n'; break;
                case 'r': utf8 += '\r'; break;
                case 't': utf8 += '\t'; break;
                case 'u': {
                    ++m_p;
                    std::uint32_t cp = hex4();
                    if (cp >= 0xDC00 && cp <= 0xDFFF)
                        fail("lone low surrogate in a \\u escape", escapeAt);
                    if (cp >= 0xD800 && cp <= 0xDBFF) {
                        if (m_end - m_p < 2 || m_p[0] != '\\' || m_p[1] != 'u') {
                            fail("high surrogate without its low surrogate", escapeAt);
                        }
                        m_p += 2;
                        const std::uint32_t low = hex4();
                        if (low < 0xDC00 || low > 0xDFFF) {
                            fail("high surrogate without its low surrogate", escapeAt);
                        }
                        cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
                    }
                    if (cp == 0 && isKey) fail("\\u0000 in a key", escapeAt);
                    appendUtf8(utf8, cp);
                    continue;  // hex4 has moved past the digits
                }
                case -1: fail("unexpected end of text in a string", start);
                default: fail("invalid escape in a string", escapeAt);
            }
            ++m_p;
        }
        try {
            return utf8ToGbk(utf8);
        } catch (const EncodingError& e) {
            fail("character " + codePointName(codePointAt(utf8, e.offset())) + " of the " +
                     (isKey ? "key" : "string") + " has no GBK form",
                 start);
        }
    }

    const char* m_begin;
    const char* m_p;
    const char* m_end;
    bson::BSONObjBuilder* m_top = nullptr;
    int m_topBase = 0;
};

}  // namespace

bson::BSONObj readJsonDocument(const std::string& text) { return Reader(text).document(); }

}  // namespace host
}  // namespace zelvane
