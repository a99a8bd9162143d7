#pragma once
// The account record's field parsers and whole-record operations, from its
// rows (account_info.def): the one set the record is registered with and the
// record codec writes and reads with.

#include <string>

#include "zelvane/codec/internal/field_parser.h"
#include "zelvane/codec/internal/whole_message.h"
#include "zelvane/common/account_info.h"

namespace zelvane {
namespace account_record {

#define ZV_ACCOUNT_RECORD(StructId)
// The record's texts start empty, as its class declares them.
#define ZV_ACCOUNT_FIELD(FieldId, Name, Desc)                                                  \
    static_assert(FieldId / 100 == structId, "account field " #Name ": of another struct id"); \
    struct Name##_row {                                                                        \
        static constexpr char name[] = #Name;                                                  \
        static constexpr const char* defaultValue = "";                                        \
    };                                                                                         \
    typedef FieldParser<CAccountInfo, std::string, &CAccountInfo::Name, FieldId % 100,         \
                        Name##_row>                                                            \
        Name##_parser;
#include "zelvane/common/account_info.def"
#undef ZV_ACCOUNT_RECORD
#undef ZV_ACCOUNT_FIELD

typedef WholeMessage<CAccountInfo
#define ZV_ACCOUNT_RECORD(StructId)
#define ZV_ACCOUNT_FIELD(FieldId, Name, Desc) , Name##_parser
#include "zelvane/common/account_info.def"
#undef ZV_ACCOUNT_RECORD
#undef ZV_ACCOUNT_FIELD
                     >
    Fields;

}  // namespace account_record
}  // namespace zelvane
