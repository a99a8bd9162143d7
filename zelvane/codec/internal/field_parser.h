#pragma once
// The field parsers, one class per field, all instances of FieldParser below.
//
// Two ways lead through a field, and both end in the codec of its member type
// (member_codec.h):
//
// - The fast path: the whole-message operations (whole_message.h) run over a
//   class's parsers in field order, as straight-line code. A write sizes every
//   field's element first (fieldBytes), checks the size once against the
//   reader's limit, grows the builder once and writes each element through a
//   pointer (putField, with the codec's putElement). A read takes the elements
//   as long as they come in field order under the keys of its form, each of
//   its member's own type and well formed (readInOrder), so that bytes from a
//   peer are checked in the walk that reads them.
// - The fallback: the framework's loops over the registered parsers, through
//   IFieldParse's virtual operations. A write appends each element to the
//   builder with its own check of the limit, which names the element that
//   does not fit (the codec's append, with the same putElement). A read gets
//   an element already checked, of any type, and converts it (fromBson).
//   Whatever the fast path leaves (an element out of order or of another
//   type, a document past the size limit, an embedded message of a host's
//   class) goes this way, with the same results.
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
// its parser (messages/pattern/internal/parsers.h):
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
// which takes its place in FieldsOf<HGTLoginReq>, the class's whole-message
// operations; and in the class's registration (registration/internal/
// register_unit.inc), a field descriptor with id 1130103, the codec's type
// code and type-name text, the GBK bytes of "账号", the row's valid list and
// version, and a new HGTLoginReq_userName. It writes the member under
// "userName" or, in the compact form, under "2" unless it is "".

#include <cstddef>
#include <cstring>
#include <type_traits>

#include <boost/shared_ptr.hpp>

#include "zelvane/codec/internal/codecs.h"
#include "zelvane/codec/internal/export.h"
#include "zelvane/codec/internal/forms.h"
#include "zelvane/codec/internal/member_codec.h"
#include "zelvane/framework/bson.h"
#include "zelvane/framework/field_parse.h"
#include "zelvane/framework/idata.h"

namespace zelvane {

// A parser owned from the start by a shared pointer. Every parser is its
// vtable pointer alone and is destroyed trivially (FieldParser checks it), so
// one deleter frees them all and every parser shares one control-block type,
// made once, out of line. Where the count cannot be made, the parser is freed
// and std::bad_alloc raised.
ZV_CODEC_API boost::shared_ptr<IFieldParse> ownedParser(IFieldParse* parser);

// Two members of type T compared: the fallback's comparison, out of line once
// per type.
template <class T>
__attribute__((noinline)) bool equalMembers(const T& a, const T& b) {
    return MemberCodec<T>::equal(a, b);
}

// The parser of member Member (of type T) of message class Msg, field number
// Number (from 1). Row holds the row's constants: the field's name and its
// default. A parser has no state, so one serves any number of threads.
template <class Msg, class T, T Msg::*Member, int Number, class Row>
class FieldParser final : public IFieldParse {
public:
    typedef MemberCodec<T> Codec;

    static T Msg::*member() { return Member; }
    static const char* name() { return Row::name; }

    static boost::shared_ptr<IFieldParse> make() {
        static_assert(sizeof(FieldParser) == sizeof(void*) &&
                          std::is_trivially_destructible<FieldParser>::value,
                      "a parser is its vtable pointer alone, freed as such");
        return ownedParser(new FieldParser());
    }

    void fromBson(IData* msg, const bson::BSONElement& element) const override {
        Codec::fromElement(element, field(msg));
    }
    void toBson(bson::BSONObjBuilder& builder, const IData* msg) const override {
        Codec::template append<NamedForm>(builder, key<NamedForm>(), field(msg));
    }
    void toBsonIfChanged(bson::BSONObjBuilder& builder, const IData* msg,
                         const bool& force) const override {
        if (!force && Codec::template atDefault<Row>(field(msg))) return;
        Codec::template append<CompactForm>(builder, key<CompactForm>(), field(msg));
    }
    bool isEqual(const IData* a, const IData* b) const override {
        return equalMembers(field(a), field(b));
    }
    void assign(IData* dst, const IData* src) const override {
        assignField(*static_cast<Msg*>(dst), *static_cast<const Msg*>(src));
    }

    // The field's part of the whole-message operations.
    static bool equalField(const Msg& a, const Msg& b) {
        return Codec::equal(a.*Member, b.*Member);
    }
    static void assignField(Msg& to, const Msg& from) { to.*Member = from.*Member; }
    static bool inPlace(const Msg& m) { return Codec::inPlace(m.*Member); }
    // The bytes of the field's element in a form, none where the form leaves
    // the field out; and the element written at p.
    template <class Form>
    static std::size_t fieldBytes(const Msg& m) {
        if (leftOut<Form>(m)) return 0;
        return 2 + Key<Form>::length + Codec::template valueBytes<Form>(m.*Member);
    }
    template <class Form>
    static char* putField(char* p, const Msg& m) {
        if (leftOut<Form>(m)) return p;
        return putElement<Codec, Form, Key<Form>>(p, m.*Member);
    }
    // While onTrack, reads the element at p when it carries this field's key,
    // is of the member's own type and is well formed before end, and returns
    // the next one. A field missing where the form may leave it out is no
    // disorder; anything else stops the walk there, for the element-by-element
    // path and its full check. So the bytes need not have been checked.
    template <class Form>
    static const char* readInOrder(Msg& m, const char* p, const char* end, bool& onTrack) {
        if (!onTrack) return p;
        constexpr std::size_t size = Key<Form>::length + 1;
        if (p >= end || static_cast<std::size_t>(end - p) <= size ||
            std::memcmp(p + 1, Key<Form>::text, size) != 0) {
            if (!Form::fieldsMayBeMissing || p >= end) onTrack = false;
            return p;
        }
        const char* next = *p == Codec::elementType
                               ? Codec::template readOwn<Form>(p + 1 + size, end, m.*Member)
                               : nullptr;
        if (next == nullptr) {
            onTrack = false;
            return p;
        }
        return next;
    }

private:
    template <class Form>
    using Key = typename Form::template Key<Number, Row::name>;

    template <class Form>
    static mongo::StringData key() {
        return mongo::StringData(Key<Form>::text, Key<Form>::length);
    }
    template <class Form>
    static bool leftOut(const Msg& m) {
        return Form::skipsDefaults && Codec::template atDefault<Row>(m.*Member);
    }

    // The framework hands a parser only messages of its own class (or of a
    // class derived from it that carries the same fields).
    static T& field(IData* msg) { return static_cast<Msg*>(msg)->*Member; }
    static const T& field(const IData* msg) { return static_cast<const Msg*>(msg)->*Member; }
};

}  // namespace zelvane
