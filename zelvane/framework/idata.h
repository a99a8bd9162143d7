#pragma once
#include "zelvane/framework/cxx17_required.h"
#if __cplusplus >= 201703L

#include <cstddef>
#include <iosfwd>
#include <map>
#include <string>

#include <boost/shared_ptr.hpp>

#include "zelvane/framework/bson_fwd.h"
#include "zelvane/framework/document_form.h"
#include "zelvane/framework/export.h"

namespace zelvane {

class FieldDes;
class StructDes;

// True when a document key is a compact key (a field's position) rather than
// a field name: a name never starts with a digit.
inline bool isCompactKey(const char* key) { return key[0] >= '0' && key[0] <= '9'; }

// Base of every message. It knows nothing of the members of its subclasses:
// all field work goes through the parsers of the descriptor that
// getStructDes() returns.
class ZV_FRAMEWORK_API IData {
public:
    // Inline, like the rest of the copy and the destruction of every message,
    // which the compiler writes member by member.
    IData() {}
    // Copies the base text and nothing else of the framework's state; an
    // empty text, the usual case, costs no copy.
    IData(const IData& other) {
        if (!other.m_baseText.empty()) m_baseText = other.m_baseText;
    }
    virtual ~IData() {}

    virtual const StructDes& getStructDes() const = 0;
    virtual boost::shared_ptr<IData> copy() const = 0;
    virtual std::ostringstream& toStream(std::ostringstream& os) const = 0;
    virtual std::ostringstream& toLogStream(std::ostringstream& os) const = 0;
    // Named form of the fields, appended to a caller's builder.
    virtual void appendElementsWithNoTypeIdWithBson(bson::BSONObjBuilder& builder) const;
    // A document of the named form led by the struct id under "_typeId".
    virtual bson::BSONObj toBsonWithBson() const;
    // Member offset of a registered field, or -1 for an unknown field id.
    virtual int getOffset(int fieldId) const;
    // True when other is a message of the same type, or of a type with the
    // very same fields (a trade push and its base), whose every registered
    // field equals this one's.
    virtual bool isEqual(const IData* other) const;

    // Makes every registered field equal to other's. Other must be a message
    // of the same type or of one with the very same fields (a trade push and
    // its base); anything else raises std::invalid_argument and changes
    // nothing.
    void assign(const IData* other);

    // Named form (keyed by field name) and compact form (keyed by position,
    // fields at their default left out).
    void appendElements(bson::BSONObjBuilder& builder) const;
    void appendElements_v2(bson::BSONObjBuilder& builder) const;

    // Fill from a document. Field names and compact keys are both understood
    // in either form (a name never starts with a digit), an embedded record's
    // included. Unknown keys are skipped. bsonValueFromObj checks the whole
    // object first (validateDocument) and raises bson::assertion before any
    // field changes, then reads it as the named form; the iterator forms read
    // a document already checked, _v1 as the named form, _v2 as the compact
    // one (DocumentForm says what that changes: nothing in what is read).
    void bsonValueFromObj(const bson::BSONObj& obj);
    void bsonValueFromObj_v1(bson::BSONObjIterator& it);
    void bsonValueFromObj_v2(bson::BSONObjIterator& it);

    const std::map<int, FieldDes>& getFieldDes() const;

    const std::string& baseText() const { return m_baseText; }
    void setBaseText(const std::string& text) { m_baseText = text; }

protected:
    IData& operator=(const IData&) = default;

private:
    friend class TypeManager;
    void fillFrom(bson::BSONObjIterator& it, DocumentForm form);
    // The elements from p to end, the terminating byte of a document already
    // checked.
    void fillFromValid(DocumentForm form, const char* p, const char* end);
    // Checks and reads bytes from outside in one walk: the elements from
    // data + 4 to end, the terminating byte of a document whose frame is
    // checked; offsets in errors count from data. Raises bson::assertion at
    // the first malformed element, having changed only the fields before it:
    // for a new message only.
    void fillCheckingBytes(DocumentForm form, const char* data, const char* end);
    void readEachElement(const StructDes& desc, const char* p, const char* end);
    void readEachElement(bson::BSONObjIterator& it);
    void readEachElementChecking(const StructDes& desc, const char* data, const char* p,
                                 const char* end);
    void readElement(const StructDes& desc, const bson::BSONElement& element, std::size_t& cursor);

    std::string m_baseText;
};

}  // namespace zelvane

#endif
