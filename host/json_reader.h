#pragma once
// A strict JSON reader that turns a user's document into BSON for the type
// manager: the JSON library's event parser reads the text, a handler of ours
// builds the document.
//
// Mapping: the top level must be an object, and only whitespace may follow it
// (a NUL byte does not end the text); an object becomes an embedded document,
// an array a BSON array, a string a BSON string in GBK (the wire
// text encoding; keys are converted too), true/false a boolean, null a BSON
// null. A number without fraction or exponent becomes an int32 when it fits,
// else an int64 when it fits, else it is an error; any other number becomes a
// finite double. Duplicate keys are kept, in order. \u0000 may appear in a
// string value but not in a key.
//
// Safe on hostile input: nesting is limited to kMaxDocumentDepth (the top
// object is level 1), the document to kMaxDocumentSize bytes, nothing is read
// outside the text, and neither the parser nor the handler recurses on depth.

#include <cstddef>
#include <stdexcept>
#include <string>

#include "zelvane/framework/bson.h"

namespace zelvane {
namespace host {

// Malformed or unconvertible JSON; the message says what and at which byte.
class JsonError : public std::runtime_error {
public:
    JsonError(const std::string& what, std::size_t offset);
    // Byte offset in the text where the problem was found: the last byte
    // read, or the text's size when it ended too soon.
    std::size_t offset() const { return m_offset; }

private:
    std::size_t m_offset;
};

bson::BSONObj readJsonDocument(const std::string& text);

}  // namespace host
}  // namespace zelvane
