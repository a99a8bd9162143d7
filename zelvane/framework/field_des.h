#pragma once
#include "zelvane/framework/cxx17_required.h"
#if __cplusplus >= 201703L

#include <map>
#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "zelvane/framework/export.h"
#include "zelvane/framework/ext_data_type.h"
#include "zelvane/framework/field_parse.h"

namespace zelvane {

// Descriptor of one field: what a peer needs to know of it on the wire, plus
// the parser that reads and writes the member.
class ZV_FRAMEWORK_API FieldDes {
public:
    typedef std::map<int, bool> BoolMap;
    typedef std::map<std::string, std::vector<std::vector<int> > > ListMap;

    FieldDes(int fieldId, EXT_DATA_TYPE type, std::string description, double version, int firstInt,
             int secondInt, std::string validList, std::string typeName, BoolMap boolMap,
             ListMap listMap, std::string fieldName, boost::shared_ptr<IFieldParse> parser,
             int offset, bool flag);

    int fieldId() const { return m_fieldId; }
    EXT_DATA_TYPE type() const { return m_type; }
    const std::string& description() const { return m_description; }
    double version() const { return m_version; }
    int firstInt() const { return m_firstInt; }
    int secondInt() const { return m_secondInt; }
    const std::string& validList() const { return m_validList; }
    const std::string& typeName() const { return m_typeName; }
    const BoolMap& boolMap() const { return m_boolMap; }
    const ListMap& listMap() const { return m_listMap; }
    const std::string& fieldName() const { return m_fieldName; }
    const boost::shared_ptr<IFieldParse>& parser() const { return m_parser; }
    int offset() const { return m_offset; }
    bool flag() const { return m_flag; }

private:
    int m_fieldId;
    EXT_DATA_TYPE m_type;
    std::string m_description;
    double m_version;
    int m_firstInt;
    int m_secondInt;
    std::string m_validList;
    std::string m_typeName;
    BoolMap m_boolMap;
    ListMap m_listMap;
    std::string m_fieldName;
    boost::shared_ptr<IFieldParse> m_parser;
    int m_offset;
    bool m_flag;
};

}  // namespace zelvane

#endif
