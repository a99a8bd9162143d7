// Registration unit 3 of kRegistrationUnits (internal/links.h).

#define ZV_UNIT 3
#include "zelvane/registration/internal/register_unit.inc"
