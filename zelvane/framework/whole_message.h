#pragma once
// Whole-message operations folded from the field parsers of a class: shared
// by every message class and by the account record.

#include <cstddef>

#include "zelvane/framework/bson.h"
#include "zelvane/framework/field_codec.h"
#include "zelvane/framework/field_parser.h"
#include "zelvane/framework/idata.h"
#include "zelvane/framework/struct_des.h"

namespace zelvane {

// The whole-message operations of message class Msg from the parsers of its
// fields, in field order: each field assigned, compared, written and read by
// its parser's own rules, so that the compiler sees the straight-line code a
// hand writer would write. The list comes from dictionary rows, each of which
// ends with a comma, so it is closed by EndOfFields.
struct EndOfFields {
    template <class Msg>
    static void assignField(Msg&, const Msg&) {}
    template <class Msg>
    static bool equalField(const Msg&, const Msg&) { return true; }
    template <class Msg>
    static bool atDefault(const Msg&, const Msg&) { return true; }
    template <bool Compact, class Msg>
    static std::size_t elementBytes(const Msg&) { return 0; }
    template <bool Compact, class Msg>
    static char* putElement(char* p, const Msg&) { return p; }
    template <bool Compact, class Msg>
    static const char* readInOrder(Msg&, const char* p, const char*, bool&) { return p; }
};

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

    // What the compact form compares with, as each parser does; its own copy,
    // so that the writers reach it without a call.
    static const Msg& defaults() {
        static const Msg message;
        return message;
    }

    // The elements of every field in one form (in the compact form those away
    // from their default): their size, and the elements written from p on.
    template <bool Compact>
    static std::size_t bytes(const Msg& m) {
        if constexpr (Compact) {
            const Msg& d = defaults();
            return ((Parsers::atDefault(m, d) ? 0 : Parsers::template elementBytes<true>(m)) + ...);
        } else {
            return (Parsers::template elementBytes<false>(m) + ...);
        }
    }
    template <bool Compact>
    static char* write(char* p, const Msg& m) {
        if constexpr (Compact) {
            const Msg& d = defaults();
            ((p = Parsers::atDefault(m, d) ? p : Parsers::template putElement<true>(p, m)), ...);
        } else {
            ((p = Parsers::template putElement<false>(p, m)), ...);
        }
        return p;
    }

    // Sizes first, then one check against the reader's limit and one grow.
    // Comparing each field with its default again while writing costs less
    // than keeping the answers.
    template <bool Compact>
    static bool append(const IData& from, bson::BSONObjBuilder& builder) {
        const Msg& m = static_cast<const Msg&>(from);
        const std::size_t size = bytes<Compact>(m);
        if (!roomFor(builder, size)) return false;
        write<Compact>(builder.bb().grow(static_cast<int>(size)), m);
        return true;
    }

    template <bool Compact>
    static const char* fill(IData& to, const char* p, const char* end) {
        Msg& m = static_cast<Msg&>(to);
        bool onTrack = true;
        ((p = Parsers::template readInOrder<Compact>(m, p, end, onTrack)), ...);
        return p;
    }

    static constexpr MessageOps ops = {&assign,
                                       &equal,
                                       &append<false>,
                                       &append<true>,
                                       &fill<false>,
                                       &fill<true>};
};

}  // namespace zelvane
