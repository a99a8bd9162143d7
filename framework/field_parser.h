#pragma once

#include <cstddef>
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
// One default-constructed message per class, shared by the parsers of its
// fields: a temporary in each parser would build and destroy a whole message
// in the code of every field.
template <class Msg>
const Msg& defaultMessage() {
    static const Msg message;
    return message;
}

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
