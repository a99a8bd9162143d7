#pragma once
// The contract's floor: hand code that carries what the framework's contract
// imposes on a message library and nothing more, to measure the library
// against. What the benchmarks see of it:
//
// - Data, the base of every message, laid out as the framework's IData: a
//   vtable of IData's slots in their order, the base text as its only data
//   member, a copy constructor that copies that text only when it is not
//   empty. Its entry points (appendElements, appendElements_v2, fill) are
//   non-virtual and reach the class only through the virtual getStructDes()
//   and one function pointer of the descriptor it returns.
// - creation by struct id: a direct table (one bounds test, one load), the
//   creator's virtual createFromBsonV1/V2, one make_shared block, then the
//   base's fill.
//
// Like the library it stands beside, it is two shared libraries: the base
// (zv_floor_base, this header's functions, where the framework's own are) and
// the message classes (zv_floor_messages), made from the data dictionaries by
// bench/floor/classes.h and registered when that library is loaded.

#include <cstddef>
#include <iosfwd>
#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "zelvane/framework/bson.h"
#include "zelvane/framework/type_manager.h"

#define ZVF_API __attribute__((visibility("default")))

namespace zvfloor {

class Data;

// A compact key is a position in decimal; no field name starts with a digit.
inline bool isCompactKey(const char* key) { return key[0] >= '0' && key[0] <= '9'; }

// Where a class writes and reads its fields, in one call each.
typedef void (*AppendFn)(const Data& from, bson::BSONObjBuilder& builder);
// Reads the elements from p on while they come in field order under the keys
// of one form, each of its member's type and well formed before end (the
// document's terminating byte); returns the first element not read.
typedef const char* (*FillFn)(Data& to, const char* p, const char* end);
// A member's value at v, of the member's own BSON type, read into member
// when it is well formed before end; null otherwise. namedKey: the element
// stood under a field name.
typedef const char* (*ReadFn)(void* member, const char* v, const char* end, bool namedKey);

// A field, for the reads of elements that come out of field order.
struct Field {
    int fieldId;
    const char* name;
    std::size_t nameLength;
    char elementType;
    std::ptrdiff_t offset;  // of the member in the message
    ReadFn read;
};

struct Descriptor {
    AppendFn appendNamed = nullptr;
    AppendFn appendCompact = nullptr;
    FillFn fillNamed = nullptr;
    FillFn fillCompact = nullptr;
    int structId = -1;
    const char* name = "";
    const Field* fields = nullptr;
    std::size_t fieldCount = 0;
};

class ZVF_API Data {
public:
    Data() {}
    Data(const Data& other) {
        if (!other.m_baseText.empty()) m_baseText = other.m_baseText;
    }
    virtual ~Data() {}

    virtual const Descriptor& getStructDes() const = 0;
    virtual boost::shared_ptr<Data> copy() const = 0;
    // The slots below are the framework's; the floor is measured on none of
    // them.
    virtual std::ostringstream& toStream(std::ostringstream& os) const;
    virtual std::ostringstream& toLogStream(std::ostringstream& os) const;
    virtual void appendElementsWithNoTypeIdWithBson(bson::BSONObjBuilder& builder) const;
    virtual bson::BSONObj toBsonWithBson() const;
    virtual int getOffset(int fieldId) const;
    virtual bool isEqual(const Data* other) const;

    void appendElements(bson::BSONObjBuilder& builder) const;
    void appendElements_v2(bson::BSONObjBuilder& builder) const;
    // Every element of the iterator's document, which is taken as checked;
    // the iterator is left at its end.
    void fill(bson::BSONObjIterator& it);

    const std::string& baseText() const { return m_baseText; }
    void setBaseText(const std::string& text) { m_baseText = text; }

protected:
    Data& operator=(const Data&) = default;

private:
    std::string m_baseText;
};

class Creator {
public:
    virtual boost::shared_ptr<Data> createFromBsonV1(bson::BSONObjIterator& it) const = 0;
    virtual boost::shared_ptr<Data> createFromBsonV2(bson::BSONObjIterator& it) const = 0;
    virtual boost::shared_ptr<Data> create() const = 0;

protected:
    Creator() = default;
    Creator(const Creator&) = default;
    Creator& operator=(const Creator&) = default;
    ~Creator() = default;
};

// Struct ids below this go into the direct table.
const int kTableSize = 1 << 15;

// Keeps the creator (static storage) under its struct id; aborts on an id
// outside the table or one already taken.
ZVF_API void registerType(int structId, const Creator* creator);
ZVF_API boost::shared_ptr<Data> createFromBson(int structId, const bson::BSONObj& doc,
                                               zelvane::DocumentForm form);
// A message at its defaults, or an empty pointer for an unknown id.
ZVF_API boost::shared_ptr<Data> create(int structId);
// Registered struct ids, ascending.
ZVF_API std::vector<int> structIds();

// The elements from p to end that the in-order read left, element by element
// through the keys: those of their member's own type are read, the others
// skipped. base null: a document already checked; otherwise every element is
// checked as the framework's validator does, nested `depth` deep, offsets
// counted from base, raising bson::assertion.
ZVF_API void readRest(Data& m, const char* base, const char* p, const char* end, int depth);
// The elements readRest has taken so far, in this process: none, for a
// document in field order.
ZVF_API unsigned long elementsReadOutOfOrder();
// In zv_floor_messages: a call keeps that library linked, and so every class
// registered.
ZVF_API void useMessages();

// Raises bson::assertion: a document of `bytes` more bytes does not fit.
[[noreturn]] ZVF_API void refuse(bson::BSONObjBuilder& builder, std::size_t bytes);

}  // namespace zvfloor
