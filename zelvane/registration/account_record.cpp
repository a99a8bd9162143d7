// Registration of the account record, through the registrar of the messages,
// with the field parsers the record codec writes and reads it with.

#include "gbk_account_descriptions.h"
#include "zelvane/codec/internal/account_record.h"
#include "zelvane/messages/pattern/internal/type_registrar.h"

namespace zelvane {
namespace {

void registerAccountRecord() {
    TypeRegistrar<CAccountInfo> registrar(account_record::structId, -1, "CAccountInfo",
                                          &account_record::Fields::ops);
#define ZV_ACCOUNT_RECORD(StructId)
#define ZV_ACCOUNT_FIELD(FieldId, Name, Desc)                                            \
    registrar.field<account_record::Name##_parser>(FieldId, gbk::CAccountInfo_##Name,    \
                                                   sizeof(gbk::CAccountInfo_##Name) - 1, \
                                                   ZV_VALID_ALL, 1.0, BoolMapKind::none);
#include "zelvane/common/account_info.def"
#undef ZV_ACCOUNT_RECORD
#undef ZV_ACCOUNT_FIELD
    registrar.commit();
}

// The record's descriptor exists as soon as the library is loaded: messages
// read and write records through it.
struct RegisterAtLoad {
    RegisterAtLoad() { registerAccountRecord(); }
} s_registerAtLoad;

}  // namespace
}  // namespace zelvane
