#pragma once
// Sample messages of every registered type, built through the registered
// descriptors only, and the round trip through both document forms.

#include <string>

#include <boost/shared_ptr.hpp>

#include "zelvane/framework/framework.h"

namespace zelvane {
namespace samples {

// A named-form document that gives every field of the type a value other than
// its default: texts carry GBK bytes, numbers are negative on odd positions,
// account records are filled.
bson::BSONObj sampleDocument(const StructDes& desc);

// A message of the registered struct id made from sampleDocument(), or an
// empty pointer for an unknown struct id.
boost::shared_ptr<IData> sampleMessage(int structId);

// Field-wise equality that compares account records by what they hold rather
// than by identity: a document read back holds new records.
bool sameContent(const IData& a, const IData& b);

bson::BSONObj namedDocument(const IData& msg);
bson::BSONObj compactDocument(const IData& msg);

struct RoundTrip {
    bool named = false;    // written named, read back, same content, same bytes again
    bool compact = false;  // the same through the compact form
    std::string detail;    // what differed, when something did
};

// Writes the message in each form, reads it back by its struct id through the
// type manager and checks what came back.
RoundTrip roundTrip(const IData& msg);

}  // namespace samples
}  // namespace zelvane
