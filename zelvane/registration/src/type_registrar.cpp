#include "zelvane/registration/internal/type_registrar.h"

namespace zelvane {

TypeRegistrarBase::TypeRegistrarBase(int structId, int parentId, const char* name,
                                     const MessageOps* ops)
    : m_structId(structId), m_parentId(parentId), m_name(name), m_ops(ops) {}

TypeRegistrarBase::~TypeRegistrarBase() {}

void TypeRegistrarBase::addField(int fieldId, EXT_DATA_TYPE type, int nestedStructId,
                                 const char* description, std::size_t descriptionLength,
                                 const char* validList, double version, BoolMapKind flags,
                                 const char* typeName, const char* fieldName,
                                 ParserFactory makeParser, int offset) {
    const boost::shared_ptr<IFieldParse> parser = makeParser();
    FieldDes::BoolMap boolMap;
    if (flags == BoolMapKind::one_true) boolMap[1] = true;
    // A field that holds a message of its own names that message's struct id.
    const FieldDes field(fieldId, type, std::string(description, descriptionLength), version, 0,
                         nestedStructId, validList, typeName, boolMap, FieldDes::ListMap(),
                         fieldName, parser, offset, false);
    // A field id met twice keeps its first descriptor.
    m_fields.insert(std::make_pair(fieldId, field));
}

void TypeRegistrarBase::addFields(const StructDes::FieldMap& fields) {
    m_fields.insert(fields.begin(), fields.end());
}

// The class's descriptor is set before the type manager learns of the type.
void TypeRegistrarBase::commit(StructDes& target, const boost::shared_ptr<IDataCreator>& creator) {
    const StructDes desc(m_structId, m_parentId, m_name, m_fields, m_ops);
    target = desc;
    TypeManager::instance()->registerType(desc, creator);
}

}  // namespace zelvane
