// Registration of the Shanghai-link message types, struct ids 11315 to 11328.

#include "zelvane/messages/hgt/hgt_parsers.h"
#include "zelvane/messages/pattern/type_registrar.h"
#include "zelvane/registration/registration_units.h"
#include "gbk_descriptions.h"

#define ZV_DICTIONARY "zelvane/messages/hgt/hgt_messages.def"
#define ZV_REGISTRATION registerHGTSecondQuarter
#define ZV_FIRST_STRUCT 11315
#define ZV_LAST_STRUCT 11328
#include "zelvane/messages/pattern/register_types.inc"
