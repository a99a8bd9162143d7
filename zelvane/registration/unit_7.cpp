// Registration unit 7 of kRegistrationUnits (internal/links.h).

#define ZV_UNIT 7
#include "zelvane/registration/internal/register_unit.inc"
