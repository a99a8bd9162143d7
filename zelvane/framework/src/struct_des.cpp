/*
 * Builds the descriptor of a message type and answers lookups of its fields by id, name or
 * position. The constructor fills one index, and the accessors then only read it.
 */
#include "zelvane/framework/struct_des.h"

#include <algorithm>
#include <functional>
#include <utility>

namespace zelvane {
namespace detail {

// A position means the same field in ordered, parsers and byName. It follows ascending field ids:
// ids 3, 7 and 12 get positions 0, 1 and 2.
struct FieldIndex {
    StructDes::FieldMap fields;
    std::vector<FieldDes> ordered;
    std::vector<const IFieldParse*> parsers;
    // The transparent comparison lets indexOfName search with a string_view without building a
    // string.
    std::map<std::string, int, std::less<> > byName;
};

}  // namespace detail

StructDes::StructDes() : StructDes(-1, -1, std::string(), FieldMap(), nullptr) {}

StructDes::StructDes(int structId, int parentId, std::string name, const FieldMap& fields)
    : StructDes(structId, parentId, std::move(name), fields, nullptr) {}

StructDes::StructDes(int structId, int parentId, std::string name, const FieldMap& fields,
                     const MessageOps* ops)
    : m_structId(structId), m_parentId(parentId), m_name(std::move(name)), m_ops(ops) {
    boost::shared_ptr<detail::FieldIndex> index(new detail::FieldIndex);
    index->fields = fields;
    index->ordered.reserve(fields.size());
    index->parsers.reserve(fields.size());
    for (FieldMap::const_iterator it = fields.begin(); it != fields.end(); ++it) {
        // A name that occurs twice keeps its first field.
        index->byName.emplace(it->second.fieldName(), static_cast<int>(index->ordered.size()));
        index->ordered.push_back(it->second);
        // The plain pointer stays valid because the field copies in this same index hold the
        // parser.
        index->parsers.push_back(it->second.parser().get());
    }
    m_index = index;
    // Taken after the loop, when the vector no longer grows; m_index keeps the array alive.
    m_parsers = index->parsers.data();
    m_fieldCount = index->parsers.size();
}

const StructDes::FieldMap& StructDes::fields() const { return m_index->fields; }

const std::vector<FieldDes>& StructDes::fieldList() const { return m_index->ordered; }

// Returns a position, not a field id, or -1 for an unknown name.
int StructDes::indexOfName(std::string_view name) const {
    std::map<std::string, int, std::less<> >::const_iterator it = m_index->byName.find(name);
    return it == m_index->byName.end() ? -1 : it->second;
}

const FieldDes* StructDes::findField(int fieldId) const {
    FieldMap::const_iterator it = m_index->fields.find(fieldId);
    return it == m_index->fields.end() ? nullptr : &it->second;
}

// Parsers are compared by address, so descriptors match when they use the same parser objects in
// the same order, whatever their names or ids.
bool StructDes::sameFields(const StructDes& other) const {
    if (this == &other || m_index == other.m_index) return true;
    // Two descriptors without fields say nothing about their messages' types.
    return m_fieldCount > 0 && m_fieldCount == other.m_fieldCount &&
           std::equal(m_parsers, m_parsers + m_fieldCount, other.m_parsers);
}

}  // namespace zelvane
