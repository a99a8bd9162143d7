#include "zelvane/common/account_info.h"

#include <cstdint>
#include <sstream>

#include "zelvane/framework/field_des.h"
#include "zelvane/framework/field_parser.h"
#include "zelvane/framework/type_creator.h"
#include "zelvane/framework/type_manager.h"
#include "zelvane/framework/whole_message.h"
#include "gbk_account_descriptions.h"

namespace zelvane {

StructDes CAccountInfo::s_desc;

CAccountInfo::CAccountInfo() = default;
CAccountInfo::CAccountInfo(const CAccountInfo& other) = default;
CAccountInfo::~CAccountInfo() = default;

CAccountInfo& CAccountInfo::operator=(const CAccountInfo& other) {
    assign(&other);
    return *this;
}

const StructDes& CAccountInfo::getStructDes() const { return s_desc; }

boost::shared_ptr<IData> CAccountInfo::copy() const {
    return boost::shared_ptr<IData>(new CAccountInfo(*this));
}

std::ostringstream& CAccountInfo::toStream(std::ostringstream& os) const {
    os << branchNo << ':' << fundAccount;
    return os;
}

std::ostringstream& CAccountInfo::toLogStream(std::ostringstream& os) const { return os; }

namespace {

const int kStructId = 504;

// One framework field parser per field: account_<name>.
#define ZV_ACCOUNT_FIELD(FieldId, Name, Desc)                                            \
    static_assert(FieldId / 100 == kStructId, "account field " #Name ": not of struct 504"); \
    constexpr char account_##Name##_name[] = #Name;                                      \
    typedef FieldParser<CAccountInfo, std::string, &CAccountInfo::Name, FieldId % 100,   \
                        account_##Name##_name>                                           \
        account_##Name;
#include "zelvane/common/account_info.def"
#undef ZV_ACCOUNT_FIELD

// Whole-record operations, by the parsers' own rules.
typedef WholeMessage<CAccountInfo,
#define ZV_ACCOUNT_FIELD(FieldId, Name, Desc) account_##Name,
#include "zelvane/common/account_info.def"
#undef ZV_ACCOUNT_FIELD
                     EndOfFields>
    RecordWhole;

// The record is not standard-layout, so offsetof does not apply: offsets are
// measured on a real object.
int offsetIn(const CAccountInfo& sample, const std::string& member) {
    return static_cast<int>(reinterpret_cast<std::uintptr_t>(&member) -
                            reinterpret_cast<std::uintptr_t>(&sample));
}

void registerAccountRecord() {
    const CAccountInfo sample;
    StructDes::FieldMap fields;
#define ZV_ACCOUNT_FIELD(FieldId, Name, Desc)                                                \
    fields.insert(std::make_pair(                                                            \
        FieldId, FieldDes(FieldId, EXT_DATA_TYPE_STRING,                                     \
                          std::string(gbk::CAccountInfo_##Name,                              \
                                      sizeof(gbk::CAccountInfo_##Name) - 1),                 \
                          1.0, 0, -1, "0,1,2,3,4,5,6,7,8,9", "std::string",                  \
                          FieldDes::BoolMap(), FieldDes::ListMap(), #Name,                   \
                          account_##Name::make(), offsetIn(sample, sample.Name), false)));
#include "zelvane/common/account_info.def"
#undef ZV_ACCOUNT_FIELD
    // The descriptor is set before the type manager learns of the type.
    const StructDes desc(kStructId, -1, "CAccountInfo", fields, &RecordWhole::ops);
    CAccountInfo::s_desc = desc;
    TypeManager::instance()->registerType(
        desc, boost::shared_ptr<IDataCreator>(new TypeCreator<CAccountInfo>()));
}

// The record's descriptor exists as soon as the library is loaded: messages
// read and write records through it.
struct RegisterAtLoad {
    RegisterAtLoad() { registerAccountRecord(); }
} s_registerAtLoad;

}  // namespace
}  // namespace zelvane
