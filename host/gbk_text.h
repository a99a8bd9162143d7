#pragma once
// Conversions between the wire text encoding (GBK) and UTF-8, for what the
// host reads from users and shows them.

#include <cstddef>
#include <stdexcept>
#include <string>

namespace zelvane {
namespace host {

// UTF-8 text with no GBK form.
class EncodingError : public std::runtime_error {
public:
    EncodingError(const std::string& what, std::size_t offset)
        : std::runtime_error(what), m_offset(offset) {}
    // Byte offset, in the UTF-8 input, of the first character that failed.
    std::size_t offset() const { return m_offset; }

private:
    std::size_t m_offset;
};

// Valid UTF-8 to GBK. Raises EncodingError for a character GBK cannot hold
// (or for input that is not UTF-8). Embedded NULs are kept.
std::string utf8ToGbk(const std::string& utf8);

// GBK bytes to UTF-8; a byte that starts no GBK character comes out as the
// four characters \xHH. Never fails.
std::string gbkToUtf8(const std::string& gbk);

// GBK text as a double-quoted UTF-8 literal fit for a terminal: quote and
// backslash are escaped, control characters and bytes that are no GBK
// character are written \xHH.
std::string quotedGbk(const std::string& gbk);

// Lowercase hexadecimal of the bytes.
std::string hexBytes(const std::string& bytes);

}  // namespace host
}  // namespace zelvane
