#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

#include <boost/shared_ptr.hpp>

#include "zelvane/common/account_info.h"
#include "zelvane/common/query_biz_mod.h"
#include "zelvane/framework/field_codec.h"
#include "zelvane/framework/field_des.h"
#include "zelvane/framework/field_parser.h"
#include "zelvane/framework/struct_des.h"
#include "zelvane/framework/type_manager.h"
#include "zelvane/framework/whole_message.h"
#include "zelvane/messages/pattern/dictionary_values.h"
#include "zelvane/framework/type_creator.h"

namespace zelvane {

// What a member's type fixes in its field descriptor.
template <class T>
struct FieldTypeInfo;

#define ZV_FIELD_TYPE_INFO(Type, Code, Text)                 \
    template <>                                              \
    struct FieldTypeInfo<Type> {                             \
        static EXT_DATA_TYPE code() { return Code; }         \
        static const char* typeName() { return Text; }       \
    };
ZV_FIELD_TYPE_INFO(bool, EXT_DATA_TYPE_BOOL, "bool")
ZV_FIELD_TYPE_INFO(int, EXT_DATA_TYPE_INT, "int")
ZV_FIELD_TYPE_INFO(long long, EXT_DATA_TYPE_LONGLONG, "long long")
ZV_FIELD_TYPE_INFO(double, EXT_DATA_TYPE_DOUBLE, "double")
ZV_FIELD_TYPE_INFO(std::string, EXT_DATA_TYPE_STRING, "std::string")
ZV_FIELD_TYPE_INFO(EQueryBizMod, EXT_DATA_TYPE_QUERYBIZMOD, "zelvane::EQueryBizMod")
ZV_FIELD_TYPE_INFO(CAccountInfoPtr, EXT_DATA_TYPE_ACCOUNTINFO, "zelvane::CAccountInfoPtr")
#undef ZV_FIELD_TYPE_INFO

// The part of a registration that does not depend on the message class: one
// copy in the library, however many fields are registered.
class TypeRegistrarBase {
protected:
    TypeRegistrarBase(int structId, int parentId, const char* name, const MessageOps* ops);
    ~TypeRegistrarBase();

    typedef boost::shared_ptr<IFieldParse> (*ParserFactory)();

    void addField(int fieldId, EXT_DATA_TYPE type, const char* description,
                  std::size_t descriptionLength, const char* validList, double version,
                  BoolMapKind flags, const char* typeName, const char* fieldName,
                  ParserFactory makeParser, int offset);
    void addFields(const StructDes::FieldMap& fields);
    void commit(StructDes& target, const boost::shared_ptr<IDataCreator>& creator);

private:
    TypeRegistrarBase(const TypeRegistrarBase&) = delete;
    TypeRegistrarBase& operator=(const TypeRegistrarBase&) = delete;

    const int m_structId;
    const int m_parentId;
    const char* const m_name;
    const MessageOps* const m_ops;
    StructDes::FieldMap m_fields;
};

// Builds and registers the descriptor of message class T: one field
// descriptor per dictionary row, each with a parser object of its own, then
// the type descriptor, which goes into T::s_desc and, with a new creator, to
// the type manager.
template <class T>
class TypeRegistrar : private TypeRegistrarBase {
public:
    // ops: the whole-message operations of T (or of the base whose fields a
    // trade push carries), or null.
    TypeRegistrar(int structId, int parentId, const char* name, const MessageOps* ops = nullptr)
        : TypeRegistrarBase(structId, parentId, name, ops) {}

    template <class Parser>
    void field(int fieldId, const char* description, std::size_t descriptionLength,
               const char* validList, double version, BoolMapKind flags) {
        typedef typename Parser::value_type V;
        addField(fieldId, FieldTypeInfo<V>::code(), description, descriptionLength, validList,
                 version, flags, FieldTypeInfo<V>::typeName(), Parser::name(), &Parser::make,
                 memberOffset(m_sample.*Parser::member()));
    }

    // A trade push carries the fields of its base: copies of the base type's
    // registered descriptors, the same parser objects included.
    template <class Base>
    void inherit() {
        const Base base;
        addFields(base.getFieldDes());
    }

    void commit() {
        TypeRegistrarBase::commit(T::s_desc,
                                  boost::shared_ptr<IDataCreator>(new TypeCreator<T>()));
    }

private:
    // Measured on a real object: the classes are not standard-layout, so
    // offsetof does not apply.
    template <class M>
    int memberOffset(const M& member) const {
        return static_cast<int>(reinterpret_cast<std::uintptr_t>(&member) -
                                reinterpret_cast<std::uintptr_t>(&m_sample));
    }

    // Destroyed before the field map, after the descriptor built in commit().
    const T m_sample;
};

}  // namespace zelvane
