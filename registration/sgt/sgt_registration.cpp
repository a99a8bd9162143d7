// Registration of the Shenzhen-link message types.

#include "messages/pattern/type_registrar.h"
#include "messages/sgt/sgt_parsers.h"
#include "module/connect.h"
#include "zelvane/gbk_descriptions.h"

#define ZV_DICTIONARY "messages/sgt/sgt_messages.def"
#define ZV_REGISTRATION registerSgtTypes
#include "messages/pattern/register_types.inc"

namespace zelvane {

namespace {
// Set before the first type is registered; a registration that failed part-way
// is not resumed. The host registers once, before any concurrent use.
bool s_registered = false;
}  // namespace

int regist_SgtCommon() {
    if (s_registered) return 0;
    s_registered = true;
    registerSgtTypes();
    return 0;
}

}  // namespace zelvane
