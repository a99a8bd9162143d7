// Registration unit 1 of kRegistrationUnits (internal/links.h).

#define ZV_UNIT 1
#include "zelvane/registration/internal/register_unit.inc"
