#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "framework/export.h"
#include "framework/field_des.h"

namespace zelvane {

namespace detail {
struct FieldIndex;
}

// Descriptor of one message type.
//
// Besides its four inputs it keeps an index derived from the field map once,
// when it is built: the fields in field-id order and a name lookup. The index
// never changes after construction, so copies share it.
class ZV_FRAMEWORK_API StructDes {
public:
    typedef std::map<int, FieldDes> FieldMap;

    // The descriptor of a type that is not registered: struct id -1, no name,
    // no fields.
    StructDes();
    StructDes(int structId, int parentId, std::string name, const FieldMap& fields);

    int structId() const { return m_structId; }
    int parentId() const { return m_parentId; }
    const std::string& name() const { return m_name; }
    const FieldMap& fields() const { return m_fields; }

    // Fields in field-id order; position i is the compact key i.
    const std::vector<FieldDes>& fieldList() const;
    std::size_t fieldCount() const { return fieldList().size(); }
    // Position of the field with this name, or -1.
    int indexOfName(std::string_view name) const;
    // The field with this id, or null.
    const FieldDes* findField(int fieldId) const;

private:
    int m_structId;
    int m_parentId;
    std::string m_name;
    FieldMap m_fields;
    boost::shared_ptr<const detail::FieldIndex> m_index;
};

}  // namespace zelvane
