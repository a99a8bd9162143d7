// Registration unit 6 of kRegistrationUnits (internal/links.h).

#define ZV_UNIT 6
#include "zelvane/registration/internal/register_unit.inc"
