#pragma once

#include <cstddef>
#include <cstring>
#include <string>

#include <boost/shared_ptr.hpp>

#include "zelvane/framework/field_parse.h"
#include "zelvane/framework/idata.h"
#include "zelvane/framework/field_codec.h"

namespace zelvane {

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

// One default-constructed message per class, made on first use: the
// defaults of its fields for the parsers and for the compact form. Kept out
// of line, so that its guarded construction is there once per class.
template <class Msg>
__attribute__((noinline)) const Msg& defaultMessage() {
    static const Msg message;
    return message;
}

// The one field-parser class template. Each field's parser class
// is an instance of it: the
// message class, the member, its type, its field number and its name come in
// as template arguments.
//
// The parser keeps the member's value in a default-constructed message,
// against which the compact form decides whether the member has changed. It
// never changes after construction, so one parser serves any number of
// threads at once. assignField and equalField are the field's rules for
// assignment and comparison, shared by the parser and by the whole-message
// operations.
template <class Msg, class T, T Msg::*Member, int Number, const char* Name>
class FieldParser final : public IFieldParse {
public:
    typedef Msg message_type;
    typedef T value_type;

    static T Msg::*member() { return Member; }
    static const char* name() { return Name; }

    FieldParser() : m_default(defaultMessage<Msg>().*Member) {}

    // A new parser, owned from the start by a shared pointer whose deleter
    // deletes it as what it is. The deleter is a plain function, so every
    // parser shares one control-block type instead of instantiating its own.
    static boost::shared_ptr<IFieldParse> make() {
        IFieldParse* parser = new FieldParser();
        return boost::shared_ptr<IFieldParse>(parser, &destroy);
    }

    void fromBson(IData* msg, const bson::BSONElement& element) const override {
        getElementValue<T>(element, field(msg));
    }

    void toBson(bson::BSONObjBuilder& builder, const IData* msg) const override {
        appendNamed(builder, mongo::StringData(Name, kNameLength), field(msg));
    }

    void toBsonIfChanged(bson::BSONObjBuilder& builder, const IData* msg,
                         const bool& force) const override {
        if (!force && fieldEqual(field(msg), m_default)) return;
        appendCompact(builder, mongo::StringData(Key::text, Key::length), field(msg));
    }

    bool isEqual(const IData* a, const IData* b) const override {
        return equalField(*static_cast<const Msg*>(a), *static_cast<const Msg*>(b));
    }

    void assign(IData* dst, const IData* src) const override {
        assignField(*static_cast<Msg*>(dst), *static_cast<const Msg*>(src));
    }

    static bool equalField(const Msg& a, const Msg& b) { return fieldEqual(a.*Member, b.*Member); }
    static void assignField(Msg& to, const Msg& from) { to.*Member = from.*Member; }

    // The field's part of the whole-message writers: whether the member equals its value in `defaults` (a default-constructed
    // message; the compact form leaves such a field out), its element's size
    // and the element itself.
    static bool atDefault(const Msg& m, const Msg& defaults) {
        return fieldEqual(m.*Member, defaults.*Member);
    }
    template <bool Compact>
    static std::size_t elementBytes(const Msg& m) {
        return 2 + (Compact ? Key::length : kNameLength) + valueBytes(m.*Member, Compact);
    }
    template <bool Compact>
    static char* putElement(char* p, const Msg& m) {
        *p = typeByte(m.*Member);
        if (Compact) {
            std::memcpy(p + 1, Key::text, Key::length + 1);
            return putValue(p + 2 + Key::length, m.*Member, Compact);
        }
        std::memcpy(p + 1, Name, kNameLength + 1);
        return putValue(p + 2 + kNameLength, m.*Member, Compact);
    }

    // The field's part of the whole-message reader: while onTrack, reads the
    // element at p when it carries this field's key, is of the member's own
    // type and is well formed before end, and returns the next one. A field
    // missing from a compact document is no disorder; anything else stops the
    // walk there, for the element-by-element path and its full check. So the
    // bytes need not have been checked.
    template <bool Compact>
    static const char* readInOrder(Msg& m, const char* p, const char* end, bool& onTrack) {
        if (!onTrack) return p;
        constexpr std::size_t size = (Compact ? Key::length : kNameLength) + 1;
        if (p >= end || static_cast<std::size_t>(end - p) <= size ||
            std::memcmp(p + 1, Compact ? Key::text : Name, size) != 0) {
            if (!Compact || p >= end) onTrack = false;
            return p;
        }
        const char* next = readInPlace(p, size, end, m.*Member);
        if (next == nullptr) onTrack = false;
        return next == nullptr ? p : next;
    }

private:
    static constexpr std::size_t kNameLength = std::char_traits<char>::length(Name);
    typedef CompactKey<Number - 1> Key;

    // The framework hands a parser only messages of its own class (or of a
    // class derived from it that carries the same fields).
    static T& field(IData* msg) { return static_cast<Msg*>(msg)->*Member; }
    static const T& field(const IData* msg) { return static_cast<const Msg*>(msg)->*Member; }

    static void destroy(IFieldParse* parser) { delete static_cast<FieldParser*>(parser); }

    const T m_default;
};

}  // namespace zelvane
