#pragma once
// The registration units, compiled apart so that they build in parallel: the
// build makes ZV_REGISTRATION_UNITS of them (unit.cpp.in), numbered from 0.
// Each registers, of every group of the dictionaries (dictionary.h: the
// structures registered at load, then each link), the classes whose position
// in the group falls in its share, so that running the units in order
// registers each group in dictionary order.

#include "zelvane/messages/internal/dictionary.h"

#ifndef ZV_REGISTRATION_UNITS
#error "ZV_REGISTRATION_UNITS: the number of registration units, which the build defines"
#endif

namespace zelvane {

constexpr int kRegistrationUnits = ZV_REGISTRATION_UNITS;

// The unit that registers the class of this struct id.
constexpr int unitOf(int structId) {
    return dictionary::positionInGroup(structId) * kRegistrationUnits /
           dictionary::classesOf(dictionary::groupOf(structId));
}

// Every class in one unit, and each group's classes in the units' order: a
// class's unit is that of the class before it in its group or the next one.
constexpr bool unitsCoverInOrder() {
    int group = -1, unit = 0;
    for (const dictionary::Row& row : dictionary::rows) {
        if (!dictionary::isClass(row)) continue;
        const int g = dictionary::groupOf(row.id);
        const int u = unitOf(row.id);
        if (g != group) {
            group = g;
            unit = 0;
        }
        if (u < unit || u > unit + 1 || u >= kRegistrationUnits) return false;
        unit = u;
    }
    return true;
}
static_assert(unitsCoverInOrder(),
              "the registration units take every class of a group once, in order");

// Registers, in dictionary order, the classes of unit Unit in the group (none
// where the group has fewer classes than there are units).
template <int Unit>
void registerUnit(int group);

}  // namespace zelvane
