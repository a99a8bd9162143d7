#pragma once
#include "zelvane/framework/cxx17_required.h"
#if __cplusplus >= 201703L
// The message-class pattern. Every message class of both links is declared
// from its dictionary rows by declare_messages.inc with the macro below, and
// defined by internal/define_messages.inc; nothing is written per class.

#include <iosfwd>
#include <string>
#include <typeinfo>

#include <boost/make_shared.hpp>
#include <boost/shared_ptr.hpp>

#include "zelvane/common/account_info.h"
#include "zelvane/common/query_biz_mod.h"
#include "zelvane/framework/idata.h"
#include "zelvane/framework/struct_des.h"
#include "zelvane/messages/export.h"
#include "zelvane/messages/pattern/dictionary_values.h"
#include "zelvane/messages/pattern/key_forms.h"

namespace zelvane {
namespace detail {

// The whole-message operations of class Cls, for two messages that are both
// exactly of class Cls (one type-information comparison each) once Cls is
// registered; otherwise null. A message of a class derived from Cls may
// compare or assign itself differently (its own isEqual, its own descriptor),
// so it goes the framework's way, as it did before registration.
template <class Cls>
inline const MessageOps* exactOps(const Cls& a, const Cls& b) {
#if defined(__GXX_RTTI)
    if (&typeid(a) == &typeid(Cls) && &typeid(b) == &typeid(Cls)) return Cls::s_desc.messageOps();
#else
    (void)a;
    (void)b;
#endif
    return nullptr;
}

// A new copy of a message, in one block with its count, its members copied
// inline, where a call per text costs as much as the rest.
template <class Cls>
__attribute__((flatten)) inline boost::shared_ptr<IData> copyOf(const Cls& m) {
    return boost::make_shared<Cls>(m);
}

}  // namespace detail
}  // namespace zelvane

// Members every message class declares besides its fields and its key form.
#define ZV_MESSAGE_INTERFACE(Cls)                                                           \
    Cls();                                                                                  \
    /* Member-wise and inline, as a copy written by hand would be. */                       \
    Cls(const Cls& other) = default;                                                        \
    ~Cls() override = default;                                                              \
    /* The registered fields, as assign() and isEqual() take them; for two    */            \
    /* messages of exactly this class, by its own whole-message code.          */           \
    Cls& operator=(const Cls& other) {                                                      \
        if (const ::zelvane::MessageOps* ops = ::zelvane::detail::exactOps(*this, other)) { \
            if (this != &other) ops->assign(*this, other);                                  \
        } else {                                                                            \
            assign(&other);                                                                 \
        }                                                                                   \
        return *this;                                                                       \
    }                                                                                       \
    bool operator==(const Cls& other) const {                                               \
        const ::zelvane::MessageOps* ops = ::zelvane::detail::exactOps(*this, other);       \
        return ops == nullptr ? isEqual(&other) : ops->equal(*this, other);                 \
    }                                                                                       \
    const ::zelvane::StructDes& getStructDes() const override;                              \
    boost::shared_ptr<::zelvane::IData> copy() const override;                              \
    std::ostringstream& toStream(std::ostringstream& os) const override;                    \
    std::ostringstream& toLogStream(std::ostringstream& os) const override;                 \
    static ::zelvane::StructDes s_desc;

#endif
