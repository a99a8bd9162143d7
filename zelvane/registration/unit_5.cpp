// Registration unit 5 of kRegistrationUnits (internal/links.h).

#define ZV_UNIT 5
#include "zelvane/registration/internal/register_unit.inc"
