#pragma once
// Whole-message operations folded from the field parsers of a class, in field
// order: each field assigned, compared, written and read by its parser's own
// rules, so that the compiler sees the straight-line code a hand writer
// would write. Shared by every message class and by the account record; the
// framework reaches them through the class's descriptor (MessageOps).

#include <cstddef>
#include <type_traits>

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

    // The elements of every field in one form (in the compact form those away
    // from their default): their size, summed from the first field on, and
    // the elements written from p on.
    template <class Form>
    static std::size_t bytes(const Msg& m) {
        std::size_t n = 0;
        if constexpr (std::is_same<Form, CompactForm>::value) {
            ((n += Parsers::atDefault(m) ? 0 : Parsers::template elementBytes<Form>(m)), ...);
        } else {
            ((n += Parsers::template elementBytes<Form>(m)), ...);
        }
        return n;
    }
    template <class Form>
    static char* write(char* p, const Msg& m) {
        if constexpr (std::is_same<Form, CompactForm>::value) {
            ((p = Parsers::atDefault(m) ? p : Parsers::template putElement<Form>(p, m)), ...);
        } else {
            ((p = Parsers::template putElement<Form>(p, m)), ...);
        }
        return p;
    }

    // Sizes first, then one check against the reader's limit and one grow.
    // Comparing each field with its default again while writing costs less
    // than keeping the answers. False, with nothing written, when the
    // document would not fit (or a record writes itself): the field loop then
    // writes, and says where.
    template <class Form>
    static bool append(const IData& from, bson::BSONObjBuilder& builder) {
        const Msg& m = static_cast<const Msg&>(from);
        const std::size_t size = bytes<Form>(m);
        if (!roomFor(builder, size)) return false;
        write<Form>(builder.bb().grow(static_cast<int>(size)), m);
        return true;
    }

    template <class Form>
    static const char* fill(IData& to, const char* p, const char* end) {
        Msg& m = static_cast<Msg&>(to);
        bool onTrack = true;
        ((p = Parsers::template readInOrder<Form>(m, p, end, onTrack)), ...);
        return p;
    }

    static constexpr MessageOps ops = {&assign,
                                       &equal,
                                       &append<NamedForm>,
                                       &append<CompactForm>,
                                       &fill<NamedForm>,
                                       &fill<CompactForm>};
};

}  // namespace zelvane

// The account record's part of the writers, which the writers of the messages
// holding one take inline.
#include "zelvane/codec/internal/account_record.h"
