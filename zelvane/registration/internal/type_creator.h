#pragma once

#include <boost/make_shared.hpp>
#include <boost/shared_ptr.hpp>

#include "zelvane/framework/data_creator.h"
#include "zelvane/framework/idata.h"

namespace zelvane {

// Creator of messages of class T, registered with T's descriptor. Each new
// message and its shared count are one block, made as a T and so freed as a
// T, also when filling it raises.
template <class T>
class TypeCreator final : public IDataCreator {
public:
    TypeCreator() {}

    boost::shared_ptr<IData> createFromBsonV1(bson::BSONObjIterator& it) const override {
        boost::shared_ptr<IData> msg = boost::make_shared<T>();
        msg->bsonValueFromObj_v1(it);
        return msg;
    }

    boost::shared_ptr<IData> createFromBsonV2(bson::BSONObjIterator& it) const override {
        boost::shared_ptr<IData> msg = boost::make_shared<T>();
        msg->bsonValueFromObj_v2(it);
        return msg;
    }

    boost::shared_ptr<IData> create() const override { return boost::make_shared<T>(); }
};

}  // namespace zelvane
