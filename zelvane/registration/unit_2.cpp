// Registration unit 2 of kRegistrationUnits (internal/links.h).

#define ZV_UNIT 2
#include "zelvane/registration/internal/register_unit.inc"
