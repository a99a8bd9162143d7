#pragma once
// The codec of a member type: everything the library does with a member of
// that type, in one place. A new member type is one more codec, in a file of
// its own under codecs/, included below. Each MemberCodec<T> has:
//
//   code, typeName         the field descriptor's type code and type-name text
//   elementType            the BSON type the member is written as
//   valueBytes<Form>(v)    the size of the value written
//   put<Form>(p, v)        the value written at p; returns the byte after it
//   readOwn<Form>(v, end, target)
//                          bytes not yet checked: the value at v of an element
//                          of elementType, under a key of Form, read into
//                          target when it is well formed before end (its
//                          document's terminating byte); returns the byte
//                          after it, or null with target unchanged, for the
//                          full check of the element to say what is wrong
//   fromElement(e, target) any element, from a document already checked: its
//                          own type read, the other BSON types converted (the
//                          fallback's: out of line, one copy per type)
//   equal(a, b)            field equality
//   atDefault<Row>(v)      whether v is the row's default, Row::defaultValue, a
//                          compile-time constant: the compact form leaves such
//                          a member out
//   writesItself           false, or true where the member is written to a
//                          builder by code of its own (the account record,
//                          append<Form>) rather than through put
//
// The field parsers (field_parser.h) and the whole-message operations
// (whole_message.h) are written once over this interface.

#include "zelvane/codec/internal/forms.h"

namespace zelvane {

template <class T>
struct MemberCodec;

}  // namespace zelvane

#include "zelvane/codec/internal/codecs/bool_codec.h"
#include "zelvane/codec/internal/codecs/int_codec.h"
#include "zelvane/codec/internal/codecs/long_long_codec.h"
#include "zelvane/codec/internal/codecs/double_codec.h"
#include "zelvane/codec/internal/codecs/text_codec.h"
#include "zelvane/codec/internal/codecs/query_mode_codec.h"
#include "zelvane/codec/internal/codecs/account_record_codec.h"
