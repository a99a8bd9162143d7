#pragma once
// One field-parser class per field of every class of the dictionaries, the
// account record's included, and each class's fields as its whole-message
// operations (FieldsOf<Cls>::Whole).

#include "zelvane/codec/internal/field_parser.h"
#include "zelvane/codec/internal/whole_message.h"
#include "zelvane/messages/messages.h"

namespace zelvane {

// The parser <Struct>_<field> of each row, with the row's constants (field
// name, default) in field_rows::<Struct>_<field>.
#define ZV_FIELD_FULL(Cls, FieldId, Type, Name, Desc, Default, Valid, Version, Flags)   \
    namespace field_rows {                                                              \
    struct Cls##_##Name {                                                               \
        static constexpr char name[] = #Name;                                           \
        static constexpr auto defaultValue = Default;                                   \
    };                                                                                  \
    }                                                                                   \
    typedef FieldParser<Cls, Type, &Cls::Name, FieldId % 100, field_rows::Cls##_##Name> \
        Cls##_##Name;
#include "zelvane/messages/internal/dictionaries.def"

// A push carries its base's fields, and has none of its own.
#define ZV_MESSAGE(Cls, StructId, KeyForm)        \
    template <>                                   \
    struct FieldsOf<Cls> {                        \
        static constexpr int structId = StructId; \
        typedef WholeMessage < Cls
#define ZV_FIELD_FULL(Cls, FieldId, Type, Name, Desc, Default, Valid, Version, Flags) , Cls##_##Name
#define ZV_END_MESSAGE(Cls) \
    > Whole;                \
    }                       \
    ;
#include "zelvane/messages/internal/dictionaries.def"

}  // namespace zelvane
