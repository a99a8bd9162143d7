#pragma once
// bool: a BSON boolean.

#include <cstddef>

#include "zelvane/codec/internal/codecs/fixed_width.h"
#include "zelvane/codec/internal/member_codec.h"
#include "zelvane/framework/bson.h"
#include "zelvane/framework/ext_data_type.h"

namespace zelvane {

template <>
struct MemberCodec<bool> : FixedWidthCodec<bool, mongo::Bool> {
    static constexpr EXT_DATA_TYPE code = EXT_DATA_TYPE_BOOL;
    static constexpr char typeName[] = "bool";

    template <class Form>
    static char* put(char* p, bool v) {
        *p = v ? 1 : 0;
        return p + 1;
    }
    // Any non-zero byte is true; the byte is not loaded as a bool.
    template <class Form>
    static const char* readOwn(const char* v, const char* end, bool& target) {
        if (end - v < 1) return nullptr;
        target = *v != 0;
        return v + 1;
    }
    // An EOO element changes nothing; any other type sets false.
    __attribute__((noinline)) static void fromElement(const bson::BSONElement& e, bool& target) {
        switch (e.type()) {
            case mongo::EOO: return;
            case mongo::Bool: target = *e.value() != 0; return;
            default: target = false; return;
        }
    }
};

}  // namespace zelvane
