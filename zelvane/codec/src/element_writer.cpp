#include "zelvane/codec/internal/element_writer.h"

#include <sstream>

namespace zelvane {

void refuseElement(bson::BSONObjBuilder& b, mongo::StringData key, std::size_t elementBytes) {
    std::ostringstream text;
    text << "cannot write element \"" << key.toString() << "\" of " << elementBytes
         << " bytes: the document would hold " << documentSizeSoFar(b) + elementBytes
         << " bytes, more than the " << kMaxDocumentSize << " the library reads";
    throw mongo::MsgAssertionException(10334, text.str());
}

}  // namespace zelvane
