#pragma once
#include "zelvane/framework/cxx17_required.h"
#if __cplusplus >= 201703L

#include <boost/shared_ptr.hpp>

#include "zelvane/framework/bson_fwd.h"

namespace zelvane {

class IData;

// Factory of one message type, kept by the type manager under its struct id.
// Like IFieldParse it has no virtual destructor and is owned through a shared
// pointer made from its concrete type.
class IDataCreator {
public:
    virtual boost::shared_ptr<IData> createFromBsonV1(bson::BSONObjIterator& it) const = 0;
    virtual boost::shared_ptr<IData> createFromBsonV2(bson::BSONObjIterator& it) const = 0;
    virtual boost::shared_ptr<IData> create() const = 0;

protected:
    ~IDataCreator() = default;
};

}  // namespace zelvane

#endif
