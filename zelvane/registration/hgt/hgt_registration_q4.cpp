// Registration of the Shanghai-link message types, struct ids 11344 to 11358.

#include "zelvane/messages/hgt/hgt_parsers.h"
#include "zelvane/messages/pattern/type_registrar.h"
#include "zelvane/registration/registration_units.h"
#include "gbk_descriptions.h"

#define ZV_DICTIONARY "zelvane/messages/hgt/hgt_messages.def"
#define ZV_REGISTRATION registerHGTFourthQuarter
#define ZV_FIRST_STRUCT 11344
#define ZV_LAST_STRUCT 11358
#include "zelvane/messages/pattern/register_types.inc"
