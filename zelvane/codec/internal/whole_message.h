#pragma once
// Whole-message operations folded from the field parsers of a class, in field
// order: each field assigned, compared, written and read by its parser's own
// rules, so that the compiler sees the straight-line code a hand writer
// would write. Shared by every class of the dictionaries, the account record
// included; the framework reaches them through the class's descriptor
// (MessageOps).

#include <cstddef>

#include "zelvane/codec/internal/element_writer.h"
#include "zelvane/codec/internal/forms.h"
#include "zelvane/framework/bson.h"
#include "zelvane/framework/idata.h"
#include "zelvane/framework/struct_des.h"

namespace zelvane {

template <class Msg, class... Parsers>
struct WholeMessage {
    static void assign(IData& to, const IData& from) {
        Msg& t = static_cast<Msg&>(to);
        const Msg& f = static_cast<const Msg&>(from);
        (Parsers::assignField(t, f), ...);
    }
    static bool equal(const IData& a, const IData& b) {
        const Msg& x = static_cast<const Msg&>(a);
        const Msg& y = static_cast<const Msg&>(b);
        return (Parsers::equalField(x, y) && ...);
    }

    // The elements of every field the form writes: their size, summed from
    // the first field on, and the elements written from p on.
    template <class Form>
    static std::size_t bytes(const Msg& m) {
        std::size_t n = 0;
        ((n += Parsers::template fieldBytes<Form>(m)), ...);
        return n;
    }
    template <class Form>
    static char* write(char* p, const Msg& m) {
        ((p = Parsers::template putField<Form>(p, m)), ...);
        return p;
    }

    // Sizes first, then one check against the reader's limit and one grow.
    // Comparing each field with its default again while writing costs less
    // than keeping the answers. Where a member writes itself (an embedded
    // message of a host's class) or the document would not fit, the field
    // loop writes instead, and says where.
    template <class Form>
    static void append(const IData& from, bson::BSONObjBuilder& builder) {
        const Msg& m = static_cast<const Msg&>(from);
        if ((Parsers::inPlace(m) && ...)) {
            const std::size_t size = bytes<Form>(m);
            if (roomFor(builder, size)) {
                write<Form>(builder.bb().grow(static_cast<int>(size)), m);
                return;
            }
        }
        appendEachField(from, builder, Form::document);
    }

    template <class Form>
    static const char* fill(IData& to, const char* p, const char* end) {
        Msg& m = static_cast<Msg&>(to);
        bool onTrack = true;
        ((p = Parsers::template readInOrder<Form>(m, p, end, onTrack)), ...);
        return p;
    }

    static constexpr MessageOps ops = {
        &assign,           &equal, &append<NamedForm>, &append<CompactForm>, &fill<NamedForm>,
        &fill<CompactForm>};
};

// The fields of a class of the dictionaries, for a member that embeds one:
// one specialisation per class (messages/pattern/internal/parsers.h), with
//   static constexpr int structId;
//   typedef WholeMessage<M, the parsers of its fields...> Whole;
template <class M>
struct FieldsOf;

}  // namespace zelvane
