/*
 * Checks a BSON buffer in place, without decoding it into values. validateBytes compares the
 * length prefix with the received size, then a Check walks the bytes, with document and element
 * calling each other down the nesting. The walking methods take a pointer to the next unread byte
 * and return the one just past what they consumed, or null after fail has built the message.
 * Callers hand a null straight up, so the text of the first fault is not overwritten.
 */
#include "bench/validator.h"

#include <cstdint>
#include <cstring>

namespace zvbench {

namespace {

const std::size_t kMaxSize = 16 * 1024 * 1024 + 16 * 1024;
const int kMaxDepth = 100;

// Copies with memcpy because p can have any alignment. Four readable bytes must start at p, so
// callers compare the remaining length first.
inline std::int32_t int32At(const char* p) {
    std::int32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

class Check {
public:
    Check(const char* base, std::string* error) : m_base(base), m_error(error) {}

    // The document at p, which may reach at most to limit; null on a fault,
    // else the byte after it.
    const char* document(const char* p, const char* limit, int depth) {
        if (depth > kMaxDepth) return fail("documents nested too deeply", p);
        if (limit - p < 5) return fail("truncated document", p);
        const std::int32_t size = int32At(p);
        if (size < 5 || size > limit - p) return fail("bad document length", p);
        // Points at the terminating zero, not past it, so no element can consume that zero. An
        // empty document has size 5: end is p + 4, the loop does not run and p + 5 is returned.
        const char* end = p + size - 1;
        if (*end != '\0') return fail("document without its terminating zero", end);
        for (const char* e = p + 4; e < end;) {
            e = element(e, end, depth);
            if (e == nullptr) return nullptr;
        }
        return end + 1;
    }

private:
    const char* fail(const char* what, const char* at) {
        if (m_error != nullptr) {
            *m_error = std::string(what) + " at offset " + std::to_string(at - m_base);
        }
        return nullptr;
    }

    // p must not lie past end: the difference is cast to unsigned, and a negative one would pass
    // as a huge remainder.
    const char* need(const char* p, const char* end, std::size_t bytes) {
        return static_cast<std::size_t>(end - p) < bytes ? fail("value runs past its document", p)
                                                         : p + bytes;
    }

    const char* cstring(const char* p, const char* end) {
        const void* nul = std::memchr(p, '\0', static_cast<std::size_t>(end - p));
        return nul == nullptr ? fail("text without its terminating zero", p)
                              : static_cast<const char*>(nul) + 1;
    }

    const char* string(const char* p, const char* end) {
        if (end - p < 4) return fail("string length runs past its document", p);
        // The length counts the zero: "ab" is stored with length 3, so last is p + 6 and the
        // result is p + 7.
        const std::int32_t length = int32At(p);
        if (length < 1 || length > end - (p + 4)) return fail("bad string length", p);
        const char* last = p + 4 + length - 1;
        return *last != '\0' ? fail("string without its terminating zero", last) : last + 1;
    }

    const char* element(const char* p, const char* end, int depth) {
        // Signed, so that byte 0xFF matches case -1 even where plain char is unsigned.
        const signed char type = static_cast<signed char>(*p);
        const char* v = cstring(p + 1, end);
        if (v == nullptr) return nullptr;
        switch (type) {
            case 1:
            case 9:
            case 17:
            case 18: return need(v, end, 8);
            case 16: return need(v, end, 4);
            case 8: return need(v, end, 1);
            case 7: return need(v, end, 12);
            case 6:
            case 10:
            case -1:
            case 127: return v;
            case 2:
            case 13:
            case 14: return string(v, end);
            case 3:
            case 4: return document(v, end, depth + 1);
            case 5: {
                // Four length bytes and one subtype byte precede the data, so a length of 3
                // consumes 8 bytes from v.
                if (end - v < 5) return fail("binary length runs past its document", v);
                const std::int32_t length = int32At(v);
                if (length < 0) return fail("negative binary length", v);
                return need(v + 5, end, static_cast<std::size_t>(length));
            }
            case 11: {
                const char* options = cstring(v, end);
                return options == nullptr ? nullptr : cstring(options, end);
            }
            case 12: {
                const char* id = string(v, end);
                return id == nullptr ? nullptr : need(id, end, 12);
            }
            case 15: {
                if (end - v < 4) return fail("code-with-scope length runs past its document", v);
                const std::int32_t total = int32At(v);
                // The smallest total is 14: 4 bytes for the total itself, 5 for an empty string
                // with its length and zero, and 5 for an empty document.
                if (total < 14 || total > end - v) return fail("bad code-with-scope length", v);
                const char* stop = v + total;
                // Bounded by stop rather than end, so neither the code nor the scope can reach
                // into the element that follows.
                const char* scope = string(v + 4, stop);
                if (scope == nullptr) return nullptr;
                const char* after = document(scope, stop, depth + 1);
                if (after == nullptr) return nullptr;
                return after != stop ? fail("code-with-scope length does not match", v) : stop;
            }
            case 0: return fail("document ends before its length says", p);
            default: return fail("unknown element type", p);
        }
    }

    const char* m_base;
    std::string* m_error;
};

}  // namespace

bool validateBytes(const char* data, std::size_t size, std::string* error) {
    Check check(data, error);
    // The null and size tests must come first, because int32At reads four bytes.
    if (data == nullptr || size < 5 || size > kMaxSize ||
        static_cast<std::size_t>(int32At(data)) != size || int32At(data) < 0) {
        if (error != nullptr) *error = "bad length prefix at offset 0";
        return false;
    }
    return check.document(data, data + size, 1) != nullptr;
}

}  // namespace zvbench
