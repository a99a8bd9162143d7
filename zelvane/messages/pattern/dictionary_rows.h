#include "zelvane/framework/cxx17_required.h"
#if __cplusplus >= 201703L
// Row macros of a data dictionary (.def file): their defaults, for those the
// includer leaves undefined. No include guard: a dictionary includes this at
// its top and dictionary_rows_end.h at its bottom, so that whoever expands it
// defines the row macros it needs and includes the dictionary once.
//
// A link's dictionary lists the link's types in struct-id order:
//
//   ZV_LINK(Prefix)                          the link, its classes named
//                                            Prefix...,
//   ZV_MESSAGE(Class, StructId, KeyForm)     a message class with fields,
//     ZV_FIELD(Class, FieldId, Type, Name, "description")
//     ...                                    one row per member, in order,
//   ZV_END_MESSAGE(Class)
//   ZV_PUSH(Class, StructId, Base, BaseStructId)
//                                            a class without fields of its
//                                            own that carries Base's fields.
//   ZV_END_LINK(Prefix)
//
// FieldId is struct id x 100 + field number; descriptions are UTF-8 here and
// GBK once registered. KeyForm is EmptyKey, AccountKey, DeliveryKey or
// FundFlowKey. Rows that depart from the general rules say how:
//
//   ZV_FIELD_VALID(Class, FieldId, Type, Name, "description", "valid list")
//   ZV_FIELD_DEFAULT(Class, FieldId, Type, Name, "description", default)
//   ZV_FIELD_FULL(Class, FieldId, Type, Name, "description", default,
//                 "valid list", version, flags)     flags: none or one_true
//
// Macros the includer leaves undefined expand to nothing, and the short row
// forms to ZV_FIELD_FULL. The account record's rows (common/account_info.def)
// are a class of the same rows, whose key form RecordKey says that its class
// is its own library's.

#ifndef ZV_LINK
#define ZV_LINK(Prefix)
#endif
#ifndef ZV_END_LINK
#define ZV_END_LINK(Prefix)
#endif
#ifndef ZV_MESSAGE
#define ZV_MESSAGE(Cls, StructId, KeyForm)
#endif
#ifndef ZV_END_MESSAGE
#define ZV_END_MESSAGE(Cls)
#endif
#ifndef ZV_PUSH
#define ZV_PUSH(Cls, StructId, Base, BaseStructId)
#endif
#ifndef ZV_FIELD_FULL
#define ZV_FIELD_FULL(Cls, FieldId, Type, Name, Desc, Default, Valid, Version, Flags)
#endif
#ifndef ZV_FIELD
#define ZV_FIELD(Cls, FieldId, Type, Name, Desc) \
    ZV_FIELD_FULL(Cls, FieldId, Type, Name, Desc, ZV_UNSET(Type), ZV_VALID_ALL, 1.0, none)
#endif
#ifndef ZV_FIELD_VALID
#define ZV_FIELD_VALID(Cls, FieldId, Type, Name, Desc, Valid) \
    ZV_FIELD_FULL(Cls, FieldId, Type, Name, Desc, ZV_UNSET(Type), Valid, 1.0, none)
#endif
#ifndef ZV_FIELD_DEFAULT
#define ZV_FIELD_DEFAULT(Cls, FieldId, Type, Name, Desc, Default) \
    ZV_FIELD_FULL(Cls, FieldId, Type, Name, Desc, Default, ZV_VALID_ALL, 1.0, none)
#endif

#endif
