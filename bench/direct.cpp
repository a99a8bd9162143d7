// The strongest code a competent engineer writes on the driver for the three
// messages: the encoder sums the element sizes, grows the builder's buffer
// once and writes type byte, key and value of each member through a pointer;
// the decoder compares each key with the one it expects next and looks a key
// up only when the document is in another order.

#include <cstdint>
#include <cstring>

#include <boost/make_shared.hpp>

#include "bench/driver_read.h"
#include "bench/handwritten.h"

namespace zvbench {

namespace {

// ---- writes

// A key's bytes with its NUL (N counts it) in words of 8, 4, 2 or 1 bytes,
// the last one overlapping the one before: each a load the compiler folds
// from the literal, so that type byte and key go out as a few stores of
// constants, where a copy of any other length is expanded too late to merge.
template <std::size_t At, std::size_t N>
inline void copyKey(char* p, const char (&key)[N]) {
    constexpr std::size_t left = N - At;
    constexpr std::size_t word = left >= 8 ? 8 : left >= 4 ? 4 : left >= 2 ? 2 : 1;
    std::memcpy(p + At, key + At, word);
    constexpr std::size_t rest = left - word;
    if constexpr (rest >= 8) {
        copyKey<At + word>(p, key);
    } else if constexpr (rest > 0) {
        constexpr std::size_t tail = rest <= 2 ? rest : rest <= 4 ? 4 : 8;
        std::memcpy(p + N - tail, key + N - tail, tail);
    }
}

template <std::size_t N>
inline char* head(char* p, char type, const char (&key)[N]) {
    *p = type;
    copyKey<0>(p + 1, key);
    return p + 1 + N;
}

inline char* put32(char* p, std::int32_t v) {
    std::memcpy(p, &v, 4);  // little-endian target, as on the wire
    return p + 4;
}

template <bool Compact>
struct Writer {
    char* p;

    template <std::size_t K>
    void element(const char (&key)[K], bool v) {
        p = head(p, mongo::Bool, key);
        *p++ = v ? 1 : 0;
    }
    template <std::size_t K>
    void element(const char (&key)[K], int v) {
        p = put32(head(p, mongo::NumberInt, key), v);
    }
    template <std::size_t K>
    void element(const char (&key)[K], double v) {
        p = head(p, mongo::NumberDouble, key);
        std::memcpy(p, &v, 8);
        p += 8;
    }
    template <std::size_t K>
    void element(const char (&key)[K], const std::string& v) {
        const std::size_t size = v.size();
        p = put32(head(p, mongo::String, key), static_cast<std::int32_t>(size + 1));
        std::memcpy(p, v.data(), size);
        p[size] = '\0';
        p += size + 1;
    }
    template <std::size_t K>
    void element(const char (&key)[K], const AccountPtr& v) {
        char* start = head(p, mongo::Object, key);
        p = start + 4;
        if (v) visitMembers(*v, *this);
        *p++ = '\0';
        put32(start, static_cast<std::int32_t>(p - start));
    }

    template <std::size_t N, std::size_t P, class T>
    void operator()(const char (&name)[N], const char (&position)[P], const T& v) {
        elementInForm<Compact>(*this, name, position, v);
    }
};

template <bool Compact, class T>
void encodeDirect(const T& m, bson::BSONObjBuilder& b) {
    Sizer<Compact> s;
    visitMembers(m, s);
    Writer<Compact> w{b.bb().grow(static_cast<int>(s.bytes))};
    visitMembers(m, w);
}

// ---- reads

template <class T>
void decodeExpected(const bson::BSONObj& doc, T& m, bool compact);

// The member readers of driver_read.h, and the account record read in full
// before it replaces the member.
struct Reader {
    bool compact;
    template <class T>
    void operator()(const bson::BSONElement& e, T& v) {
        driver::read(e, v);
    }
    void operator()(const bson::BSONElement& e, AccountPtr& v) {
        if (e.type() != mongo::Object) return;
        const bson::BSONObj embedded = e.embeddedObject();
        if (!compact && embedded.isEmpty()) {
            v.reset();
            return;
        }
        AccountPtr record = boost::make_shared<Account>();
        decodeExpected(embedded, *record, compact);
        v.swap(record);
    }
};

// A value of its member's own BSON type, read where it lies in a checked
// document; null for any other type, which goes through the driver's element.
inline const char* readInPlace(char type, const char* value, bool& v) {
    if (type != mongo::Bool) return nullptr;
    v = *value != 0;
    return value + 1;
}
inline const char* readInPlace(char type, const char* value, int& v) {
    if (type != mongo::NumberInt) return nullptr;
    std::memcpy(&v, value, 4);
    return value + 4;
}
inline const char* readInPlace(char type, const char* value, double& v) {
    if (type != mongo::NumberDouble) return nullptr;
    std::memcpy(&v, value, 8);
    return value + 8;
}
inline const char* readInPlace(char type, const char* value, std::string& v) {
    if (type != mongo::String) return nullptr;
    std::int32_t size;
    std::memcpy(&size, value, 4);
    // The text up to its first NUL, as the driver's reader takes it.
    v.assign(value + 4, strnlen(value + 4, static_cast<std::size_t>(size - 1)));
    return value + 4 + size;
}
inline const char* readInPlace(char, const char*, AccountPtr&) { return nullptr; }

// Walks the members in order beside the elements: while the next element
// carries the next member's key (a literal, compared in place), it is read
// there, in place when it has its member's own type, else through an element
// whose key size is known; at the first element in another place the walk
// stops and the rest of the document is looked up key by key.
template <bool Compact>
struct InOrder {
    const char* p;    // the next element
    const char* end;  // the document's terminating byte
    Reader& reader;
    bool onTrack;

    template <std::size_t N, std::size_t P, class T>
    void operator()(const char (&name)[N], const char (&position)[P], T& v) {
        if (!onTrack) return;
        const char* key = p + 1;
        const std::size_t size = Compact ? P : N;  // with the terminating NUL
        if (p >= end || static_cast<std::size_t>(end - key) < size ||
            std::memcmp(key, Compact ? position : name, size) != 0) {
            // A missing compact member is not out of order: try the next one.
            if (!Compact || p >= end) onTrack = false;
            return;
        }
        if (const char* next = readInPlace(*p, key + size, v)) {
            p = next;
            return;
        }
        const bson::BSONElement e(p, static_cast<int>(size), bson::BSONElement::FieldNameSizeTag());
        reader(e, v);
        p += e.size();
    }
};

template <bool Compact, class T>
void decodeInOrder(const bson::BSONObj& doc, T& m) {
    Reader reader{Compact};
    const char* end = doc.objdata() + doc.objsize() - 1;
    InOrder<Compact> walk{doc.objdata() + 4, end, reader, true};
    visitMembers(m, walk);
    // Whatever the walk did not take: an element out of order and all after it.
    for (const char* p = walk.p; p < end;) {
        const bson::BSONElement e(p);
        const int at = memberAt(m, e.fieldName(), Compact);
        if (at >= 0) readAt(m, at, e, reader);
        p += e.size();
    }
}

template <class T>
void decodeExpected(const bson::BSONObj& doc, T& m, bool compact) {
    if (compact) {
        decodeInOrder<true>(doc, m);
    } else {
        decodeInOrder<false>(doc, m);
    }
}

}  // namespace

void encodeDirectNamed(const LoginReq& m, bson::BSONObjBuilder& b) { encodeDirect<false>(m, b); }
void encodeDirectNamed(const BusinessResp& m, bson::BSONObjBuilder& b) {
    encodeDirect<false>(m, b);
}
void encodeDirectNamed(const DeliveryResp& m, bson::BSONObjBuilder& b) {
    encodeDirect<false>(m, b);
}
void encodeDirectCompact(const LoginReq& m, bson::BSONObjBuilder& b) { encodeDirect<true>(m, b); }
void encodeDirectCompact(const BusinessResp& m, bson::BSONObjBuilder& b) {
    encodeDirect<true>(m, b);
}
void encodeDirectCompact(const DeliveryResp& m, bson::BSONObjBuilder& b) {
    encodeDirect<true>(m, b);
}

void decodeExpectedNamed(const bson::BSONObj& doc, LoginReq& m) { decodeExpected(doc, m, false); }
void decodeExpectedNamed(const bson::BSONObj& doc, BusinessResp& m) {
    decodeExpected(doc, m, false);
}
void decodeExpectedNamed(const bson::BSONObj& doc, DeliveryResp& m) {
    decodeExpected(doc, m, false);
}
void decodeExpectedCompact(const bson::BSONObj& doc, LoginReq& m) { decodeExpected(doc, m, true); }
void decodeExpectedCompact(const bson::BSONObj& doc, BusinessResp& m) {
    decodeExpected(doc, m, true);
}
void decodeExpectedCompact(const bson::BSONObj& doc, DeliveryResp& m) {
    decodeExpected(doc, m, true);
}

}  // namespace zvbench
