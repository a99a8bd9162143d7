// Registration of the Shanghai-link message types, struct ids 11329 to 11343.

#include "zelvane/messages/hgt/hgt_parsers.h"
#include "zelvane/messages/pattern/type_registrar.h"
#include "registration/registration_units.h"
#include "zelvane/gbk_descriptions.h"

#define ZV_DICTIONARY "zelvane/messages/hgt/hgt_messages_second.def"
#define ZV_REGISTRATION registerHGTThirdQuarter
#define ZV_FIRST_STRUCT 11329
#define ZV_LAST_STRUCT 11343
#include "zelvane/messages/pattern/register_types.inc"
