// Registration unit 4 of kRegistrationUnits (internal/links.h).

#define ZV_UNIT 4
#include "zelvane/registration/internal/register_unit.inc"
