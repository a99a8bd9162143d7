#pragma once
// The two forms a message is written in, as types chosen once where a write
// or a read starts and carried by the templates down to every field, an
// embedded message's fields included. Each form says what sets it apart.

#include <cstddef>
#include <string>

#include "zelvane/framework/bson.h"
#include "zelvane/framework/document_form.h"
#include "zelvane/framework/idata.h"

namespace zelvane {

// Decimal text of a field's zero-based position, its compact key, made at
// compile time like the field's name.
template <int Position>
struct CompactKey {
    static_assert(Position >= 0 && Position < 1000, "a position has at most three digits");
    static constexpr std::size_t length = Position < 10 ? 1 : Position < 100 ? 2 : 3;
    static constexpr char text[4] = {
        static_cast<char>('0' + (length == 3   ? Position / 100
                                 : length == 2 ? Position / 10
                                               : Position)),
        length == 1 ? '\0'
                    : static_cast<char>('0' + (length == 3 ? Position / 10 % 10 : Position % 10)),
        length == 3 ? static_cast<char>('0' + Position % 10) : '\0', '\0'};
};

// Every field, keyed by its name.
struct NamedForm {
    // The key of field number Number (from 1) named Name.
    template <int Number, const char* Name>
    struct Key {
        static constexpr const char* text = Name;
        static constexpr std::size_t length = std::char_traits<char>::length(Name);
    };
    static constexpr DocumentForm document = DocumentForm::Named;
    // Every field is written.
    static constexpr bool skipsDefaults = false;
    // A document of this form holds every field, so a read in field order
    // stops at the first one missing.
    static constexpr bool fieldsMayBeMissing = false;
    // No embedded message is written as an empty document; an embedded
    // message's own fields are never all missing.
    static constexpr bool emptyDocumentIsNone = true;

    // A message's fields through its descriptor, in this form.
    static void appendFields(const IData& msg, bson::BSONObjBuilder& b) { msg.appendElements(b); }
    static void readFields(IData& msg, bson::BSONObjIterator& it) { msg.bsonValueFromObj_v1(it); }
};

// Keyed by the field's zero-based position; fields at their default are left
// out.
struct CompactForm {
    template <int Number, const char* Name>
    struct Key : CompactKey<Number - 1> {};
    static constexpr DocumentForm document = DocumentForm::Compact;
    static constexpr bool skipsDefaults = true;
    static constexpr bool fieldsMayBeMissing = true;
    // An embedded message whose fields are all at their defaults is an empty
    // document; no embedded message is left out.
    static constexpr bool emptyDocumentIsNone = false;

    static void appendFields(const IData& msg, bson::BSONObjBuilder& b) {
        msg.appendElements_v2(b);
    }
    static void readFields(IData& msg, bson::BSONObjIterator& it) { msg.bsonValueFromObj_v2(it); }
};

}  // namespace zelvane
