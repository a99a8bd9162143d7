#pragma once
// Every link as a type, with the struct ids of its classes in dictionary
// order, from the list of links; and the units the links register from.

#include "zelvane/messages/messages.h"

namespace zelvane {
namespace links {

#define ZV_LINK(Prefix)  \
    struct Prefix {      \
        static constexpr int structIds[] = {
#define ZV_MESSAGE(Cls, StructId, KeyForm) StructId,
#define ZV_PUSH(Cls, StructId, Base, BaseStructId) StructId,
#define ZV_END_LINK(Prefix)                                                         \
    };                                                                              \
    static constexpr int classCount = sizeof(structIds) / sizeof(structIds[0]);     \
    };
#include "zelvane/messages/pattern/dictionary_rows.h"
#include "zelvane/messages/links.def"
#include "zelvane/messages/pattern/dictionary_rows_end.h"

}  // namespace links

// The registration units, compiled apart so that they build in parallel
// (registration/unit_*.cpp, one per number from 0). Each registers, of every
// link, the classes whose position in the link's dictionary falls in its
// share, so that running the units in order registers each link in
// struct-id order.
constexpr int kRegistrationUnits = 8;

template <class Link>
constexpr int positionIn(int structId) {
    for (int i = 0; i < Link::classCount; ++i) {
        if (Link::structIds[i] == structId) return i;
    }
    return -1;
}

// The unit that registers the class at `position` of the link's dictionary.
template <class Link>
constexpr int unitOf(int position) {
    return position * kRegistrationUnits / Link::classCount;
}

// Every class of the link in exactly one unit, and the units in the link's
// order: each class's unit is that of the class before it or the next one.
template <class Link>
constexpr bool unitsCoverInOrder() {
    int unit = 0;
    for (int i = 0; i < Link::classCount; ++i) {
        if (positionIn<Link>(Link::structIds[i]) != i) return false;
        const int u = unitOf<Link>(i);
        if (u < unit || u > unit + 1 || u >= kRegistrationUnits) return false;
        unit = u;
    }
    return true;
}

// Registers, in order, the classes of unit Unit of link Link (none, for a
// link with fewer classes than units).
template <class Link, int Unit>
void registerUnit();

}  // namespace zelvane
