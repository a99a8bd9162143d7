/*
 * Encodes and decodes the message structs in two layouts, BSON through libbson and a flat binary
 * one, using small functors that visitMembers calls once per member. Encoding makes two passes
 * over the same members, a sizer and then a writer, so the two must agree on every size. Decoding
 * walks the members in order against the input. BSON falls back on a lookup by key for what the
 * walk did not take, while the flat layout carries no keys and depends on member order alone. An
 * account record goes through a nested visit in the same form.
 */
#include "bench/other_codecs.h"

#include <cmath>
#include <cstring>

#include <bson/bson.h>
#include <boost/make_shared.hpp>

namespace zvbench {

namespace {

// ---- libbson, writing

template <bool Compact>
struct BsonWriter {
    // Borrowed: whoever builds the writer also opens and closes the document.
    bson_t* b;

    template <std::size_t K>
    void element(const char (&key)[K], bool v) {
        // K counts the literal's closing NUL, and libbson wants the length without it: the key
        // "12" has K = 3 and passes 2.
        bson_append_bool(b, key, K - 1, v);
    }
    template <std::size_t K>
    void element(const char (&key)[K], int v) {
        bson_append_int32(b, key, K - 1, v);
    }
    template <std::size_t K>
    void element(const char (&key)[K], double v) {
        bson_append_double(b, key, K - 1, v);
    }
    template <std::size_t K>
    void element(const char (&key)[K], const std::string& v) {
        // With the length given, a NUL inside the text does not end it here; BsonReader cuts at it
        // when reading back.
        bson_append_utf8(b, key, K - 1, v.data(), static_cast<int>(v.size()));
    }
    template <std::size_t K>
    void element(const char (&key)[K], const AccountPtr& v) {
        bson_t child;
        // The child writes into the parent's buffer, so nothing may be appended to b before the
        // matching end call. A null record still opens and closes an empty document in the named
        // form; in the compact form elementInForm has already dropped it.
        bson_append_document_begin(b, key, K - 1, &child);
        if (v) {
            BsonWriter inner{&child};
            visitMembers(*v, inner);
        }
        bson_append_document_end(b, &child);
    }

    template <std::size_t N, std::size_t P, class T>
    void operator()(const char (&name)[N], const char (&position)[P], const T& v) {
        elementInForm<Compact>(*this, name, position, v);
    }
};

// What a bson_t holds in itself before it takes a buffer.
const std::size_t kInlineBytes = 120;

template <bool Compact, class T>
std::size_t documentBytes(const T& m) {
    // The 4 is the document's length prefix and the 1 its closing zero. A compact LoginReq with
    // only accountType "A" has one element of 1 + 2 + (4 + 1 + 1) = 9 bytes, so the document takes
    // 14.
    Sizer<Compact> s;
    visitMembers(m, s);
    return 4 + s.bytes + 1;
}

// Sized first: a document past the bytes a bson_t holds inline takes one
// buffer of its size at once, instead of growing through the powers of two
// on the way. The reserve sets the document's length to that size; the
// reinit empties the document again and keeps the buffer.
template <class T>
std::size_t encodeWithLibbson(const T& m, bool compact, std::string* out) {
    const std::size_t bytes = compact ? documentBytes<true>(m) : documentBytes<false>(m);
    bson_t b;
    bson_init(&b);
    if (bytes > kInlineBytes) {
        bson_reserve_buffer(&b, static_cast<std::uint32_t>(bytes));
        bson_reinit(&b);
    }
    if (compact) {
        BsonWriter<true> w{&b};
        visitMembers(m, w);
    } else {
        BsonWriter<false> w{&b};
        visitMembers(m, w);
    }
    // Read before bson_destroy, which ends the life of the buffer that the copy below also needs.
    const std::size_t size = b.len;
    if (out != nullptr) out->assign(reinterpret_cast<const char*>(bson_get_data(&b)), size);
    bson_destroy(&b);
    return size;
}

// ---- libbson, reading

int toInt(double v) {
    // NaN fails both comparisons below and would reach the cast, which is undefined for it.
    if (std::isnan(v)) return INT_MIN;
    // Truncating before the range check lets 2147483647.9 through as 2147483647, while
    // 2147483648.0 and the infinities give INT_MIN.
    const double t = std::trunc(v);
    return t < -2147483648.0 || t > 2147483647.0 ? INT_MIN : static_cast<int>(t);
}

// Declared ahead because BsonReader calls it for a record, while its definition reaches BsonReader
// through readElements.
template <class T>
void readDocument(const bson_iter_t& document, bool compact, T& m);

// An element as the readers take it: bson_iter_t is over-aligned, and a
// pointer to it passes through the member jump without a copy.
struct Element {
    const bson_iter_t* it;
};

struct BsonReader {
    // Decides what an empty record means and which keys a nested record is read by.
    bool compact;

    void operator()(Element e, bool& v) {
        v = bson_iter_type(e.it) == BSON_TYPE_BOOL && bson_iter_bool(e.it);
    }
    void operator()(Element e, int& v) {
        // A type outside these cases gives 0, not the INT_MAX a fresh member starts with.
        switch (bson_iter_type(e.it)) {
            case BSON_TYPE_INT32: v = bson_iter_int32(e.it); break;
            case BSON_TYPE_DOUBLE: v = toInt(bson_iter_double(e.it)); break;
            case BSON_TYPE_INT64:
                // Keeps the low 32 bits: 4294967297 becomes 1.
                v = static_cast<int>(static_cast<std::uint32_t>(bson_iter_int64(e.it)));
                break;
            default: v = 0; break;
        }
    }
    void operator()(Element e, double& v) {
        switch (bson_iter_type(e.it)) {
            case BSON_TYPE_DOUBLE: v = bson_iter_double(e.it); break;
            case BSON_TYPE_INT32: v = bson_iter_int32(e.it); break;
            case BSON_TYPE_INT64: v = static_cast<double>(bson_iter_int64(e.it)); break;
            default: v = 0.0; break;
        }
    }
    // The text up to its first NUL.
    void operator()(Element e, std::string& v) {
        // Unlike the numbers, a text or record of the wrong type leaves the member as it was.
        if (bson_iter_type(e.it) != BSON_TYPE_UTF8) return;
        std::uint32_t length = 0;
        const char* text = bson_iter_utf8(e.it, &length);
        v.assign(text, strnlen(text, length));
    }
    // The record is read in full before it replaces the member; an empty
    // document under a name is no record.
    void operator()(Element e, AccountPtr& v) {
        if (bson_iter_type(e.it) != BSON_TYPE_DOCUMENT) return;
        std::uint32_t length = 0;
        const std::uint8_t* data = nullptr;
        bson_iter_document(e.it, &length, &data);
        // Five bytes are the length prefix and the closing zero with nothing between. In the
        // compact form that is an account with each member at its default, so it stays a record.
        if (!compact && length == 5) {
            v.reset();
            return;
        }
        AccountPtr record = boost::make_shared<Account>();
        readDocument(*e.it, compact, *record);
        v.swap(record);
    }
};

// Tries the current element against each member in turn and reads it where the keys match.
template <bool Compact>
struct BsonInOrder {
    bson_iter_t& it;
    BsonReader& reader;
    bool have;  // `it` stands on an element not read yet
    bool onTrack;

    template <std::size_t N, std::size_t P, class T>
    void operator()(const char (&name)[N], const char (&position)[P], T& v) {
        if (!onTrack || !have) return;
        const std::size_t size = Compact ? P - 1 : N - 1;
        // Lengths are compared first, so memcmp stays within both keys.
        if (bson_iter_key_len(&it) != size ||
            std::memcmp(bson_iter_key(&it), Compact ? position : name, size) != 0) {
            // The named form writes every member, so a mismatch means another order and the lookup
            // takes over. In the compact form it may just be a member left out: with keys "0" and
            // "3", members 1 and 2 are passed over and 3 matches.
            if (!Compact) onTrack = false;
            return;
        }
        reader(Element{&it}, v);
        // Advances only after a read, so an unmatched element stays current for the next member or
        // the lookup.
        have = bson_iter_next(&it);
    }
};

template <bool Compact, class T>
void readElements(bson_iter_t& it, T& m) {
    BsonReader reader{Compact};
    BsonInOrder<Compact> walk{it, reader, bson_iter_next(&it), true};
    visitMembers(m, walk);
    if (!walk.have) return;
    // The iterator already stands on an unread element, and advancing first would lose it. Unknown
    // keys are skipped, and a repeated numeric key overwrites the earlier value.
    do {
        const int at = memberAt(m, bson_iter_key(&it), Compact);
        if (at >= 0) readAt(m, at, Element{&it}, reader);
    } while (bson_iter_next(&it));
}

template <class T>
void readDocument(const bson_iter_t& document, bool compact, T& m) {
    bson_iter_t it;
    if (!bson_iter_recurse(&document, &it)) return;
    if (compact) {
        readElements<true>(it, m);
    } else {
        readElements<false>(it, m);
    }
}

// A member whose key is absent keeps the value the caller passed in. Compact documents leave out
// defaults, so m should arrive freshly constructed.
template <class T>
bool decodeWithLibbson(const char* data, std::size_t size, bool compact, T& m) {
    bson_iter_t it;
    if (!bson_iter_init_from_data(&it, reinterpret_cast<const std::uint8_t*>(data), size)) {
        return false;
    }
    if (compact) {
        readElements<true>(it, m);
    } else {
        readElements<false>(it, m);
    }
    return true;
}

// ---- the fixed binary layout

struct BinaryWriter {
    // The next byte to write. There is no bounds check: the buffer must have the size BinarySizer
    // counted.
    char* p;

    template <class V>
    void raw(V v) {
        // Copied bytewise because a number can fall on any address, such as an Int after a
        // one-byte Flag. The bytes keep the machine's own order.
        std::memcpy(p, &v, sizeof v);
        p += sizeof v;
    }
    void put(bool v) { *p++ = v ? 1 : 0; }
    void put(int v) { raw(v); }
    void put(double v) { raw(v); }
    void put(const std::string& v) {
        raw(static_cast<std::uint32_t>(v.size()));
        std::memcpy(p, v.data(), v.size());
        p += v.size();
    }
    void put(const AccountPtr& v) {
        *p++ = v ? 1 : 0;
        if (v) visitMembers(*v, *this);
    }
    template <std::size_t N, std::size_t P, class T>
    void operator()(const char (&)[N], const char (&)[P], const T& v) {
        put(v);
    }
};

// Must count exactly what BinaryWriter puts: a LoginReq of four empty texts is 4 * 4 = 16 bytes.
struct BinarySizer {
    std::size_t bytes = 0;
    void add(bool) { bytes += 1; }
    void add(int) { bytes += 4; }
    void add(double) { bytes += 8; }
    void add(const std::string& v) { bytes += 4 + v.size(); }
    void add(const AccountPtr& v) {
        bytes += 1;
        if (v) visitMembers(*v, *this);
    }
    template <std::size_t N, std::size_t P, class T>
    void operator()(const char (&)[N], const char (&)[P], const T& v) {
        add(v);
    }
};

struct BinaryReader {
    const char* p;
    const char* end;
    bool ok = true;

    // Failure sticks: after one short read, later calls refuse too, so a visit can run to its end
    // without checks between members.
    bool take(std::size_t n) {
        if (!ok || static_cast<std::size_t>(end - p) < n) ok = false;
        return ok;
    }
    template <class V>
    void raw(V& v) {
        if (!take(sizeof v)) return;
        std::memcpy(&v, p, sizeof v);
        p += sizeof v;
    }
    void get(bool& v) {
        if (!take(1)) return;
        v = *p++ != 0;
    }
    void get(int& v) { raw(v); }
    void get(double& v) { raw(v); }
    void get(std::string& v) {
        std::uint32_t size = 0;
        raw(size);
        // If the length itself could not be read, ok is already false and the text stays
        // untouched.
        if (!take(size)) return;
        v.assign(p, size);
        p += size;
    }
    void get(AccountPtr& v) {
        // Starts false, so a missing presence byte resets the record instead of reading one.
        bool present = false;
        get(present);
        if (!present) {
            v.reset();
            return;
        }
        AccountPtr record = boost::make_shared<Account>();
        visitMembers(*record, *this);
        v.swap(record);
    }
    template <std::size_t N, std::size_t P, class T>
    void operator()(const char (&)[N], const char (&)[P], T& v) {
        get(v);
    }
};

template <class T>
BinaryDocument encodeBinary(const T& m) {
    BinarySizer s;
    visitMembers(m, s);
    BinaryDocument out;
    out.data.reset(new char[s.bytes]);
    out.size = s.bytes;
    BinaryWriter w{out.data.get()};
    visitMembers(m, w);
    return out;
}

template <class T>
bool decodeBinary(const char* data, std::size_t size, T& m) {
    BinaryReader r{data, data + size};
    visitMembers(m, r);
    // Leftover bytes are refused as well as missing ones. On false, m may already hold the members
    // read before the failure.
    return r.ok && r.p == r.end;
}

}  // namespace

void libbsonEncode(const LoginReq& m, bool compact, std::string& out) {
    encodeWithLibbson(m, compact, &out);
}
std::size_t libbsonEncodeAndDrop(const LoginReq& m, bool compact) {
    return encodeWithLibbson(m, compact, nullptr);
}
void libbsonEncode(const BusinessResp& m, bool compact, std::string& out) {
    encodeWithLibbson(m, compact, &out);
}
std::size_t libbsonEncodeAndDrop(const BusinessResp& m, bool compact) {
    return encodeWithLibbson(m, compact, nullptr);
}
void libbsonEncode(const DeliveryResp& m, bool compact, std::string& out) {
    encodeWithLibbson(m, compact, &out);
}
std::size_t libbsonEncodeAndDrop(const DeliveryResp& m, bool compact) {
    return encodeWithLibbson(m, compact, nullptr);
}
bool libbsonDecode(const char* data, std::size_t size, bool compact, LoginReq& m) {
    return decodeWithLibbson(data, size, compact, m);
}
bool libbsonDecode(const char* data, std::size_t size, bool compact, BusinessResp& m) {
    return decodeWithLibbson(data, size, compact, m);
}
bool libbsonDecode(const char* data, std::size_t size, bool compact, DeliveryResp& m) {
    return decodeWithLibbson(data, size, compact, m);
}

// This layout has no compact switch: a member at its default is still written.
BinaryDocument binaryEncode(const LoginReq& m) { return encodeBinary(m); }
BinaryDocument binaryEncode(const BusinessResp& m) { return encodeBinary(m); }
BinaryDocument binaryEncode(const DeliveryResp& m) { return encodeBinary(m); }
bool binaryDecode(const char* data, std::size_t size, LoginReq& m) {
    return decodeBinary(data, size, m);
}
bool binaryDecode(const char* data, std::size_t size, BusinessResp& m) {
    return decodeBinary(data, size, m);
}
bool binaryDecode(const char* data, std::size_t size, DeliveryResp& m) {
    return decodeBinary(data, size, m);
}

}  // namespace zvbench
