#include "module/connect.h"
#include "registration/hgt/hgt_registration.h"

namespace zelvane {

namespace {
// Set before the first type is registered; a registration that failed part-way
// is not resumed. The host registers once, before any concurrent use.
bool s_registered = false;
}  // namespace

int regist_HGTCommon() {
    if (s_registered) return 0;
    s_registered = true;
    registerHGTFirstHalf();
    registerHGTSecondHalf();
    return 0;
}

}  // namespace zelvane
