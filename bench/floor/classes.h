#pragma once
// The floor's message classes, made from the library's data dictionaries and
// the account record's rows: the one place the floor reads them. Each row
// gives a member with the row's default and a row type that the writers and
// readers (codec.h) fold into straight-line code: the member's type, field
// id, name and default as constants, and the member itself.
//
// Compiled with ZVF_UNIT (0 to kUnits - 1), a unit of zv_floor_messages
// also fills the descriptors of its share of the classes and registers their
// creators when the library is loaded.

#include <string>

#include <boost/make_shared.hpp>
#include <boost/shared_ptr.hpp>

#include "bench/floor/codec.h"
#include "zelvane/messages/pattern/dictionary_values.h"

namespace zvfloor {

class CAccountInfo;
typedef boost::shared_ptr<CAccountInfo> CAccountInfoPtr;

// The units of zv_floor_messages, and the one of a struct id.
constexpr int kUnits = 4;
constexpr int unitOf(int structId) { return structId % kUnits; }

}  // namespace zvfloor

// The rows' default of a record, none, as the library's rule gives it for its
// own record type.
namespace zelvane {
template <>
struct Unset<zvfloor::CAccountInfoPtr> {
    static constexpr std::nullptr_t value = nullptr;
};
}  // namespace zelvane

#ifdef ZVF_UNIT
static_assert(ZVF_UNIT >= 0 && ZVF_UNIT < ::zvfloor::kUnits, "a unit's number is below kUnits");
#if ZVF_UNIT == 0
void zvfloor::useMessages() {}
#endif
#define ZVF_REGISTER(Cls)                                 \
    [[maybe_unused]] static const bool Cls##_registered = \
        ::zvfloor::Registration<Cls, ::zvfloor::unitOf(Cls::structId) == ZVF_UNIT>::run();
#else
#define ZVF_REGISTER(Cls)
#endif

// What every class declares besides its fields.
#define ZVF_INTERFACE(Cls, StructId)                                              \
    static constexpr int structId = StructId;                                     \
    static constexpr char className[] = #Cls;                                     \
    static inline ::zvfloor::Descriptor s_desc{};                                 \
    /* Provided, so that make_shared's value-initialisation runs the member */    \
    /* initialisers alone, without zeroing the whole object first. */             \
    Cls() {}                                                                      \
    Cls(const Cls&) = default;                                                    \
    const ::zvfloor::Descriptor& getStructDes() const override { return s_desc; } \
    boost::shared_ptr<::zvfloor::Data> copy() const override {                    \
        return boost::make_shared<Cls>(*this);                                    \
    }

#define ZVF_OPEN(Cls, StructId)          \
    class Cls : public ::zvfloor::Data { \
    public:                              \
        typedef Cls RowOwner;            \
        ZVF_INTERFACE(Cls, StructId)     \
        /* No field at this number. */   \
        template <int N>                 \
        static void fieldAt(::zvfloor::Slot<N>);

#define ZVF_FIELD(Cls, FieldId, Type, Name, Default)           \
    Type Name = Default;                                       \
    struct Name##_row {                                        \
        typedef Type type;                                     \
        static constexpr int id = FieldId;                     \
        static constexpr int number = FieldId % 100;           \
        static constexpr char name[] = #Name;                  \
        static constexpr auto defaultValue = Default;          \
        static Type& of(Cls& m) { return m.Name; }             \
        static const Type& of(const Cls& m) { return m.Name; } \
    };                                                         \
    static Name##_row fieldAt(::zvfloor::Slot<FieldId % 100>);

#define ZVF_CLOSE(Cls) \
    }                  \
    ;                  \
    ZVF_REGISTER(Cls)

namespace zvfloor {

// Every dictionary, the account record's first: the messages hold it.
#define ZV_MESSAGE(Cls, StructId, KeyForm) ZVF_OPEN(Cls, StructId)
#define ZV_FIELD_FULL(Cls, FieldId, Type, Name, Desc, Default, Valid, Version, Flags) \
    ZVF_FIELD(Cls, FieldId, Type, Name, Default)
#define ZV_END_MESSAGE(Cls) ZVF_CLOSE(Cls)
// A push carries its base's fields and nothing of its own.
#define ZV_PUSH(Cls, StructId, Base, BaseStructId) \
    class Cls : public Base {                      \
    public:                                        \
        ZVF_INTERFACE(Cls, StructId)               \
    };                                             \
    ZVF_REGISTER(Cls)
#include "zelvane/messages/internal/dictionaries.def"

}  // namespace zvfloor

#undef ZVF_REGISTER
#undef ZVF_INTERFACE
#undef ZVF_OPEN
#undef ZVF_FIELD
#undef ZVF_CLOSE
