#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

#include <boost/shared_ptr.hpp>

#include "zelvane/framework/ext_data_type.h"
#include "zelvane/framework/field_des.h"
#include "zelvane/framework/field_parse.h"
#include "zelvane/framework/struct_des.h"
#include "zelvane/framework/type_manager.h"
#include "zelvane/messages/pattern/dictionary_values.h"
#include "zelvane/registration/internal/type_creator.h"

namespace zelvane {

// The part of a registration that does not depend on the message class: one
// copy in the library, however many fields are registered.
class TypeRegistrarBase {
protected:
    TypeRegistrarBase(int structId, int parentId, const char* name, const MessageOps* ops);
    ~TypeRegistrarBase();

    typedef boost::shared_ptr<IFieldParse> (*ParserFactory)();

    void addField(int fieldId, EXT_DATA_TYPE type, int nestedStructId, const char* description,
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

// Builds and registers the descriptor of class T (a message, or the account
// record): one field descriptor per dictionary row, each with a parser object
// of its own, then the type descriptor, which goes into T::s_desc and, with a
// new creator, to the type manager.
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
        typedef typename Parser::Codec Codec;
        addField(fieldId, Codec::code, Codec::nestedStructId, description, descriptionLength,
                 validList, version, flags, Codec::typeName, Parser::name(), &Parser::make,
                 memberOffset(m_sample.*Parser::member()));
    }

    // A trade push carries the fields of its base: copies of the base type's
    // registered descriptors, the same parser objects included.
    template <class Base>
    void inherit() {
        addFields(Base::s_desc.fields());
    }

    void commit() {
        TypeRegistrarBase::commit(T::s_desc, boost::shared_ptr<IDataCreator>(new TypeCreator<T>()));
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
