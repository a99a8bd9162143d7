#pragma once
// The floor's writers and readers, over the rows of a class (classes.h): for
// each member type its BSON type, size, store and in-place read; for each
// class the whole-message operations its descriptor points to. The checks
// are the library's on the same path: a writer refuses a document past the
// size the reader accepts; a reader takes an element only under the key it
// expects, of its member's own type and well formed before the document's
// end, since the bytes need not have been checked.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>

#include <boost/make_shared.hpp>
#include <boost/shared_ptr.hpp>

#include "bench/floor/floor.h"
#include "zelvane/common/query_biz_mod.h"
#include "zelvane/framework/bson_validate.h"

namespace zvfloor {

using zelvane::EQueryBizMod;

struct Named {};
struct Compact {};

template <int N>
struct Slot {};

template <class... Rows>
struct RowList {};

// A field's key in a form: its name, or its zero-based position in decimal.
template <class Form, class Row>
struct Key {
    static constexpr std::size_t length = sizeof(Row::name) - 1;
    static constexpr const char* text = Row::name;
};
template <class Row>
struct Key<Compact, Row> {
    static constexpr int at = Row::number - 1;
    static_assert(at >= 0 && at < 1000, "a position has at most three digits");
    static constexpr std::size_t length = at < 10 ? 1 : at < 100 ? 2 : 3;
    static constexpr char text[4] = {
        static_cast<char>('0' + (length == 3   ? at / 100
                                 : length == 2 ? at / 10
                                               : at)),
        length == 1 ? '\0' : static_cast<char>('0' + (length == 3 ? at / 10 % 10 : at % 10)),
        length == 3 ? static_cast<char>('0' + at % 10) : '\0', '\0'};
};

// A key's bytes with its NUL, compared as words of the widest size that fits,
// the last one overlapping the one before: what a compiler makes of a memcmp
// of a constant, whatever its heuristics decide in a function of forty
// fields.
template <class W>
constexpr W wordOf(const char* text, std::size_t at) {
    W w = 0;
    for (std::size_t i = 0; i < sizeof(W); ++i) {
        const W byte = static_cast<unsigned char>(text[at + i]);
        w = static_cast<W>(w | static_cast<W>(byte << (8 * i)));
    }
    return w;
}
template <std::size_t N>
using WordFor =
    std::conditional_t<N >= 8, std::uint64_t,
                       std::conditional_t<N >= 4, std::uint32_t,
                                          std::conditional_t<N >= 2, std::uint16_t, std::uint8_t>>>;
template <class K, std::size_t At = 0>
__attribute__((always_inline)) inline std::uint64_t keyDifference(const char* p) {
    constexpr std::size_t n = K::length + 1;
    typedef WordFor<n> W;
    constexpr std::size_t at = At + sizeof(W) <= n ? At : n - sizeof(W);
    W loaded;
    std::memcpy(&loaded, p + at, sizeof loaded);
    const std::uint64_t difference = loaded ^ wordOf<W>(K::text, at);
    if constexpr (At + sizeof(W) < n) {
        return difference | keyDifference<K, At + sizeof(W)>(p);
    } else {
        return difference;
    }
}

// A key's bytes with its NUL stored as constant words, as a compiler stores
// a literal: a key's row is a symbol of a shared library, whose bytes it
// would load first. The widest words that fit, then one that overlaps the
// last to reach the end.
template <std::size_t N>
using WordOver = std::conditional_t<
    N <= 1, std::uint8_t,
    std::conditional_t<N <= 2, std::uint16_t,
                       std::conditional_t<N <= 4, std::uint32_t, std::uint64_t>>>;
template <class K, std::size_t At = 0>
__attribute__((always_inline)) inline void putKey(char* p) {
    constexpr std::size_t n = K::length + 1;
    typedef WordFor<n - At> W;
    constexpr W word = wordOf<W>(K::text, At);
    std::memcpy(p + At, &word, sizeof word);
    constexpr std::size_t rest = n - At - sizeof(W);
    if constexpr (rest >= 8) {
        putKey<K, At + sizeof(W)>(p);
    } else if constexpr (rest > 0) {
        typedef WordOver<rest> T;
        constexpr T tail = wordOf<T>(K::text, n - sizeof(T));
        std::memcpy(p + n - sizeof(T), &tail, sizeof tail);
    }
}

// Nearly never: over the forty fields of a message, the way on through every
// field must stay the expected one, or the compiler takes the last fields
// for code that seldom runs and writes them for size.
#define ZVF_UNLIKELY(...) __builtin_expect_with_probability(!!(__VA_ARGS__), 0, 0.9999)

// The per-field code goes inline, wherever it is used: what a hand writer's
// straight-line code of the fields is, whatever the compiler's inlining
// limits make of a message of forty fields.
#define ZVF_INLINE __attribute__((always_inline)) inline

// A number or a flag: its bytes, little-endian as the target.
template <class V, char Type>
struct FixedValue {
    static constexpr char elementType = Type;
    template <class Form>
    static ZVF_INLINE std::size_t bytes(V) {
        return sizeof(V);
    }
    template <class Form>
    static ZVF_INLINE char* put(char* p, V v) {
        std::memcpy(p, &v, sizeof v);
        return p + sizeof v;
    }
    template <class Form>
    static ZVF_INLINE const char* read(const char* v, const char* end, V& target) {
        if (ZVF_UNLIKELY(end - v < static_cast<std::ptrdiff_t>(sizeof(V)))) return nullptr;
        std::memcpy(&target, v, sizeof target);
        return v + sizeof(V);
    }
    template <class Row>
    static ZVF_INLINE bool atDefault(V v) {
        return v == Row::defaultValue;
    }
};

template <class T>
struct Value;

template <>
struct Value<bool> : FixedValue<bool, mongo::Bool> {
    template <class Form>
    static ZVF_INLINE char* put(char* p, bool v) {
        *p = v ? 1 : 0;
        return p + 1;
    }
    // Any byte but zero is true.
    template <class Form>
    static ZVF_INLINE const char* read(const char* v, const char* end, bool& target) {
        if (ZVF_UNLIKELY(end - v < 1)) return nullptr;
        target = *v != 0;
        return v + 1;
    }
};
template <>
struct Value<int> : FixedValue<int, mongo::NumberInt> {};
template <>
struct Value<long long> : FixedValue<long long, mongo::NumberLong> {};
template <>
struct Value<EQueryBizMod> : FixedValue<EQueryBizMod, mongo::NumberInt> {};

template <>
struct Value<double> : FixedValue<double, mongo::NumberDouble> {
    // The default, or within 1e-8 of it where another double can be.
    template <class Row>
    static ZVF_INLINE bool atDefault(double v) {
        constexpr double d = Row::defaultValue;
        if constexpr (d + 1e-8 == d && d - 1e-8 == d) {
            return v == d;
        } else {
            return v == d || std::fabs(v - d) < 1e-8;
        }
    }
};

template <>
struct Value<std::string> {
    static constexpr char elementType = mongo::String;
    template <class Form>
    static ZVF_INLINE std::size_t bytes(const std::string& v) {
        return 4 + v.size() + 1;
    }
    template <class Form>
    static ZVF_INLINE char* put(char* p, const std::string& v) {
        const std::size_t size = v.size();
        const int length = static_cast<int>(size + 1);
        std::memcpy(p, &length, 4);
        std::memcpy(p + 4, v.data(), size);
        p[4 + size] = '\0';
        return p + 5 + size;
    }
    // The text up to its first NUL.
    template <class Form>
    static ZVF_INLINE const char* read(const char* v, const char* end, std::string& target) {
        if (ZVF_UNLIKELY(end - v < 5)) return nullptr;
        int size;
        std::memcpy(&size, v, 4);
        if (ZVF_UNLIKELY(size < 1 || size > end - v - 4 || v[4 + size - 1] != '\0')) return nullptr;
        target.assign(v + 4, strnlen(v + 4, static_cast<std::size_t>(size - 1)));
        return v + 4 + size;
    }
    template <class Row>
    static ZVF_INLINE bool atDefault(const std::string& v) {
        constexpr std::size_t size = std::char_traits<char>::length(Row::defaultValue);
        if constexpr (size == 0) {
            return v.empty();
        } else {
            return v.size() == size && std::memcmp(v.data(), Row::defaultValue, size) == 0;
        }
    }
};

// More than any document holds: the size of a record of another class than
// the floor's, which the floor does not write.
const std::size_t kNotWritten = std::size_t{1} << 48;

template <class Cls>
struct Ops;

// An account record: an embedded document in the form of the one around it;
// no record is the empty document in the named form and no element in the
// compact one. A record read replaces the member only once complete.
template <class Record>
struct Value<boost::shared_ptr<Record>> {
    typedef boost::shared_ptr<Record> Ptr;
    typedef Ops<Record> RecordOps;
    static constexpr char elementType = mongo::Object;

    template <class Form>
    static ZVF_INLINE std::size_t bytes(const Ptr& v) {
        if (!v) return 5;
        if (&typeid(*v) != &typeid(Record)) return kNotWritten;
        return 5 + RecordOps::template bytes<Form>(*v);
    }
    template <class Form>
    static ZVF_INLINE char* put(char* p, const Ptr& v) {
        char* q = p + 4;
        if (v) q = RecordOps::template write<Form>(q, *v);
        *q++ = '\0';
        const int size = static_cast<int>(q - p);
        std::memcpy(p, &size, 4);
        return q;
    }
    // Its frame and, past what the in-order read takes, each element checked
    // as the framework's validator checks them, one level down.
    template <class Form>
    static ZVF_INLINE const char* read(const char* v, const char* end, Ptr& target) {
        return readRecord(v, end, target, std::is_same<Form, Named>::value);
    }
    static const char* readRecord(const char* v, const char* end, Ptr& target, bool namedKey) {
        if (ZVF_UNLIKELY(end - v < 5)) return nullptr;
        int size;
        std::memcpy(&size, v, 4);
        if (ZVF_UNLIKELY(size < 5 || size > end - v)) return nullptr;
        const char* last = v + size - 1;
        if (ZVF_UNLIKELY(*last != '\0')) return nullptr;
        if (size == 5 && namedKey) {
            target.reset();
            return v + size;
        }
        Ptr record = boost::make_shared<Record>();
        const char* p = v + 4;
        if (p < last) {
            p = isCompactKey(p + 1) ? RecordOps::template fillIn<Compact>(*record, p, last)
                                    : RecordOps::template fillIn<Named>(*record, p, last);
        }
        if (p < last) {
            try {
                readRest(*record, v, p, last, 2);
            } catch (const bson::assertion&) {
                return nullptr;
            }
        }
        target.swap(record);
        return v + size;
    }
    template <class Row>
    static ZVF_INLINE bool atDefault(const Ptr& v) {
        return !v;
    }
};

template <class T>
struct IsRecord : std::false_type {};
template <class Record>
struct IsRecord<boost::shared_ptr<Record>> : std::true_type {};

// The read of a member of type T for the reads out of order.
template <class T>
const char* readMember(void* member, const char* v, const char* end, bool namedKey) {
    if constexpr (IsRecord<T>::value) {
        return Value<T>::readRecord(v, end, *static_cast<T*>(member), namedKey);
    } else {
        (void)namedKey;
        return Value<T>::template read<Named>(v, end, *static_cast<T*>(member));
    }
}

// The rows of class Cls, fields 1, 2, ... for as long as it declares them.
template <class Cls, int N, class... Rows>
auto collectRows() {
    if constexpr (std::is_void<decltype(Cls::fieldAt(Slot<N>()))>::value) {
        return RowList<Rows...>();
    } else {
        return collectRows<Cls, N + 1, Rows..., decltype(Cls::fieldAt(Slot<N>()))>();
    }
}

template <class Cls, class List>
struct OpsOf;

template <class Cls, class... Rows>
struct OpsOf<Cls, RowList<Rows...>> {
    // An element: type byte, key with its NUL, value.
    template <class Form, class Row>
    static ZVF_INLINE std::size_t elementBytes(const Cls& m) {
        return 2 + Key<Form, Row>::length +
               Value<typename Row::type>::template bytes<Form>(Row::of(m));
    }
    template <class Form, class Row>
    static ZVF_INLINE char* put(char* p, const Cls& m) {
        typedef Value<typename Row::type> V;
        *p = V::elementType;
        putKey<Key<Form, Row>>(p + 1);
        return V::template put<Form>(p + 2 + Key<Form, Row>::length, Row::of(m));
    }
    template <class Row>
    static ZVF_INLINE bool atDefault(const Cls& m) {
        return Value<typename Row::type>::template atDefault<Row>(Row::of(m));
    }

    // Summed into one total from the first field on, as a hand writer adds
    // line by line: a fold from the right holds every field's size apart
    // until the last one is known, on the stack past a dozen fields.
    template <class Form, class Row>
    static ZVF_INLINE void addBytes(std::size_t& n, const Cls& m) {
        if constexpr (std::is_same<Form, Compact>::value) {
            if (atDefault<Row>(m)) return;
        }
        n += elementBytes<Form, Row>(m);
    }
    template <class Form>
    static std::size_t bytes(const Cls& m) {
        std::size_t n = 0;
        (addBytes<Form, Rows>(n, m), ...);
        return n;
    }
    template <class Form>
    static char* write(char* p, const Cls& m) {
        if constexpr (std::is_same<Form, Compact>::value) {
            ((p = atDefault<Rows>(m) ? p : put<Form, Rows>(p, m)), ...);
        } else {
            ((p = put<Form, Rows>(p, m)), ...);
        }
        return p;
    }

    // Sized first, checked against the size the reader accepts, one grow,
    // then stored through the pointer.
    template <class Form>
    static void append(const Data& from, bson::BSONObjBuilder& builder) {
        const Cls& m = static_cast<const Cls&>(from);
        const std::size_t size = bytes<Form>(m);
        // The document so far, as the reader will count it: the builder's
        // bytes less the holder a builder of its own keeps before them, and
        // the terminator still to come.
        const std::size_t used = static_cast<std::size_t>(builder.bb().len());
        const std::size_t holder = builder.owned() ? sizeof(bson::BSONObj::Holder) : 0;
        const std::size_t sofar = used - holder + 1;
        if (sofar > zelvane::kMaxDocumentSize || size > zelvane::kMaxDocumentSize - sofar) {
            refuse(builder, size);
        }
        write<Form>(builder.bb().grow(static_cast<int>(size)), m);
    }

    // The element at p when it is the field's: false where the walk stops.
    // A field missing from a compact document is no disorder. The walk is
    // written for the documents of this library, whose elements come in
    // field order: every other way out is the unlikely one.
    template <class Form, class Row>
    static ZVF_INLINE bool readField(Cls& m, const char*& p, const char* end) {
        typedef Value<typename Row::type> V;
        constexpr std::size_t size = Key<Form, Row>::length + 1;
        if (ZVF_UNLIKELY(p >= end)) return false;
        if (ZVF_UNLIKELY(static_cast<std::size_t>(end - p) <= size ||
                         keyDifference<Key<Form, Row>>(p + 1) != 0)) {
            return std::is_same<Form, Compact>::value;
        }
        if (ZVF_UNLIKELY(*p != V::elementType)) return false;
        const char* next = V::template read<Form>(p + 1 + size, end, Row::of(m));
        if (ZVF_UNLIKELY(next == nullptr)) return false;
        p = next;
        return true;
    }
    template <class Form>
    static const char* fillIn(Cls& m, const char* p, const char* end) {
        (readField<Form, Rows>(m, p, end) && ...);
        return p;
    }
    template <class Form>
    static const char* fill(Data& to, const char* p, const char* end) {
        return fillIn<Form>(static_cast<Cls&>(to), p, end);
    }

    // Offsets measured on a real object: the classes are not standard-layout.
    static std::vector<Field> fields() {
        const Cls sample;
        const char* base = reinterpret_cast<const char*>(&sample);
        return {Field{Rows::id, Rows::name, sizeof(Rows::name) - 1,
                      Value<typename Rows::type>::elementType,
                      reinterpret_cast<const char*>(&Rows::of(sample)) - base,
                      &readMember<typename Rows::type>}...};
    }
};

template <class Cls>
struct Ops : OpsOf<Cls, decltype(collectRows<Cls, 1>())> {};

template <class Cls>
class TypeCreator final : public Creator {
public:
    boost::shared_ptr<Data> createFromBsonV1(bson::BSONObjIterator& it) const override {
        boost::shared_ptr<Data> m = boost::make_shared<Cls>();
        m->fill(it);
        return m;
    }
    boost::shared_ptr<Data> createFromBsonV2(bson::BSONObjIterator& it) const override {
        boost::shared_ptr<Data> m = boost::make_shared<Cls>();
        m->fill(it);
        return m;
    }
    boost::shared_ptr<Data> create() const override { return boost::make_shared<Cls>(); }
};

// Fills the class's descriptor and registers its creator: in the unit whose
// share the class is, and nowhere else.
template <class Cls, bool Here>
struct Registration {
    static bool run() { return false; }
};
template <class Cls>
struct Registration<Cls, true> {
    static bool run() {
        // A push carries its base's rows, and takes its base's operations.
        typedef Ops<typename Cls::RowOwner> O;
        static const std::vector<Field> table = O::fields();
        Descriptor& d = Cls::s_desc;
        d.appendNamed = &O::template append<Named>;
        d.appendCompact = &O::template append<Compact>;
        d.fillNamed = &O::template fill<Named>;
        d.fillCompact = &O::template fill<Compact>;
        d.structId = Cls::structId;
        d.name = Cls::className;
        d.fields = table.data();
        d.fieldCount = table.size();
        static const TypeCreator<Cls> creator;
        registerType(Cls::structId, &creator);
        return true;
    }
};

}  // namespace zvfloor
