#pragma once
#include "zelvane/framework/cxx17_required.h"
#if __cplusplus >= 201703L

#include <iosfwd>
#include <string>

#include <boost/shared_ptr.hpp>

#include "zelvane/common/export.h"
#include "zelvane/framework/idata.h"
#include "zelvane/framework/struct_des.h"

namespace zelvane {

// The account a request is made for. Its descriptor is registered by the
// message library when it is loaded, under the struct id of account_info.def.
class ZV_COMMON_API CAccountInfo : public IData {
public:
    CAccountInfo();
    CAccountInfo(const CAccountInfo& other);
    virtual ~CAccountInfo();
    CAccountInfo& operator=(const CAccountInfo& other);

    virtual const StructDes& getStructDes() const;
    virtual boost::shared_ptr<IData> copy() const;
    // The record's key text: branch number and fund account, joined by ':'.
    virtual std::ostringstream& toStream(std::ostringstream& os) const;
    virtual std::ostringstream& toLogStream(std::ostringstream& os) const;

    static StructDes s_desc;

#define ZV_ACCOUNT_RECORD(StructId)
#define ZV_ACCOUNT_FIELD(FieldId, Name, Desc) std::string Name;
#include "zelvane/common/account_info.def"
#undef ZV_ACCOUNT_RECORD
#undef ZV_ACCOUNT_FIELD
};

typedef boost::shared_ptr<CAccountInfo> CAccountInfoPtr;

}  // namespace zelvane

#endif
