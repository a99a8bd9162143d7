// Registration of the Shenzhen-link message types, struct ids 19016 to 19023.

#include "zelvane/messages/sgt/sgt_parsers.h"
#include "zelvane/messages/pattern/type_registrar.h"
#include "zelvane/registration/registration_units.h"
#include "gbk_descriptions.h"

#define ZV_DICTIONARY "zelvane/messages/sgt/sgt_messages.def"
#define ZV_REGISTRATION registerSgtThirdQuarter
#define ZV_FIRST_STRUCT 19016
#define ZV_LAST_STRUCT 19023
#include "zelvane/messages/pattern/register_types.inc"
