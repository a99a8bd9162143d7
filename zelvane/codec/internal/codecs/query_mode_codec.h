#pragma once
// EQueryBizMod, the query mode of a trade query: written, read, converted and
// compared as the four-byte integer it is.

#include <cstddef>

#include "zelvane/codec/internal/codecs/number_codecs.h"
#include "zelvane/codec/internal/member_codec.h"
#include "zelvane/common/query_biz_mod.h"
#include "zelvane/framework/ext_data_type.h"

namespace zelvane {

template <>
struct MemberCodec<EQueryBizMod> : PlainCodec<MemberCodec<EQueryBizMod>> {
    typedef MemberCodec<int> Int;
    static constexpr EXT_DATA_TYPE code = EXT_DATA_TYPE_QUERYBIZMOD;
    static constexpr char typeName[] = "zelvane::EQueryBizMod";
    static constexpr char elementType = Int::elementType;

    template <class Form>
    static std::size_t valueBytes(EQueryBizMod v) {
        return Int::valueBytes<Form>(static_cast<int>(v));
    }
    template <class Form>
    static char* put(char* p, EQueryBizMod v) {
        return Int::put<Form>(p, static_cast<int>(v));
    }
    template <class Form>
    static const char* readOwn(const char* v, const char* end, EQueryBizMod& target) {
        int value = static_cast<int>(target);
        const char* next = Int::readOwn<Form>(v, end, value);
        target = static_cast<EQueryBizMod>(value);
        return next;
    }
    __attribute__((noinline)) static void fromElement(const bson::BSONElement& e,
                                                      EQueryBizMod& target) {
        int value = static_cast<int>(target);
        Int::fromElement(e, value);
        target = static_cast<EQueryBizMod>(value);
    }
    static bool equal(EQueryBizMod a, EQueryBizMod b) { return a == b; }
    template <class Row>
    static bool atDefault(EQueryBizMod v) {
        return v == Row::defaultValue;
    }
};

}  // namespace zelvane
