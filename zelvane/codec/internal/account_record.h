#pragma once
// The account record's field parsers and whole-record operations, from its
// rows (account_info.def): the one set the record is registered with and the
// record codec writes and reads with; and the record's part of the
// whole-message writers of the messages that hold one.

#include <cstddef>
#include <string>
#include <typeinfo>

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

// More than any document may hold, far from size_t's limit however many
// fields add it.
constexpr std::size_t kWritesItself = std::size_t{1} << 48;

// A record written in place: one of exactly CAccountInfo, whose descriptor
// is CAccountInfo's own (a type-information comparison, where asking for the
// descriptor would be a call). Any other writes itself through its own
// descriptor, with the same bytes where that is CAccountInfo's.
inline bool writtenInPlace(const CAccountInfo& record) {
    return &typeid(record) == &typeid(CAccountInfo);
}

template <class Form>
inline std::size_t valueBytes(const CAccountInfoPtr& v) {
    // Length and terminator: all that no record is written as.
    if (!v) return 5;
    if (!writtenInPlace(*v)) return kWritesItself;
    return 5 + Fields::bytes<Form>(*v);
}

template <class Form>
inline char* put(char* p, const CAccountInfoPtr& v) {
    char* q = p + 4;
    if (v) q = Fields::write<Form>(q, *v);
    *q++ = '\0';
    mongo::DataView(p).writeLE(static_cast<int>(q - p));
    return q;
}

}  // namespace account_record
}  // namespace zelvane
