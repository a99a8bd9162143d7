// The registration entry of every link: regist_<Prefix>Common runs the
// link's share of every registration unit, in order, once.

#include <utility>

#include "zelvane/connect.h"
#include "zelvane/messages/pattern/internal/register_once.h"
#include "zelvane/registration/internal/links.h"

namespace zelvane {

namespace {

template <class Link, int... Units>
int registerLink(std::integer_sequence<int, Units...>) {
    static_assert(unitsCoverInOrder<Link>(),
                  "the registration units take every class of a link once, in order");
    static bool registered = false;
    return registerOnce(registered, {&registerUnit<Link, Units>...});
}

}  // namespace

#define ZV_LINK(Prefix)                                                                   \
    int regist_##Prefix##Common() {                                                       \
        return registerLink<links::Prefix>(std::make_integer_sequence<int, kRegistrationUnits>()); \
    }
#include "zelvane/messages/pattern/dictionary_rows.h"
#include "zelvane/messages/links.def"
#include "zelvane/messages/pattern/dictionary_rows_end.h"

}  // namespace zelvane
