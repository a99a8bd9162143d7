/*
 * Holds the out-of-line half of a message's life: a table from struct id to creator, and the paths
 * by which a message is written, compared and read back. Creators enter the table through
 * registerType, which has to happen before creation by that id can succeed. Creating from a
 * document makes an empty message and calls fill, which runs the class's in-order reader and hands
 * whatever that leaves to readRest. Writing goes through the same descriptor, so a class's
 * descriptor must be filled before its messages are written or read.
 */
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <type_traits>

#include "bench/floor/floor.h"
#include "zelvane/framework/bson_validate.h"

namespace zvfloor {

namespace {

// Static storage starts as all nulls, and null marks a free id. The table borrows its creators and
// never deletes them.
const Creator* g_table[kTableSize];
std::atomic<unsigned long> g_outOfOrder{0};

// A field's position under a compact key (decimal, no leading zero), or -1.
long compactPosition(const char* key, std::size_t count) {
    // Zero is accepted only as the whole key: "0" gives 0, while "07" gives -1.
    if (key[0] == '0') return key[1] == '\0' && count > 0 ? 0 : -1;
    std::size_t value = 0;
    for (const char* p = key; *p != '\0'; ++p) {
        if (*p < '0' || *p > '9') return -1;
        value = value * 10 + static_cast<std::size_t>(*p - '0');
        // Testing after every digit also keeps the sum from overflowing on a long key. With 12
        // fields, "11" gives 11, and "123" stops at 12.
        if (value >= count) return -1;
    }
    return static_cast<long>(value);
}

long namedPosition(const Descriptor& d, const char* key, std::size_t length) {
    for (std::size_t i = 0; i < d.fieldCount; ++i) {
        const Field& f = d.fields[i];
        if (f.nameLength == length && std::memcmp(f.name, key, length) == 0) {
            return static_cast<long>(i);
        }
    }
    return -1;
}

}  // namespace

std::ostringstream& Data::toStream(std::ostringstream& os) const { return os; }
std::ostringstream& Data::toLogStream(std::ostringstream& os) const { return os; }

void Data::appendElementsWithNoTypeIdWithBson(bson::BSONObjBuilder& builder) const {
    appendElements(builder);
}

bson::BSONObj Data::toBsonWithBson() const {
    bson::BSONObjBuilder builder;
    builder.append("_typeId", getStructDes().structId);
    appendElements(builder);
    return builder.obj();
}

int Data::getOffset(int fieldId) const {
    const Descriptor& d = getStructDes();
    for (std::size_t i = 0; i < d.fieldCount; ++i) {
        if (d.fields[i].fieldId == fieldId) return static_cast<int>(d.fields[i].offset);
    }
    return -1;
}

// The same type and the same named document.
bool Data::isEqual(const Data* other) const {
    // Each class has one static descriptor, so comparing addresses compares classes.
    if (other == nullptr || &other->getStructDes() != &getStructDes()) return false;
    bson::BSONObjBuilder mine, theirs;
    appendElements(mine);
    other->appendElements(theirs);
    // Only the written fields count: messages that differ just in base text are equal, while 0.0
    // and -0.0 in a double are not.
    return mine.obj().binaryEqual(theirs.obj());
}

void Data::appendElements(bson::BSONObjBuilder& builder) const {
    getStructDes().appendNamed(*this, builder);
}

void Data::appendElements_v2(bson::BSONObjBuilder& builder) const {
    getStructDes().appendCompact(*this, builder);
}

void Data::fill(bson::BSONObjIterator& it) {
    if (!it.more()) return;
    // The iterator is its position and its end, the document's terminating
    // byte.
    static_assert(std::is_trivially_copyable<bson::BSONObjIterator>::value &&
                      sizeof(bson::BSONObjIterator) == 2 * sizeof(const char*),
                  "an iterator is a position and an end");
    const char* bounds[2];
    std::memcpy(bounds, &it, sizeof bounds);
    const char* p = bounds[0];
    const char* const end = bounds[1];
    // Either kind of key in either form: the first key says which.
    const Descriptor& d = getStructDes();
    // The key starts one byte past the element's type byte; the more() test above ensures there is
    // an element to look at.
    p = (isCompactKey(p + 1) ? d.fillCompact : d.fillNamed)(*this, p, end);
    if (p < end) readRest(*this, nullptr, p, end, 1);
    // The constructor skips a four-byte length and steps back over the terminator, so these
    // arguments put both position and end at end, and more() turns false.
    it = bson::BSONObjIterator(end - 4, end + 1);
}

void readRest(Data& m, const char* base, const char* p, const char* end, int depth) {
    const Descriptor& d = m.getStructDes();
    while (p < end) {
        g_outOfOrder.fetch_add(1, std::memory_order_relaxed);
        // Found before the value is read, so the walk moves on even when the element is skipped or
        // its read returns null.
        const char* next = base != nullptr ? zelvane::checkElement(base, p, end, depth)
                                           : p + bson::BSONElement(p).size();
        const char* key = p + 1;
        const std::size_t length = std::strlen(key);
        const bool named = !isCompactKey(key);
        const long at = named ? namedPosition(d, key, length) : compactPosition(key, d.fieldCount);
        if (at >= 0) {
            const Field& f = d.fields[at];
            if (*p == f.elementType) {
                // A null result is ignored, as a failed read leaves the member as it was. When a
                // key occurs twice, the later readable value wins. The last argument matters for
                // records: an empty document under a name clears the pointer, under a position it
                // makes a default record.
                f.read(reinterpret_cast<char*>(&m) + f.offset, key + length + 1, end, named);
            }
        }
        p = next;
    }
}

unsigned long elementsReadOutOfOrder() { return g_outOfOrder.load(std::memory_order_relaxed); }

// Called before the builder grows, so its contents are unchanged when this throws.
void refuse(bson::BSONObjBuilder& builder, std::size_t bytes) {
    std::ostringstream text;
    text << "cannot write " << bytes << " more bytes into a document of " << builder.len()
         << " bytes: more than the " << zelvane::kMaxDocumentSize << " the library reads";
    throw mongo::MsgAssertionException(10334, text.str());
}

void registerType(int structId, const Creator* creator) {
    if (structId < 0 || structId >= kTableSize || g_table[structId] != nullptr) {
        std::fprintf(stderr, "floor: struct id %d outside the table or taken twice\n", structId);
        std::abort();
    }
    g_table[structId] = creator;
}

boost::shared_ptr<Data> createFromBson(int structId, const bson::BSONObj& doc,
                                       zelvane::DocumentForm form) {
    // As unsigned, a negative id becomes a huge one, so a single comparison rejects both ends: -1
    // turns into 4294967295.
    if (static_cast<unsigned>(structId) >= static_cast<unsigned>(kTableSize)) return {};
    const Creator* creator = g_table[structId];
    if (creator == nullptr) return {};
    bson::BSONObjIterator elements(doc);
    return form == zelvane::DocumentForm::Named ? creator->createFromBsonV1(elements)
                                                : creator->createFromBsonV2(elements);
}

boost::shared_ptr<Data> create(int structId) {
    if (static_cast<unsigned>(structId) >= static_cast<unsigned>(kTableSize)) return {};
    const Creator* creator = g_table[structId];
    return creator == nullptr ? boost::shared_ptr<Data>() : creator->create();
}

std::vector<int> structIds() {
    std::vector<int> ids;
    for (int id = 0; id < kTableSize; ++id) {
        if (g_table[id] != nullptr) ids.push_back(id);
    }
    return ids;
}

}  // namespace zvfloor
