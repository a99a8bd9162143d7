#pragma once
// std::string: a BSON string, all the text's bytes (embedded NULs included)
// and a terminator; read back up to its first NUL. Bytes are kept as they
// come: no encoding is checked.

#include <cstddef>
#include <cstring>
#include <string>

#include "zelvane/codec/internal/member_codec.h"
#include "zelvane/framework/bson.h"
#include "zelvane/framework/ext_data_type.h"

namespace zelvane {

template <>
struct MemberCodec<std::string> : PlainCodec<MemberCodec<std::string>> {
    static constexpr EXT_DATA_TYPE code = EXT_DATA_TYPE_STRING;
    static constexpr char typeName[] = "std::string";
    static constexpr char elementType = mongo::String;

    template <class Form>
    static std::size_t valueBytes(const std::string& v) {
        return 4 + v.size() + 1;
    }
    // The size is held apart from the text: the copy may write anywhere, for
    // all the compiler knows, and the next element's place must not wait for
    // the size to be read again.
    // Inline in every writer, as in a hand-written one.
    template <class Form>
    __attribute__((always_inline)) static char* put(char* p, const std::string& v) {
        const std::size_t size = v.size();
        // Only a text that fits the document is written, far below int's limit.
        mongo::DataView(p).writeLE(static_cast<int>(size + 1));
        std::memcpy(p + 4, v.data(), size);
        p[4 + size] = '\0';
        return p + 4 + size + 1;
    }
    // Inline in every class's reader: a call per text costs as much as its
    // checks.
    template <class Form>
    __attribute__((always_inline)) static const char* readOwn(const char* v, const char* end,
                                                              std::string& target) {
        if (end - v < 5) return nullptr;
        const int size = mongo::ConstDataView(v).readLE<int>();  // with the terminating NUL
        if (size < 1 || size > end - v - 4 || v[4 + size - 1] != '\0') return nullptr;
        target.assign(v + 4, strnlen(v + 4, static_cast<std::size_t>(size - 1)));
        return v + 4 + size;
    }
    // Only a string element changes the member.
    __attribute__((noinline)) static void fromElement(const bson::BSONElement& e,
                                                      std::string& target) {
        if (e.type() != mongo::String) return;
        const int size = e.valuestrsize();  // includes the terminating NUL
        if (size < 1) return;
        const char* text = e.valuestr();
        target.assign(text, strnlen(text, static_cast<std::size_t>(size - 1)));
    }
    // The lengths first, the bytes only when they agree. Kept inline in the
    // whole-message comparison, where a call per text would cost as much as
    // the comparison itself.
    __attribute__((always_inline)) static bool equal(const std::string& a, const std::string& b) {
        const std::size_t size = a.size();
        return size == b.size() && (size == 0 || std::memcmp(a.data(), b.data(), size) == 0);
    }
    // The default is a text constant: "" for most texts.
    template <class Row>
    static bool atDefault(const std::string& v) {
        constexpr std::size_t size = std::char_traits<char>::length(Row::defaultValue);
        if constexpr (size == 0) {
            return v.empty();
        } else {
            return v.size() == size && std::memcmp(v.data(), Row::defaultValue, size) == 0;
        }
    }
};

}  // namespace zelvane
