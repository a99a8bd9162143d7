#include "host/gbk_text.h"

#include <cerrno>
#include <cstring>

#include <iconv.h>

namespace zelvane {
namespace host {

namespace {

const char kHexDigits[] = "0123456789abcdef";

void appendHexEscape(std::string& out, unsigned char byte) {
    out += "\\x";
    out += kHexDigits[byte >> 4];
    out += kHexDigits[byte & 15];
}

// One conversion descriptor, closed with the object.
class Converter {
public:
    Converter(const char* to, const char* from) : m_cd(iconv_open(to, from)) {
        if (m_cd == reinterpret_cast<iconv_t>(-1)) {
            throw std::runtime_error(std::string("iconv cannot convert from ") + from + " to " +
                                     to + ": " + std::strerror(errno));
        }
    }
    ~Converter() { iconv_close(m_cd); }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    // Converts as much of [*in, *in + *left) as it can into out; returns
    // iconv's result, with errno set when that is (size_t)-1.
    std::size_t convert(const char** in, std::size_t* left, char** out, std::size_t* room) {
        // iconv's prototype takes char** but does not write through it.
        return iconv(m_cd, const_cast<char**>(in), left, out, room);
    }
    void reset() { iconv(m_cd, nullptr, nullptr, nullptr, nullptr); }

private:
    iconv_t m_cd;
};

// Converts text chunk by chunk, handing each chunk to out. Where iconv stops
// at a byte it cannot convert, onError(errno, offset) either throws or returns,
// and then that byte is skipped and the conversion goes on. Returns the number
// of irreversible conversions iconv reports.
template <class Out, class OnError>
std::size_t convertAll(Converter& cd, const std::string& text, Out out, OnError onError) {
    const char* in = text.data();
    std::size_t left = text.size();
    std::size_t irreversible = 0;
    char buffer[512];
    while (left > 0) {
        char* to = buffer;
        std::size_t room = sizeof buffer;
        const std::size_t r = cd.convert(&in, &left, &to, &room);
        const int error = errno;
        out(buffer, static_cast<std::size_t>(to - buffer));
        if (r != static_cast<std::size_t>(-1)) {
            irreversible += r;
            continue;
        }
        if (error == E2BIG) continue;
        onError(error, static_cast<std::size_t>(in - text.data()));
        ++in;
        --left;
        cd.reset();
    }
    return irreversible;
}

// Walks GBK text: `good` receives runs of UTF-8, `bad` each byte that starts
// no GBK character. A bad byte is skipped alone, so the next character is
// still found.
template <class Good, class Bad>
void walkGbk(const std::string& gbk, Good good, Bad bad) {
    Converter cd("UTF-8", "GBK");
    convertAll(cd, gbk, good,
               [&](int, std::size_t at) { bad(static_cast<unsigned char>(gbk[at])); });
}

}  // namespace

std::string utf8ToGbk(const std::string& utf8) {
    // ASCII reads the same in both.
    bool ascii = true;
    for (unsigned char c : utf8) ascii = ascii && c < 0x80;
    if (ascii) return utf8;

    Converter cd("GBK", "UTF-8");
    std::string gbk;
    const std::size_t irreversible = convertAll(
        cd, utf8, [&gbk](const char* p, std::size_t n) { gbk.append(p, n); },
        [](int error, std::size_t at) {
            if (error == EILSEQ) throw EncodingError("a character has no GBK form", at);
            throw EncodingError("text is not valid UTF-8", at);
        });
    // A count of irreversible conversions: something was substituted.
    if (irreversible != 0) throw EncodingError("text has no exact GBK form", 0);
    return gbk;
}

std::string gbkToUtf8(const std::string& gbk) {
    std::string out;
    walkGbk(
        gbk, [&out](const char* p, std::size_t n) { out.append(p, n); },
        [&out](unsigned char byte) { appendHexEscape(out, byte); });
    return out;
}

std::string quotedGbk(const std::string& gbk) {
    std::string out = "\"";
    walkGbk(
        gbk,
        [&out](const char* p, std::size_t n) {
            for (std::size_t i = 0; i < n; ++i) {
                const unsigned char c = static_cast<unsigned char>(p[i]);
                if (c == '"' || c == '\\') {
                    out += '\\';
                    out += static_cast<char>(c);
                } else if (c < 0x20 || c == 0x7f) {
                    appendHexEscape(out, c);
                } else {
                    out += static_cast<char>(c);
                }
            }
        },
        [&out](unsigned char byte) { appendHexEscape(out, byte); });
    out += '"';
    return out;
}

std::string hexBytes(const std::string& bytes) {
    std::string out;
    out.reserve(bytes.size() * 2);
    for (unsigned char c : bytes) {
        out += kHexDigits[c >> 4];
        out += kHexDigits[c & 15];
    }
    return out;
}

}  // namespace host
}  // namespace zelvane
