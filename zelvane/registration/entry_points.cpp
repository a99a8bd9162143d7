// The registration entry of every link: regist_<Prefix>Common runs the
// link's share of every registration unit, in order, once. The structures
// before the links (the account record) register when the library is loaded:
// messages read and write records through their descriptor.

#include <utility>

#include "zelvane/connect.h"
#include "zelvane/messages/internal/dictionary.h"
#include "zelvane/registration/internal/register_once.h"
#include "zelvane/registration/internal/units.h"

namespace zelvane {

namespace {

template <int... Units>
void registerGroup(int group, std::integer_sequence<int, Units...>) {
    (registerUnit<Units>(group), ...);
}
void registerGroup(int group) {
    registerGroup(group, std::make_integer_sequence<int, kRegistrationUnits>());
}

struct RegisterAtLoad {
    RegisterAtLoad() { registerGroup(dictionary::kLoadedGroup); }
} s_registerAtLoad;

}  // namespace

#define ZV_LINK(Prefix)                                                                         \
    int regist_##Prefix##Common() {                                                             \
        static_assert(dictionary::linkGroup(#Prefix) > dictionary::kLoadedGroup,                \
                      "a link of its own group");                                               \
        static bool registered = false;                                                         \
        return registerOnce(registered, [] { registerGroup(dictionary::linkGroup(#Prefix)); }); \
    }
#include "zelvane/messages/links.def"

}  // namespace zelvane
