/*
 * Implements the account record's copying and text output, and registers its type during static
 * initialisation. The field dictionary is expanded twice, once to declare the parsers and once to
 * define registerAccountRecord, which s_registerAtLoad then calls. The descriptor is one static
 * shared by all instances.
 */
#include "zelvane/common/account_info.h"

#include <sstream>

#include "zelvane/messages/pattern/field_parser.h"
#include "zelvane/messages/pattern/type_registrar.h"
#include "zelvane/gbk_descriptions.h"

namespace zelvane {

// Must stay above s_registerAtLoad: statics of one source file are constructed in order of
// definition, so the descriptor exists before registration runs.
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

// Writes nothing, so the account's values do not reach a log through this method.
std::ostringstream& CAccountInfo::toLogStream(std::ostringstream& os) const { return os; }

}  // namespace zelvane

#define ZV_DICTIONARY "zelvane/common/account_info.def"
#include "zelvane/messages/pattern/declare_parsers.inc"
#define ZV_DICTIONARY "zelvane/common/account_info.def"
#define ZV_REGISTRATION registerAccountRecord
#include "zelvane/messages/pattern/register_types.inc"

namespace zelvane {
namespace {

// The record's descriptor exists as soon as the library is loaded: messages
// read and write records through it.
struct RegisterAtLoad {
    RegisterAtLoad() { registerAccountRecord(); }
} s_registerAtLoad;

}  // namespace
}  // namespace zelvane
