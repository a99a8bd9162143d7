/*
 * Builds a type's descriptor and answers lookups by position, name and field id. The constructor
 * derives the index from its own copy of the field map; afterwards it is only read. A
 * default-constructed descriptor has no index, which the lookups treat as having no fields.
 */
#include "framework/struct_des.h"

#include <functional>
#include <utility>

namespace zelvane {
namespace detail {

// byName holds positions in ordered. The transparent std::less<> lets a string_view be looked up
// without building a string.
struct FieldIndex {
    std::vector<FieldDes> ordered;
    std::map<std::string, int, std::less<> > byName;
};

}  // namespace detail

namespace {

const std::vector<FieldDes>& noFields() {
    static const std::vector<FieldDes> empty;
    return empty;
}

}  // namespace

StructDes::StructDes() : m_structId(-1), m_parentId(-1) {}

StructDes::StructDes(int structId, int parentId, std::string name, const FieldMap& fields)
    : m_structId(structId), m_parentId(parentId), m_name(std::move(name)), m_fields(fields) {
    boost::shared_ptr<detail::FieldIndex> index(new detail::FieldIndex);
    index->ordered.reserve(m_fields.size());
    // The map iterates by ascending key, so field ids 3, 7 and 9 get positions 0, 1 and 2.
    for (FieldMap::const_iterator it = m_fields.begin(); it != m_fields.end(); ++it) {
        // A name that occurs twice keeps its first field.
        index->byName.emplace(it->second.fieldName(), static_cast<int>(index->ordered.size()));
        index->ordered.push_back(it->second);
    }
    m_index = index;
}

const std::vector<FieldDes>& StructDes::fieldList() const {
    return m_index ? m_index->ordered : noFields();
}

int StructDes::indexOfName(std::string_view name) const {
    if (!m_index) return -1;
    std::map<std::string, int, std::less<> >::const_iterator it = m_index->byName.find(name);
    return it == m_index->byName.end() ? -1 : it->second;
}

const FieldDes* StructDes::findField(int fieldId) const {
    FieldMap::const_iterator it = m_fields.find(fieldId);
    return it == m_fields.end() ? nullptr : &it->second;
}

}  // namespace zelvane
