#include "zelvane/messages/pattern/register_once.h"
#include "zelvane/messages/pattern/type_registrar.h"
#include "zelvane/connect.h"
#include "zelvane/registration/registration_units.h"

namespace zelvane {

namespace {
bool s_registered = false;
}  // namespace

int regist_HGTCommon() {
    return registerOnce(s_registered, {registerHGTFirstQuarter, registerHGTSecondQuarter,
                                       registerHGTThirdQuarter, registerHGTFourthQuarter});
}

}  // namespace zelvane
