/*
 * Builds the description of one message field, which StructDes copies into its index and which
 * supplies the field's name, offset and parser.
 */
#include "zelvane/framework/field_des.h"

#include <utility>

namespace zelvane {

// The arguments are taken by value and moved into place without any check. The parser is held by
// shared pointer, which lets StructDes use its plain address.
FieldDes::FieldDes(int fieldId, EXT_DATA_TYPE type, std::string description, double version,
                   int firstInt, int secondInt, std::string validList, std::string typeName,
                   BoolMap boolMap, ListMap listMap, std::string fieldName,
                   boost::shared_ptr<IFieldParse> parser, int offset, bool flag)
    : m_fieldId(fieldId),
      m_type(type),
      m_description(std::move(description)),
      m_version(version),
      m_firstInt(firstInt),
      m_secondInt(secondInt),
      m_validList(std::move(validList)),
      m_typeName(std::move(typeName)),
      m_boolMap(std::move(boolMap)),
      m_listMap(std::move(listMap)),
      m_fieldName(std::move(fieldName)),
      m_parser(std::move(parser)),
      m_offset(offset),
      m_flag(flag) {}

}  // namespace zelvane
