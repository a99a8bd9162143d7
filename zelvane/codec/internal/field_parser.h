#pragma once
// The field parsers, one class per field, all instances of FieldParser below.
//
// Two ways lead through a field, and both end in the codec of its member type
// (member_codec.h):
//
// - The fast path: the whole-message operations (whole_message.h) run over a
//   class's parsers in field order, as straight-line code. A write sizes every
//   element first (elementBytes), checks the size once against the reader's
//   limit, grows the builder once and writes each element through a pointer
//   (putElement). A read takes the elements as long as they come in field
//   order under the keys of one form, each of its member's own type and well
//   formed (readInOrder), so that bytes from a peer are checked in the walk
//   that reads them.
// - The fallback: the framework's loops over the registered parsers, through
//   IFieldParse's virtual operations. A write reserves each element in the
//   builder with its own check of the limit, which names the element that
//   does not fit, and writes it with the same putElement. A read gets an
//   element already checked, of any type, and converts it (fromBson).
//   Whatever the fast path leaves (an element out of order or of another
//   type, a document past the size limit, a record of another descriptor)
//   goes this way, with the same results.
//
// What a dictionary row expands to, for example
//
//   ZV_FIELD(HGTLoginReq, 1130103, std::string, userName, "账号")
//
// in the class HGTLoginReq (messages/pattern/declare_messages.inc):
//
//   static const int ITEM_userName = 1130103;
//   std::string userName = ::zelvane::Unset<std::string>::value;   // ""
//
// its parser (messages/pattern/internal/declare_parsers.inc):
//
//   namespace field_rows {
//   struct HGTLoginReq_userName {
//       static constexpr char name[] = "userName";
//       static constexpr auto defaultValue = ::zelvane::Unset<std::string>::value;
//   };
//   }
//   typedef FieldParser<HGTLoginReq, std::string, &HGTLoginReq::userName, 3,
//                       field_rows::HGTLoginReq_userName> HGTLoginReq_userName;
//
// and in the class's registration (registration/internal/register_unit.inc),
// a field descriptor with id 1130103, the codec's type code and type-name
// text, the GBK bytes of "账号", the row's valid list and version, and a new
// HGTLoginReq_userName; the parser also takes its place in HGTLoginReq's
// whole-message operations. It writes the member under "userName" or, in the
// compact form, under "2" unless it is "".

#include <cstddef>
#include <cstring>
#include <type_traits>

#include <boost/shared_ptr.hpp>

#include "zelvane/codec/internal/element_writer.h"
#include "zelvane/codec/internal/forms.h"
#include "zelvane/codec/internal/member_codec.h"
#include "zelvane/framework/field_parse.h"
#include "zelvane/framework/idata.h"

namespace zelvane {

// An element written at p: type byte, key with its NUL, value; returns the
// byte after it. The one writer of an element: with the field's key as a
// constant in the whole-message writers, with the key given in the fallback.
// The key is one of the fields' names or compact keys, NUL-terminated.
template <class T, class Form>
__attribute__((always_inline)) inline char* putElementAt(char* p, const char* key,
                                                         std::size_t keyLength, const T& v, Form) {
    *p = MemberCodec<T>::elementType;
    std::memcpy(p + 1, key, keyLength + 1);
    return MemberCodec<T>::template put<Form>(p + 2 + keyLength, v);
}

// An element appended to a builder, refused (naming it) when it does not fit.
template <class T, class Form>
__attribute__((noinline)) void appendElement(bson::BSONObjBuilder& builder, mongo::StringData key,
                                             const T& v, Form) {
    typedef MemberCodec<T> Codec;
    if constexpr (Codec::writesItself) {
        Codec::template append<Form>(builder, key, v);
    } else {
        const std::size_t bytes = 2 + key.size() + Codec::template valueBytes<Form>(v);
        putElementAt(reserveElement(builder, key, bytes), key.rawData(), key.size(), v, Form());
    }
}

// The parser of member Member (of type T) of message class Msg, field number
// Number (from 1). Row holds the row's constants: the field's name and its
// default. A parser has no state, so one serves any number of threads.
template <class Msg, class T, T Msg::*Member, int Number, class Row>
class FieldParser final : public IFieldParse {
public:
    typedef Msg message_type;
    typedef T value_type;
    typedef MemberCodec<T> Codec;

    static T Msg::*member() { return Member; }
    static const char* name() { return Row::name; }

    // A new parser, owned from the start by a shared pointer whose deleter
    // deletes it as what it is. The deleter is a plain function, so every
    // parser shares one control-block type instead of instantiating its own.
    static boost::shared_ptr<IFieldParse> make() {
        IFieldParse* parser = new FieldParser();
        return boost::shared_ptr<IFieldParse>(parser, &destroy);
    }

    void fromBson(IData* msg, const bson::BSONElement& element) const override {
        Codec::fromElement(element, field(msg));
    }
    void toBson(bson::BSONObjBuilder& builder, const IData* msg) const override {
        append<NamedForm>(builder, field(msg));
    }
    void toBsonIfChanged(bson::BSONObjBuilder& builder, const IData* msg,
                         const bool& force) const override {
        if (!force && Codec::template atDefault<Row>(field(msg))) return;
        append<CompactForm>(builder, field(msg));
    }
    bool isEqual(const IData* a, const IData* b) const override {
        return equalField(*static_cast<const Msg*>(a), *static_cast<const Msg*>(b));
    }
    void assign(IData* dst, const IData* src) const override {
        assignField(*static_cast<Msg*>(dst), *static_cast<const Msg*>(src));
    }

    // The field's part of the whole-message operations.
    static bool equalField(const Msg& a, const Msg& b) { return Codec::equal(a.*Member, b.*Member); }
    static void assignField(Msg& to, const Msg& from) { to.*Member = from.*Member; }
    static bool atDefault(const Msg& m) { return Codec::template atDefault<Row>(m.*Member); }
    template <class Form>
    static std::size_t elementBytes(const Msg& m) {
        return 2 + Key<Form>::length + Codec::template valueBytes<Form>(m.*Member);
    }
    template <class Form>
    static char* putElement(char* p, const Msg& m) {
        return putValueElement<Form>(p, m.*Member);
    }
    // While onTrack, reads the element at p when it carries this field's key,
    // is of the member's own type and is well formed before end, and returns
    // the next one. A field missing from a compact document is no disorder;
    // anything else stops the walk there, for the element-by-element path
    // and its full check. So the bytes need not have been checked.
    template <class Form>
    static const char* readInOrder(Msg& m, const char* p, const char* end, bool& onTrack) {
        if (!onTrack) return p;
        constexpr std::size_t size = Key<Form>::length + 1;
        if (p >= end || static_cast<std::size_t>(end - p) <= size ||
            std::memcmp(p + 1, Key<Form>::text, size) != 0) {
            if (!std::is_same<Form, CompactForm>::value || p >= end) onTrack = false;
            return p;
        }
        const char* next =
            *p == Codec::elementType ? Codec::template readOwn<Form>(p + 1 + size, end, m.*Member)
                                     : nullptr;
        if (next == nullptr) {
            onTrack = false;
            return p;
        }
        return next;
    }

private:
    template <class Form>
    using Key = FieldKey<Form, Number, Row::name>;

    template <class Form>
    static char* putValueElement(char* p, const T& v) {
        return putElementAt(p, Key<Form>::text, Key<Form>::length, v, Form());
    }
    // One element into a builder, refused (naming it) when it does not fit:
    // the fallback, out of line once per member type and form.
    template <class Form>
    static void append(bson::BSONObjBuilder& builder, const T& v) {
        appendElement(builder, mongo::StringData(Key<Form>::text, Key<Form>::length), v, Form());
    }

    // The framework hands a parser only messages of its own class (or of a
    // class derived from it that carries the same fields).
    static T& field(IData* msg) { return static_cast<Msg*>(msg)->*Member; }
    static const T& field(const IData* msg) { return static_cast<const Msg*>(msg)->*Member; }

    static void destroy(IFieldParse* parser) { delete static_cast<FieldParser*>(parser); }
};

}  // namespace zelvane
