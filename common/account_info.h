#pragma once

#include <iosfwd>
#include <string>

#include <boost/shared_ptr.hpp>

#include "zelvane/common/export.h"
#include "zelvane/framework/idata.h"
#include "zelvane/framework/struct_des.h"
#include "zelvane/messages/pattern/dictionary_values.h"

namespace zelvane {

// The account a request is made for. Its descriptor is registered under
// struct id 504 when the library is loaded.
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

#define ZV_FIELD_FULL(Cls, FieldId, Type, Name, Desc, Default, Valid, Version, Flags) \
    Type Name = Default;
#include "zelvane/messages/pattern/dictionary_rows.h"
#include "zelvane/common/account_info.def"
#include "zelvane/messages/pattern/dictionary_rows_end.h"
};

typedef boost::shared_ptr<CAccountInfo> CAccountInfoPtr;

}  // namespace zelvane
