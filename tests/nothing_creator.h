#pragma once
// A host's creator that makes no message, whatever it is asked.

#include <boost/shared_ptr.hpp>

#include "zelvane/framework/data_creator.h"
#include "zelvane/framework/idata.h"

namespace zvtest {

class NothingCreator final : public zelvane::IDataCreator {
public:
    boost::shared_ptr<zelvane::IData> createFromBsonV1(bson::BSONObjIterator&) const override {
        return boost::shared_ptr<zelvane::IData>();
    }
    boost::shared_ptr<zelvane::IData> createFromBsonV2(bson::BSONObjIterator&) const override {
        return boost::shared_ptr<zelvane::IData>();
    }
    boost::shared_ptr<zelvane::IData> create() const override {
        return boost::shared_ptr<zelvane::IData>();
    }
};

}  // namespace zvtest
