#include "zelvane/common/account_info.h"

#include <sstream>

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

}  // namespace zelvane
