#pragma once
#include "zelvane/framework/cxx17_required.h"
#if __cplusplus >= 201703L

#include <cstddef>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "zelvane/framework/bson_fwd.h"
#include "zelvane/framework/document_form.h"
#include "zelvane/framework/export.h"
#include "zelvane/framework/field_des.h"

namespace zelvane {

class IData;
class IFieldParse;

namespace detail {
struct FieldIndex;
}

// Whole-message forms of the field loops of IData for a descriptor whose
// parsers are exactly those of one message class: the same results and the
// same bytes, in one call instead of one virtual call per field.
struct MessageOps {
    void (*assign)(IData& to, const IData& from);
    bool (*equal)(const IData& a, const IData& b);
    // Every field in the named or the compact form, straight into the
    // builder's buffer; where that cannot be (the document would grow past
    // what the reader accepts, or a member writes itself), through the field
    // loop, appendEachField, which says where a document does not fit.
    void (*appendNamed)(const IData& from, bson::BSONObjBuilder& builder);
    void (*appendCompact)(const IData& from, bson::BSONObjBuilder& builder);
    // Reads the elements from p on while they come in field order under the
    // keys of the named or the compact form, each of its member's own type
    // and well formed before end (the document's terminating byte), and
    // returns the first element it did not read. The bytes need not have
    // been checked: whatever it does not read takes the full check.
    const char* (*fillNamed)(IData& to, const char* p, const char* end);
    const char* (*fillCompact)(IData& to, const char* p, const char* end);
};

// The field loop of IData's writers: one parser call per field of the
// message's descriptor, in the form. A field that does not fit, or a document
// the host's parsers wrote past what the reader accepts, raises
// bson::assertion, and the builder goes back to what it held before the call.
ZV_FRAMEWORK_API void appendEachField(const IData& msg, bson::BSONObjBuilder& builder,
                                      DocumentForm form);

// Descriptor of one message type.
//
// The field map and what is derived from it once, when the descriptor is
// built (the fields in field-id order, their parsers in that order, a name
// lookup), never change after construction, so copies share them.
class ZV_FRAMEWORK_API StructDes {
public:
    typedef std::map<int, FieldDes> FieldMap;

    // The descriptor of a type that is not registered: struct id -1, no name,
    // no fields.
    StructDes();
    StructDes(int structId, int parentId, std::string name, const FieldMap& fields);
    // The same, with the whole-message operations of the class the parsers
    // belong to (static storage; null for none).
    StructDes(int structId, int parentId, std::string name, const FieldMap& fields,
              const MessageOps* ops);
    // Copied, never moved: a move would leave the source without an index.
    StructDes(const StructDes& other) = default;
    StructDes& operator=(const StructDes& other) = default;

    int structId() const { return m_structId; }
    int parentId() const { return m_parentId; }
    const std::string& name() const { return m_name; }
    const FieldMap& fields() const;

    // Fields in field-id order; position i is the compact key i.
    const std::vector<FieldDes>& fieldList() const;
    std::size_t fieldCount() const { return m_fieldCount; }
    // Position of the field with this name, or -1.
    int indexOfName(std::string_view name) const;
    // The field with this id, or null.
    const FieldDes* findField(int fieldId) const;
    // The whole-message operations, or null when the loops over the parsers
    // serve.
    const MessageOps* messageOps() const { return m_ops; }

private:
    friend class IData;
    friend void appendEachField(const IData&, bson::BSONObjBuilder&, DocumentForm);
    // The parser of fieldList()[i] at position i: the field loops of IData
    // walk this instead of the descriptors.
    const IFieldParse* const* parsers() const { return m_parsers; }
    // True for this descriptor and for one that holds at least one field and
    // exactly the same parser objects in the same order (a trade push and its
    // base): messages of both are assigned and compared field by field.
    bool sameFields(const StructDes& other) const;

    int m_structId;
    int m_parentId;
    std::string m_name;
    boost::shared_ptr<const detail::FieldIndex> m_index;
    // Into m_index, which copies share.
    const IFieldParse* const* m_parsers;
    std::size_t m_fieldCount;
    const MessageOps* m_ops;
};

}  // namespace zelvane

#endif
