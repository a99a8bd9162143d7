/*
 * Checks that raw bytes form a well-shaped BSON document, so that values can then be read from
 * them without leaving the buffer. The whole-document check tests the outer frame first and then
 * lets a Walker go through the elements, with document and element calling each other for nested
 * values. A single element can also be checked alone, which lets a caller alternate checking and
 * reading. Nothing is copied or changed: a bad byte raises an exception with a driver code and an
 * offset.
 */
#include "zelvane/framework/bson_validate.h"

#include <cstdint>
#include <cstring>
#include <sstream>
#include <string>

#include "zelvane/framework/bson.h"

namespace zelvane {

namespace {

const int kInvalidBson = 22;           // the driver's code for malformed BSON
const int kInvalidObjectSize = 10334;  // the driver's code for a bad document size

// Being noreturn, it lets cases of the switch in element end with a call to it and no return
// value.
[[noreturn]] void fail(int code, const std::string& what, std::size_t offset) {
    std::ostringstream text;
    text << "invalid BSON document: " << what << " at offset " << offset;
    throw mongo::MsgAssertionException(code, text.str());
}

// Copies the bytes because p can have any alignment inside a document. The caller must have made
// sure that four bytes are there.
std::int32_t readInt32(const char* p) {
    std::uint32_t v;
    std::memcpy(&v, p, sizeof v);
    // Little-endian on the wire; the target is little-endian too.
    return static_cast<std::int32_t>(v);
}

// Walks one document that starts at `begin` and may extend at most to `limit`.
// Offsets in messages count from the start of the outermost buffer.
class Walker {
public:
    explicit Walker(const char* base) : m_base(base) {}

    // Returns the document's size.
    std::size_t document(const char* begin, const char* limit, int depth) {
        const std::size_t at = offset(begin);
        // Nested documents are walked by recursion, so this limit also bounds the stack the walk
        // can use.
        if (depth > kMaxDocumentDepth) fail(kInvalidBson, "documents nested too deeply", at);
        if (limit - begin < 5) fail(kInvalidBson, "truncated document (fewer than 5 bytes)", at);
        const std::int32_t size = readInt32(begin);
        if (size < 5) fail(kInvalidObjectSize, "document length below 5", at);
        // size is at least 5 here, so the cast cannot turn a negative number into a huge one. For
        // a nested document, limit is the parent's terminating byte, so a child cannot swallow it.
        if (static_cast<std::size_t>(size) > static_cast<std::size_t>(limit - begin)) {
            fail(kInvalidObjectSize, "document length runs past the end of its container", at);
        }
        const char* end = begin + size - 1;  // the terminating byte
        if (*end != '\0') fail(kInvalidBson, "document does not end with a zero byte", offset(end));
        // Elements start after the four length bytes. No element may reach past end, so the loop
        // stops exactly on it. In the empty document, size 5, end is begin + 4 and no element is
        // read.
        const char* p = begin + 4;
        while (p < end) p = element(p, end, depth);
        return static_cast<std::size_t>(size);
    }

private:
    std::size_t offset(const char* p) const { return static_cast<std::size_t>(p - m_base); }

    // A NUL-terminated text inside [p, end); returns the byte after the NUL.
    const char* cstring(const char* p, const char* end, const char* what) {
        // An empty range finds nothing and fails too, as when a name would have to start on the
        // document's terminating byte.
        const void* nul = std::memchr(p, '\0', static_cast<std::size_t>(end - p));
        if (nul == nullptr)
            fail(kInvalidBson, std::string(what) + " without its terminating zero", offset(p));
        return static_cast<const char*>(nul) + 1;
    }

    const char* need(const char* p, const char* end, std::size_t bytes, const char* what) {
        // Compares the room left with bytes instead of computing p + bytes first, since that
        // pointer could lie far outside the buffer. p must not be past end.
        if (static_cast<std::size_t>(end - p) < bytes) {
            fail(kInvalidBson, std::string(what) + " runs past the end of its document", offset(p));
        }
        return p + bytes;
    }

    // A length-prefixed string value.
    const char* string(const char* p, const char* end) {
        need(p, end, 4, "string length");
        // The length counts the text and its zero byte: "ab" is stored with length 3 and takes 4 +
        // 3 = 7 bytes, and an empty string has length 1.
        const std::int32_t length = readInt32(p);
        if (length < 1) fail(kInvalidBson, "string length below 1", offset(p));
        const char* last = need(p + 4, end, static_cast<std::size_t>(length), "string") - 1;
        if (*last != '\0') fail(kInvalidBson, "string does not end with a zero byte", offset(last));
        return last + 1;
    }

public:
    // One element in [p, end), end being the document's terminating byte.
    const char* element(const char* p, const char* end, int depth) {
        const std::size_t at = offset(p);
        // MinKey is the byte 0xFF, which equals -1 only as a signed char; plain char is unsigned
        // on some platforms.
        const signed char type = static_cast<signed char>(*p);
        // The name is skipped before the type is judged, so in every case below v is at most end
        // and need can subtract the two.
        const char* v = cstring(p + 1, end, "element name");
        switch (type) {
            case mongo::NumberDouble:
            case mongo::Date:
            case mongo::Timestamp:
            case mongo::NumberLong: return need(v, end, 8, "value");
            case mongo::NumberInt: return need(v, end, 4, "value");
            case mongo::Bool: return need(v, end, 1, "value");  // any byte: non-zero reads as true
            case mongo::jstOID: return need(v, end, 12, "object id");
            case mongo::Undefined:
            case mongo::jstNULL:
            case mongo::MinKey:
            case mongo::MaxKey: return v;
            case mongo::String:
            case mongo::Code:
            case mongo::Symbol: return string(v, end);
            case mongo::Object:
            // An array has the layout of a document, and its element names are not compared with
            // their positions.
            case mongo::Array: return v + document(v, end, depth + 1);
            case mongo::BinData: {
                // Four length bytes and one subtype byte come before the data, hence v + 5 below.
                need(v, end, 5, "binary length");
                const std::int32_t length = readInt32(v);
                if (length < 0) fail(kInvalidBson, "negative binary length", offset(v));
                const char* stop =
                    need(v + 5, end, static_cast<std::size_t>(length), "binary data");
                // The old binary subtype repeats the length inside: it must
                // be the outer length less its own four bytes.
                if (static_cast<unsigned char>(v[4]) == 0x02 &&
                    (length < 4 || readInt32(v + 5) != length - 4)) {
                    // An outer length of 7 needs an inner length of 3. The test for less than 4
                    // comes first, so the inner length is read only when its bytes are part of the
                    // data.
                    fail(kInvalidBson,
                         "old binary subtype whose inner length disagrees with its outer length",
                         offset(v));
                }
                return stop;
            }
            case mongo::RegEx:
                return cstring(cstring(v, end, "regular expression"), end,
                               "regular expression options");
            case mongo::DBRef: return need(string(v, end), end, 12, "reference id");
            case mongo::CodeWScope: {
                need(v, end, 4, "code-with-scope length");
                const std::int32_t total = readInt32(v);
                // The smallest value is 4 bytes of total, 4 of string length, 1 for the empty
                // string's zero and 5 for an empty scope: 14.
                if (total < 14) fail(kInvalidBson, "code-with-scope length below 14", offset(v));
                const char* stop = need(v, end, static_cast<std::size_t>(total), "code with scope");
                // Both parts are bounded by stop, not end, so neither can run into the element
                // that follows.
                const char* scope = string(v + 4, stop);
                if (scope + document(scope, stop, depth + 1) != stop) {
                    fail(kInvalidBson, "code-with-scope length does not match its parts",
                         offset(v));
                }
                return stop;
            }
            case mongo::EOO: fail(kInvalidBson, "document ends before its length says", at);
            default: {
                std::ostringstream what;
                what << "unknown element type " << static_cast<int>(type);
                fail(kInvalidBson, what.str(), at);
            }
        }
    }

private:
    const char* m_base;
};

}  // namespace

// Checks the outer shape only and leaves the elements unread. The pointer returned is the
// terminating byte, which is what checkElement takes as end.
const char* checkDocumentFrame(const char* data, std::size_t size) {
    if (data == nullptr) fail(kInvalidBson, "no data", 0);
    if (size > kMaxDocumentSize) {
        std::ostringstream what;
        what << "document of " << size << " bytes exceeds the limit of " << kMaxDocumentSize;
        fail(kInvalidObjectSize, what.str(), 0);
    }
    if (size < 5) fail(kInvalidBson, "truncated document (fewer than 5 bytes)", 0);
    const std::int32_t declared = readInt32(data);
    // Here the prefix must equal the size exactly, while a nested document may be shorter than the
    // room it has.
    if (declared < 0 || static_cast<std::size_t>(declared) != size) {
        std::ostringstream what;
        what << "length prefix " << declared << " does not match the " << size << " bytes received";
        fail(kInvalidObjectSize, what.str(), 0);
    }
    const char* end = data + size - 1;
    if (*end != '\0') fail(kInvalidBson, "document does not end with a zero byte", size - 1);
    return end;
}

// data is only the zero point for offsets in messages. p must be before end, because the type byte
// is read without a test; the result is where the next element starts.
const char* checkElement(const char* data, const char* p, const char* end, int depth) {
    return Walker(data).element(p, end, depth);
}

// The frame goes first because Walker has no size limit of its own and would accept bytes left
// over after the document.
void validateDocument(const char* data, std::size_t size) {
    checkDocumentFrame(data, size);
    Walker(data).document(data, data + size, 1);
}

}  // namespace zelvane
