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
// message library when it is loaded, from its rows in account_info.def.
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

    // Its members, from its rows: texts that start empty.
#define ZV_MESSAGE(Cls, StructId, KeyForm)
#define ZV_FIELD(Cls, FieldId, Type, Name, Desc) Type Name;
#define ZV_END_MESSAGE(Cls)
#include "zelvane/common/account_info.def"
#undef ZV_MESSAGE
#undef ZV_FIELD
#undef ZV_END_MESSAGE
};

typedef boost::shared_ptr<CAccountInfo> CAccountInfoPtr;

}  // namespace zelvane

#endif
