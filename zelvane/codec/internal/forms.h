#pragma once
// The two forms a message is written in, as types chosen once where a write
// starts (IData::appendElements takes the named form, appendElements_v2 the
// compact one) and carried by the templates down to every field, an embedded
// account record's fields included.

#include <cstddef>
#include <string>

namespace zelvane {

// Every field, keyed by its name.
struct NamedForm {};
// Keyed by the field's zero-based position; fields at their default are left
// out.
struct CompactForm {};

// Decimal text of a field's zero-based position, its compact key, made at
// compile time like the field's name.
template <int Position>
struct CompactKey {
    static_assert(Position >= 0 && Position < 1000, "a position has at most three digits");
    static constexpr std::size_t length = Position < 10 ? 1 : Position < 100 ? 2 : 3;
    static constexpr char text[4] = {
        static_cast<char>('0' + (length == 3 ? Position / 100 : length == 2 ? Position / 10
                                                                            : Position)),
        length == 1 ? '\0' : static_cast<char>('0' + (length == 3 ? Position / 10 % 10
                                                                   : Position % 10)),
        length == 3 ? static_cast<char>('0' + Position % 10) : '\0', '\0'};
};

// The key of field number Number (from 1) named Name, in a form.
template <class Form, int Number, const char* Name>
struct FieldKey {
    static constexpr const char* text = Name;
    static constexpr std::size_t length = std::char_traits<char>::length(Name);
};
template <int Number, const char* Name>
struct FieldKey<CompactForm, Number, Name> {
    static constexpr const char* text = CompactKey<Number - 1>::text;
    static constexpr std::size_t length = CompactKey<Number - 1>::length;
};

}  // namespace zelvane
