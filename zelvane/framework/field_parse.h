#pragma once
#include "zelvane/framework/cxx17_required.h"
#if __cplusplus >= 201703L

#include "zelvane/framework/bson_fwd.h"

namespace zelvane {

class IData;

// Per-field codec bound to one member of one message class. The message
// passed in is always of the class the parser was made for.
//
// There is no virtual destructor: a parser is owned by a shared pointer made
// from its concrete type, and the protected destructor keeps anyone from
// deleting one through this interface.
class IFieldParse {
public:
    virtual void fromBson(IData* msg, const bson::BSONElement& element) const = 0;
    virtual void toBson(bson::BSONObjBuilder& builder, const IData* msg) const = 0;
    virtual void toBsonIfChanged(bson::BSONObjBuilder& builder, const IData* msg,
                                 const bool& force) const = 0;
    virtual bool isEqual(const IData* a, const IData* b) const = 0;
    virtual void assign(IData* dst, const IData* src) const = 0;

protected:
    ~IFieldParse() = default;
};

}  // namespace zelvane

#endif
