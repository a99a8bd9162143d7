#include "zelvane/framework/idata.h"

#include <cstring>
#include <sstream>
#include <stdexcept>
#include <type_traits>

#include "zelvane/framework/bson.h"
#include "zelvane/framework/bson_validate.h"
#include "zelvane/framework/field_parse.h"
#include "zelvane/framework/internal/raw_documents.h"
#include "zelvane/framework/struct_des.h"

namespace zelvane {

namespace {

// A compact key is the decimal position of a field: digits only, no sign, no
// leading zero. Anything else, or a position past the last field, is no key
// of this type.
bool parseCompactKey(const char* key, std::size_t fieldCount, std::size_t& pos) {
    if (key[0] == '0') {
        pos = 0;
        return key[1] == '\0' && fieldCount > 0;
    }
    std::size_t value = 0;
    for (const char* p = key; *p != '\0'; ++p) {
        if (*p < '0' || *p > '9') return false;
        value = value * 10 + static_cast<std::size_t>(*p - '0');
        if (value >= fieldCount) return false;
    }
    pos = value;
    return true;
}

bool sameName(const std::string& name, const char* key, std::size_t keyLength) {
    return name.size() == keyLength && std::memcmp(name.data(), key, keyLength) == 0;
}

}  // namespace

void IData::appendElementsWithNoTypeIdWithBson(bson::BSONObjBuilder& builder) const {
    appendElements(builder);
}

bson::BSONObj IData::toBsonWithBson() const {
    bson::BSONObjBuilder builder;
    builder.append("_typeId", getStructDes().structId());
    appendElements(builder);
    return builder.obj();
}

int IData::getOffset(int fieldId) const {
    const FieldDes* field = getStructDes().findField(fieldId);
    return field ? field->offset() : -1;
}

bool IData::isEqual(const IData* other) const {
    if (other == nullptr) return false;
    const StructDes& desc = getStructDes();
    if (!desc.sameFields(other->getStructDes())) return false;
    if (const MessageOps* ops = desc.messageOps()) return ops->equal(*this, *other);
    const IFieldParse* const* parsers = desc.parsers();
    const std::size_t count = desc.fieldCount();
    for (std::size_t i = 0; i < count; ++i) {
        if (!parsers[i]->isEqual(this, other)) return false;
    }
    return true;
}

void IData::assign(const IData* other) {
    if (other == this) return;
    if (other == nullptr) throw std::invalid_argument("IData::assign: no source message");
    const StructDes& desc = getStructDes();
    if (!desc.sameFields(other->getStructDes())) {
        throw std::invalid_argument("IData::assign: the source is a message of another type");
    }
    if (const MessageOps* ops = desc.messageOps()) {
        ops->assign(*this, *other);
        return;
    }
    const IFieldParse* const* parsers = desc.parsers();
    const std::size_t count = desc.fieldCount();
    for (std::size_t i = 0; i < count; ++i) parsers[i]->assign(this, other);
}

namespace {

[[noreturn]] __attribute__((noinline)) void refuseFields(const StructDes& desc, std::size_t size) {
    std::ostringstream text;
    text << "cannot write the fields of " << desc.name() << " (struct id " << desc.structId()
         << "): the document would hold " << size << " bytes, more than the " << kMaxDocumentSize
         << " the library reads";
    throw mongo::MsgAssertionException(10334, text.str());
}

// The field loop is out of line, so that the whole-message writer it stands
// behind costs no more than a call. A host's parser may write through the
// builder without asking for room, so the document's size is checked once
// after the loop: past what the reader accepts, the builder goes back and the
// write raises.
template <class Field>
__attribute__((noinline)) void writeEachField(const StructDes& desc,
                                              const IFieldParse* const* parsers,
                                              bson::BSONObjBuilder& builder, Field field) {
    const std::size_t count = desc.fieldCount();
    writeOrRestore(builder, [&](bson::BSONObjBuilder& b) {
        for (std::size_t i = 0; i < count; ++i) field(*parsers[i], b);
        const std::size_t size = documentSizeSoFar(b);
        if (size > kMaxDocumentSize) refuseFields(desc, size);
    });
}

}  // namespace

void appendEachField(const IData& msg, bson::BSONObjBuilder& builder, DocumentForm form) {
    const StructDes& desc = msg.getStructDes();
    if (form == DocumentForm::Named) {
        writeEachField(
            desc, desc.parsers(), builder,
            [&msg](const IFieldParse& parser, bson::BSONObjBuilder& b) { parser.toBson(b, &msg); });
    } else {
        const bool force = false;
        writeEachField(desc, desc.parsers(), builder,
                       [&msg, &force](const IFieldParse& parser, bson::BSONObjBuilder& b) {
                           parser.toBsonIfChanged(b, &msg, force);
                       });
    }
}

// The descriptor's whole-message writer where it has one, which falls back on
// the field loop itself: both ways end in a call that is the writer's last.
void IData::appendElements(bson::BSONObjBuilder& builder) const {
    if (const MessageOps* ops = getStructDes().messageOps()) {
        return ops->appendNamed(*this, builder);
    }
    appendEachField(*this, builder, DocumentForm::Named);
}

void IData::appendElements_v2(bson::BSONObjBuilder& builder) const {
    if (const MessageOps* ops = getStructDes().messageOps()) {
        return ops->appendCompact(*this, builder);
    }
    appendEachField(*this, builder, DocumentForm::Compact);
}

void IData::bsonValueFromObj(const bson::BSONObj& obj) {
    // The object may hold bytes nobody has checked (the driver's constructor
    // looks only at the length). Check them all before the first field
    // changes, so that a bad document leaves the message as it was.
    validateDocument(obj.objdata(), static_cast<std::size_t>(obj.objsize()));
    bson::BSONObjIterator it(obj);
    fillFrom(it, DocumentForm::Named);
}

void IData::bsonValueFromObj_v1(bson::BSONObjIterator& it) { fillFrom(it, DocumentForm::Named); }

void IData::bsonValueFromObj_v2(bson::BSONObjIterator& it) { fillFrom(it, DocumentForm::Compact); }

const std::map<int, FieldDes>& IData::getFieldDes() const { return getStructDes().fields(); }

namespace {

// Where an iterator stands and where its document ends. The iterator holds
// just these two pointers; their order is checked against what it reports,
// and anything unexpected leaves the caller on the element-by-element path.
bool iteratorBounds(bson::BSONObjIterator& it, const char*& pos, const char*& end) {
    static_assert(std::is_trivially_copyable<bson::BSONObjIterator>::value &&
                      sizeof(bson::BSONObjIterator) == 2 * sizeof(const char*),
                  "an iterator is a position and an end");
    const char* fields[2];
    std::memcpy(fields, &it, sizeof fields);
    if (fields[0] != (*it).rawdata() || fields[1] < fields[0] || *fields[1] != mongo::EOO) {
        return false;
    }
    pos = fields[0];
    end = fields[1];
    return true;
}

}  // namespace

// One element: the field it names gets it; unknown keys are skipped. Named
// keys are tried against the field after the last one read first.
void IData::readElement(const StructDes& desc, const bson::BSONElement& element,
                        std::size_t& cursor) {
    const std::size_t count = desc.fieldCount();
    const char* key = element.fieldName();
    std::size_t pos;
    if (isCompactKey(key)) {
        if (!parseCompactKey(key, count, pos)) return;
    } else {
        const std::size_t length = static_cast<std::size_t>(element.fieldNameSize() - 1);
        if (cursor < count && sameName(desc.fieldList()[cursor].fieldName(), key, length)) {
            pos = cursor;
        } else {
            const int found = desc.indexOfName(std::string_view(key, length));
            if (found < 0) return;
            pos = static_cast<std::size_t>(found);
        }
    }
    desc.parsers()[pos]->fromBson(this, element);
    cursor = pos + 1;
}

namespace {

typedef const char* (*Reader)(IData& to, const char* p, const char* end);

// The class's own reader of the form.
inline Reader readerOf(const MessageOps& ops, DocumentForm form) {
    return form == DocumentForm::Named ? ops.fillNamed : ops.fillCompact;
}

}  // namespace

// The elements from p to end, one by one, from a document already checked.
// Out of line, so that the path of the class's own reader keeps to a few
// registers.
__attribute__((noinline)) void IData::readEachElement(const StructDes& desc, const char* p,
                                                      const char* end) {
    std::size_t cursor = 0;
    while (p < end) {
        const bson::BSONElement element(p);
        readElement(desc, element, cursor);
        p += element.size();
    }
}

// One pass over the elements, in document order. Documents written by the
// library come in field order: the class's own reader of the form takes them
// as far as they do, and whatever follows goes element by element. Inline in
// the iterator form, where a call costs as much as a short message's fields.
__attribute__((always_inline)) inline void IData::fillFromValid(DocumentForm form, const char* p,
                                                                const char* end) {
    const StructDes& desc = getStructDes();
    if (const MessageOps* ops = desc.messageOps(); ops != nullptr) {
        p = readerOf(*ops, form)(*this, p, end);
        if (p >= end) return;
    }
    readEachElement(desc, p, end);
}

// An iterator of another make: its elements one by one.
__attribute__((noinline)) void IData::readEachElement(bson::BSONObjIterator& it) {
    const StructDes& desc = getStructDes();
    std::size_t cursor = 0;
    while (it.more()) readElement(desc, it.next(), cursor);
}

void IData::fillFrom(bson::BSONObjIterator& it, DocumentForm form) {
    if (!it.more()) return;
    const char* p;
    const char* end;
    if (!iteratorBounds(it, p, end)) return readEachElement(it);
    // Done with the document, as the element-by-element walk leaves it.
    it = bson::BSONObjIterator(end - 4, end + 1);
    fillFromValid(form, p, end);
}

// The elements from p to end one by one, each checked before it is read.
__attribute__((noinline)) void IData::readEachElementChecking(const StructDes& desc,
                                                              const char* data, const char* p,
                                                              const char* end) {
    std::size_t cursor = 0;
    while (p < end) {
        const char* next = checkElement(data, p, end);
        readElement(desc, bson::BSONElement(p), cursor);
        p = next;
    }
}

void IData::fillCheckingBytes(DocumentForm form, const char* data, const char* end) {
    const StructDes& desc = getStructDes();
    const char* p = data + 4;
    if (const MessageOps* ops = desc.messageOps(); ops != nullptr) {
        p = readerOf(*ops, form)(*this, p, end);
        if (p >= end) return;
    }
    readEachElementChecking(desc, data, p, end);
}

}  // namespace zelvane
