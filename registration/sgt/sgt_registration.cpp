// Registration of the Shenzhen-link message types.

#include "zelvane/messages/pattern/register_once.h"
#include "zelvane/messages/pattern/type_registrar.h"
#include "zelvane/messages/sgt/sgt_parsers.h"
#include "zelvane/connect.h"
#include "zelvane/gbk_descriptions.h"

#define ZV_DICTIONARY "zelvane/messages/sgt/sgt_messages.def"
// Both macros must be defined before the include below, which uses them to produce
// registerSgtTypes.
#define ZV_REGISTRATION registerSgtTypes
#include "zelvane/messages/pattern/register_types.inc"

namespace zelvane {

namespace {
// Kept outside the function so that its value lasts from one call of regist_SgtCommon to the next.
bool s_registered = false;
}  // namespace

int regist_SgtCommon() { return registerOnce(s_registered, {registerSgtTypes}); }

}  // namespace zelvane
